// The catalog functions, answered from the server's PRAGMA statements and its sqlite_master
// table through a private statement on the same connection. Names and patterns from the
// application only ever reach the server inside quotes, with the quote character doubled.
#include <algorithm>
#include <boost/algorithm/string/trim.hpp>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backend/KarvellConnection.h"
#include "backend/KarvellStatement.h"
#include "core/AppBuffer.h"
#include "core/Environment.h"
#include "statement/Descriptor.h"
#include "statement/DescriptorRecord.h"
#include "statement/Recordset.h"

namespace {

using CatalogRow = KarvellStatement::CatalogRow;

// Tables whose names begin with this are the server's own.
const std::string systemTablePrefix = "sqlite_";
// Indexes that the server makes on its own have names that begin with this; listPrimaryKey takes
// the first such index as the key when the server's index list gives no origin column.
const std::string automaticIndexPrefix = "sqlite_autoindex_";
// The server's code for a table it does not know.
constexpr SQLINTEGER unknownTableCode = 7015;

// Only the bytes 'A' to 'Z' change, so bytes outside ASCII (such as UTF-8 names) pass through
// untouched, which matches the server's own case folding of names.
std::string lowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Only 'a' to 'z' change; used on table-type tokens and on column names and patterns, so that both
// sides of a comparison are folded the same way.
std::string upperAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// The text between `quote` characters, each quote inside doubled.
std::string quoted(const std::string& text, char quote) {
  // For example, the text a"b with '"' gives "a""b" with the outer quotes added, and an empty text
  // gives just the two quotes. The server therefore reads the whole value as one identifier or
  // literal.
  std::string out(1, quote);
  for (char c : text) {
    out += c;
    if (c == quote) out += quote;
  }
  out += quote;
  return out;
}

std::string pragmaOn(const char* pragma, const std::string& name) {
  return std::string("PRAGMA ") + pragma + "(" + quoted(name, '"') + ")";
}

// LIKE as the server applies it: "%" any run, "_" one character, ASCII case ignored.
bool likeMatches(const std::string& pattern, const std::string& text) {
  // Both sides are folded, so case is ignored only for ASCII letters.
  const std::string p = lowerAscii(pattern);
  const std::string t = lowerAscii(text);
  std::size_t i = 0;
  std::size_t j = 0;
  // star holds the position of the last '%' seen in the pattern (npos until one is seen), and
  // resume holds the text position where that '%' currently stops. A mismatch moves resume on by
  // one byte instead of trying every split.
  std::size_t star = std::string::npos;
  std::size_t resume = 0;
  while (j < t.size()) {
    // A '%' is first tried as matching nothing; the branch at the mismatch below widens it one
    // byte at a time.
    if (i < p.size() && p[i] == '%') {
      star = i++;
      resume = j;
    } else if (i < p.size() && (p[i] == '_' || p[i] == t[j])) {
      ++i;
      ++j;
    } else if (star != std::string::npos) {
      i = star + 1;
      j = ++resume;
    } else {
      return false;
    }
  }
  while (i < p.size() && p[i] == '%') ++i;
  // The whole pattern must be used: "ab" does not match the text "a".
  return i == p.size();
}

// Cell `column` (1-based) of a server row.
OptionalText cell(const CatalogRow& row, std::size_t column) {
  // A column past the end of the row reads as NULL, like a NULL value. The bytes are copied out
  // because the view points into the cursor's buffer, which the next row overwrites.
  if (column > row.size() || !row[column - 1]) return std::nullopt;
  return std::string(*row[column - 1]);
}

// NULL and an empty value both give "".
std::string text(const CatalogRow& row, std::size_t column) {
  return cell(row, column).value_or("");
}

// The leading decimal number of a cell, 0 for NULL or none.
SQLSMALLINT number(const CatalogRow& row, std::size_t column) {
  // from_chars reads the leading digits and stops at the first other byte, so "3 x" gives 3 and
  // "-1" gives -1. With no digits, or a number too large for SQLSMALLINT, it leaves value
  // unchanged, which is 0.
  SQLSMALLINT value = 0;
  if (column <= row.size() && row[column - 1]) {
    const std::string_view digits = *row[column - 1];
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
  }
  return value;
}

// An absent length stays absent (NULL in the result row); a present one is converted for the
// CHAR_OCTET_LENGTH column.
OptionalInt optionalInt(const std::optional<std::uint32_t>& value) {
  if (!value) return std::nullopt;
  return static_cast<SQLINTEGER>(*value);
}

}  // namespace

template <typename Visit>
SQLRETURN KarvellStatement::runCatalogQuery(const std::string& sql, bool unknownTableIsEmpty,
                                            Visit visit) {
  // A separate statement on the same connection runs the query, so this statement's own cursor,
  // IRD and result shape stay as they are; it inherits this statement's query time-out.
  KarvellStatement query(karvell_);
  // Integer attributes travel in the pointer argument, as ODBC passes them.
  query.setStmtAttr(SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(queryTimeout()), 0);
  SQLRETURN ran = SQL_SUCCESS;
  {
    // This statement, not the private one, is marked as waiting, so a cancel on the application's
    // handle interrupts the request. The block ends the marking once the execution returns.
    Waiting waiting(this);
    ran = query.executeFinalizedQuery(sql, 0);
  }
  if (!SQL_SUCCEEDED(ran)) {
    // The native code of the private statement's first diagnostic record tells whether the server
    // did not know the table.
    SQLINTEGER code = 0;
    query.diagnostics().getDiagField(1, SQL_DIAG_NATIVE, &code, 0, nullptr);
    // No records are copied in that case, so the caller gets an empty result with no diagnostic.
    if (unknownTableIsEmpty && code == unknownTableCode) return SQL_NO_DATA;
    // The application sees the server's code and text on its own handle; the private statement and
    // its records end when this method returns.
    diagnostics_.copyRecords(query.diagnostics());
    return SQL_ERROR;
  }
  Recordset* source = query.recordset();
  // A command makes no row source, so there is nothing to visit.
  if (source == nullptr) return SQL_SUCCESS;
  const Descriptor& ird = *query.impRowDesc();
  std::vector<const DescriptorRecord*> records;
  // The IRD records are looked up once; the query's columns do not change from row to row.
  for (SQLSMALLINT column = 1; column <= ird.getCount(); ++column)
    records.push_back(ird.getRecord(column));
  // Every value whole, straight from the cursor's bytes, into one row reused for every row.
  CatalogRow row(records.size());
  while (source->next() == SQL_SUCCESS) {
    // Points the IRD records' data, length and indicator pointers at the current row, read below
    // at index 0.
    source->bindRow(0, SQL_RD_ON);
    for (std::size_t column = 0; column < records.size(); ++column) {
      const auto* values = static_cast<const char* const*>(records[column]->getDataPtr());
      const SQLLEN* lengths = records[column]->getOctetLengthPtr();
      const SQLLEN* indicators = records[column]->getIndicatorPtr();
      row[column].reset();
      // A value is taken only when its data, pointer and length are all present and the indicator
      // does not say NULL; otherwise it stays absent, which the helpers read as NULL.
      if (values != nullptr && values[0] != nullptr && lengths != nullptr &&
          (indicators == nullptr || indicators[0] != SQL_NULL_DATA)) {
        row[column].emplace(values[0], static_cast<std::size_t>(lengths[0]));
      }
    }
    // The visitor gets the row read-only, so it cannot disturb the reused buffer.
    visit(static_cast<const CatalogRow&>(row));
  }
  // next() stops both at the end and on a failed read; only the failure posts, and the rows
  // already visited stay wherever the visitor put them.
  if (source->failedRead()) {
    diagnostics_.copyRecords(query.diagnostics());
    return SQL_ERROR;
  }
  return SQL_SUCCESS;
}

template <typename Work>
SQLRETURN KarvellStatement::catalogCall(const std::string& logText, SQLRETURN shaped, Work work) {
  // A failure of the base's result shape (its own argument checks) is returned as it is, and the
  // work does not run.
  if (!SQL_SUCCEEDED(shaped)) return shaped;
  const SQLRETURN rc = work();
  // SQL_NO_DATA from the work means an empty result, such as another database or an unknown table,
  // and counts as success: the empty result keeps the base's return code and is logged.
  if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) return rc;
  if (karvell_->isQueryLogEnabled()) logQueryIfSlow(logText);
  // The base's code is returned, not the work's, so a success with information from the shaping
  // stays visible.
  return shaped;
}

SQLRETURN KarvellStatement::startCatalog() {
  // Called before the base shapes the result, since catalogCall's arguments are evaluated after
  // this returns.
  diagnostics_.clear();
  if (!karvell_->isAlive()) return post("08S01");
  // The timer starts only when the log is on; catalogCall checks the same setting before logging.
  if (karvell_->isQueryLogEnabled()) startQueryTimer();
  return SQL_SUCCESS;
}

SQLRETURN KarvellStatement::databaseInUse(const std::string& catalog, bool pattern) {
  // stringFromSqlChars gives an empty string for a null argument too, so both name the database in
  // use without asking the server.
  if (catalog.empty()) return SQL_SUCCESS;
  // Asked of the server: the application may have switched with USE DATABASE in its own text.
  std::string current = karvell_->getCurrentCatalog();
  const SQLRETURN asked = runCatalogQuery("SHOW INFO", false, [&](const CatalogRow& row) {
    // The row's name is matched ignoring ASCII case; if several rows match, the last one wins.
    if (lowerAscii(text(row, 1)) == "database") current = text(row, 2);
  });
  // With unknownTableIsEmpty off, any result here other than SQL_SUCCESS is a failure whose
  // records were already copied.
  if (asked != SQL_SUCCESS) return asked;
  bool inUse = false;
  // As an identifier, "Main" in double quotes matches only Main, while an unquoted MAIN also
  // matches main.
  if (metadataId() == SQL_TRUE) {
    const std::string identifier = boost::algorithm::trim_copy(catalog);
    // The size check keeps a lone '"' from being taken as an empty quoted name.
    inUse = identifier.size() >= 2 && identifier.front() == '"' && identifier.back() == '"'
                ? identifier.substr(1, identifier.size() - 2) == current
                : lowerAscii(identifier) == lowerAscii(current);
  } else {
    // As a pattern, "m%" matches main; otherwise the bytes must be equal, case included.
    inUse = pattern ? likeMatches(catalog, current) : catalog == current;
  }
  return inUse ? SQL_SUCCESS : SQL_NO_DATA;
}

SQLRETURN KarvellStatement::columnPrivileges(const char* catalog, SQLINTEGER catalogLength,
                                             const char* schema, SQLINTEGER schemaLength,
                                             const char* table, SQLINTEGER tableLength,
                                             const char* column, SQLINTEGER columnLength) {
  // The work adds no rows, so the result is the base's shape with no rows: the server keeps no
  // column privileges.
  if (startCatalog() == SQL_ERROR) return SQL_ERROR;
  return catalogCall("SQLColumnPrivileges: " + stringFromSqlChars(table, tableLength),
                     Statement::columnPrivileges(catalog, catalogLength, schema, schemaLength,
                                                 table, tableLength, column, columnLength),
                     []() -> SQLRETURN { return SQL_SUCCESS; });
}

SQLRETURN KarvellStatement::foreignKeys(const char*, SQLINTEGER, const char*, SQLINTEGER,
                                        const char*, SQLINTEGER, const char*, SQLINTEGER,
                                        const char*, SQLINTEGER, const char*, SQLINTEGER) {
  // Clearing first leaves "IM001" as the only record for this call.
  diagnostics_.clear();
  return post("IM001");
}

SQLRETURN KarvellStatement::procedures(const char*, SQLINTEGER, const char*, SQLINTEGER,
                                       const char*, SQLINTEGER) {
  diagnostics_.clear();
  return post("IM001");
}

SQLRETURN KarvellStatement::procedureColumns(const char*, SQLINTEGER, const char*, SQLINTEGER,
                                             const char*, SQLINTEGER, const char*, SQLINTEGER) {
  diagnostics_.clear();
  return post("IM001");
}

SQLRETURN KarvellStatement::tablePrivileges(const char* catalog, SQLINTEGER catalogLength,
                                            const char* schema, SQLINTEGER schemaLength,
                                            const char* table, SQLINTEGER tableLength) {
  if (startCatalog() == SQL_ERROR) return SQL_ERROR;
  const std::string schemaName = stringFromSqlChars(schema, schemaLength);
  const std::string tableName = stringFromSqlChars(table, tableLength);
  return catalogCall(
      "SQLTablePrivileges: " + tableName,
      Statement::tablePrivileges(catalog, catalogLength, schema, schemaLength, table, tableLength),
      [&]() -> SQLRETURN {
        // Here the catalog argument is a plain name, never a pattern.
        const SQLRETURN inUse = databaseInUse(stringFromSqlChars(catalog, catalogLength), false);
        if (inUse != SQL_SUCCESS) return inUse;
        // The server keeps no privileges: the connection's user may do everything.
        const std::string user = karvell_->getInfoUserName();
        // One row for each of the four privileges, granted by "_SYSTEM" to the connection's user
        // and never grantable; TABLE_CAT stays NULL and the schema and table echo the arguments.
        for (const char* privilege : {"SELECT", "INSERT", "UPDATE", "DELETE"}) {
          addTablePrivilegesRow({}, schemaName, tableName, std::string("_SYSTEM"), user,
                                std::string(privilege), std::string("NO"));
        }
        return SQL_SUCCESS;
      });
}

SQLRETURN KarvellStatement::tables(const char* catalog, SQLINTEGER catalogLength,
                                   const char* schema, SQLINTEGER schemaLength, const char* table,
                                   SQLINTEGER tableLength, const char* tableType,
                                   SQLINTEGER tableTypeLength) {
  if (startCatalog() == SQL_ERROR) return SQL_ERROR;
  // The arguments are copied before catalogCall, since the work lambda reads them by reference.
  const std::string catalogName = stringFromSqlChars(catalog, catalogLength);
  const std::string schemaName = stringFromSqlChars(schema, schemaLength);
  const std::string pattern = stringFromSqlChars(table, tableLength);
  const std::string types = stringFromSqlChars(tableType, tableTypeLength);
  return catalogCall(
      "SQLTables",
      Statement::tables(catalog, catalogLength, schema, schemaLength, table, tableLength, tableType,
                        tableTypeLength),
      [&]() -> SQLRETURN { return listTables(catalogName, schemaName, pattern, types); });
}

SQLRETURN KarvellStatement::listTables(const std::string& catalog, const std::string& schema,
                                       const std::string& pattern, const std::string& types) {
  // True when only the catalog argument carries anything.
  const bool onlyCatalog = schema.empty() && pattern.empty() && types.empty();
  // Every list comes in ODBC's order: by TABLE_TYPE, TABLE_CAT, TABLE_SCHEM and TABLE_NAME.
  if (catalog == "%" && onlyCatalog) {
    std::vector<std::string> databases;
    const SQLRETURN rc = runCatalogQuery("PRAGMA database_list", false,
                                         [&](const CatalogRow& database) {
                                           databases.push_back(text(database, 2));
                                         });
    std::sort(databases.begin(), databases.end());
    for (const std::string& database : databases)
      addTablesRow(database, {}, {}, std::string(), {});
    return rc;
  }
  // The special case that lists schemas: the server has none, so the result stays empty.
  if (catalog.empty() && schema == "%" && pattern.empty() && types.empty()) return SQL_SUCCESS;
  // The special case that lists table types; this order is already ODBC's, sorted by TABLE_TYPE.
  if (catalog.empty() && schema.empty() && pattern.empty() && types == "%") {
    for (const char* type : {"SYSTEM TABLE", "TABLE", "VIEW"}) {
      addTablesRow({}, {}, {}, std::string(type), {});
    }
    return SQL_SUCCESS;
  }
  // Under ODBC 3 the catalog argument of SQLTables is a pattern; under ODBC 2 it is taken
  // literally.
  const SQLRETURN inUse = databaseInUse(catalog, behavesAsOdbc3());
  if (inUse != SQL_SUCCESS) return inUse;

  // With the connection's includeViews setting on, views are listed even when the types named
  // exclude them.
  const bool includeViews = karvell_->includeViews();
  // Only the first 15 characters of the application name are compared; such an application sees
  // its views reported as TABLE.
  const bool microsoftQuery =
      includeViews && environment()->applicationName().compare(0, 15, "Microsoft Query") == 0;
  // An empty type list asks for every kind.
  bool wantTables = types.empty();
  bool wantSystemTables = types.empty();
  bool wantViews = types.empty() || includeViews;
  std::size_t start = 0;
  // The types are split at commas and quotes, and the loop runs while start <= size so that the
  // text after the last separator is read too. For example, 'TABLE','VIEW' (quotes included) gives
  // the tokens "", TABLE, "", "", VIEW and "", and the empty ones match no kind.
  while (start <= types.size()) {
    // find_first_of gives npos when no separator is left, so the token runs to the end.
    const std::size_t end = std::min(types.find_first_of(",'\"", start), types.size());
    const std::string token =
        upperAscii(boost::algorithm::trim_copy(types.substr(start, end - start)));
    wantTables = wantTables || token == "TABLE";
    wantSystemTables = wantSystemTables || token == "SYSTEM TABLE";
    wantViews = wantViews || token == "VIEW";
    // After the last token end equals the size, so start moves past it and the loop ends.
    start = end + 1;
  }

  // The prefix length goes into the SQL as text, so substr compares exactly the prefix.
  const std::string prefixLength = std::to_string(systemTablePrefix.size());
  // The kind filter starts from the false term "0", and each kind wanted adds an "or" term; with
  // no kind wanted, no rows are selected.
  std::string sql = "select tbl_name, upper(type) from sqlite_master where 1=1  and (0 ";
  if (wantTables) {
    // Ordinary tables are of type 'table' and have names that do not begin with the system prefix,
    // ignoring ASCII case.
    sql += " or (type = 'table' and substr(lower(tbl_name), 1, " + prefixLength + ") != '" +
           systemTablePrefix + "') ";
  }
  if (wantSystemTables) {
    sql += " or substr(lower(tbl_name), 1, " + prefixLength + ") = '" + systemTablePrefix + "' ";
  }
  if (wantViews) sql += " or type = 'view' ";
  sql += ") ";
  // The pattern reaches the server as a single-quoted literal with its quotes doubled; both sides
  // are lowered, so case is ignored.
  if (!pattern.empty()) sql += " and lower(tbl_name) like lower(" + quoted(pattern, '\'') + ")";
  sql += "ORDER BY tbl_name ";

  // (type, name): every row shares its catalog and schema.
  std::vector<std::pair<std::string, std::string>> listed;
  bool masterSeen = false;
  const SQLRETURN rc = runCatalogQuery(sql, false, [&](const CatalogRow& row) {
    const std::string name = text(row, 1);
    std::string type = text(row, 2);
    const std::string lowerName = lowerAscii(name);
    // The server reports every table as TABLE, so tables with the system prefix are reclassified
    // here.
    if (lowerName.compare(0, systemTablePrefix.size(), systemTablePrefix) == 0 && type == "TABLE") {
      type = "SYSTEM TABLE";
      masterSeen = masterSeen || lowerName == "sqlite_master";
    } else if (microsoftQuery && type == "VIEW") {
      type = "TABLE";
    }
    listed.emplace_back(std::move(type), name);
  });
  // runCatalogQuery gives no SQL_NO_DATA here, so anything short of success is a failure already
  // posted.
  if (!SQL_SUCCEEDED(rc)) return rc;
  // The server lists its catalog table only when asked for it by name.
  if (wantSystemTables && !masterSeen &&
      (pattern.empty() || likeMatches(pattern, "sqlite_master"))) {
    listed.emplace_back("SYSTEM TABLE", "sqlite_master");
  }
  // Sorting the (type, name) pairs gives ODBC's order, since catalog and schema are NULL in every
  // row; names sort by bytes, so uppercase comes before lowercase.
  std::sort(listed.begin(), listed.end());
  for (const auto& [type, name] : listed) addTablesRow({}, {}, name, type, {});
  return SQL_SUCCESS;
}

SQLRETURN KarvellStatement::columns(const char* catalog, SQLINTEGER catalogLength,
                                    const char* schema, SQLINTEGER schemaLength, const char* table,
                                    SQLINTEGER tableLength, const char* column,
                                    SQLINTEGER columnLength) {
  if (startCatalog() == SQL_ERROR) return SQL_ERROR;
  const std::string tableName = stringFromSqlChars(table, tableLength);
  // The column argument is compared with names ignoring ASCII case, but only as a whole name or
  // "%": "ID" matches id, while "I%" matches only a column named "I%".
  const std::string pattern = upperAscii(stringFromSqlChars(column, columnLength));
  return catalogCall(
      "SQLColumns: " + tableName,
      Statement::columns(catalog, catalogLength, schema, schemaLength, table, tableLength, column,
                         columnLength),
      [&]() -> SQLRETURN {
        const SQLRETURN inUse = databaseInUse(stringFromSqlChars(catalog, catalogLength), false);
        if (inUse != SQL_SUCCESS) return inUse;
        // The position counts every column of the table, including those the pattern skips, so
        // ORDINAL_POSITION stays the column's place in the table.
        SQLINTEGER position = 0;
        return runCatalogQuery(
            pragmaOn("table_info", tableName), false, [&](const CatalogRow& row) {
              ++position;
              // The columns of table_info used here: 2 the name, 3 the declared type, 4 the
              // not-null flag, 5 the default text.
              const std::string name = text(row, 2);
              if (!pattern.empty() && pattern != "%" && upperAscii(name) != pattern) return;
              // The declared type is described as the statement's result columns are, under its
              // ODBC version and the connection's unicode setting.
              const DeclaredType type = mapDeclaredType(text(row, 3));
              const bool notNull = number(row, 4) != 0;
              addColumnsRow({}, {}, tableName, name, type.sqlType, type.typeName,
                            static_cast<SQLINTEGER>(type.columnSize),
                            static_cast<SQLINTEGER>(type.octetLength), type.scale, type.radix,
                            static_cast<SQLSMALLINT>(notNull ? SQL_NO_NULLS : SQL_NULLABLE), {},
                            cell(row, 5), type.verboseType, type.datetimeSub,
                            optionalInt(type.charOctetLength), position,
                            std::string(notNull ? "NO" : "YES"));
            });
      });
}

SQLRETURN KarvellStatement::statistics(const char* catalog, SQLINTEGER catalogLength,
                                       const char* schema, SQLINTEGER schemaLength,
                                       const char* table, SQLINTEGER tableLength,
                                       SQLUSMALLINT unique, SQLUSMALLINT reserved) {
  if (startCatalog() == SQL_ERROR) return SQL_ERROR;
  const std::string tableName = stringFromSqlChars(table, tableLength);
  return catalogCall(
      "SQLStatistics: " + tableName,
      Statement::statistics(catalog, catalogLength, schema, schemaLength, table, tableLength,
                            unique, reserved),
      [&]() -> SQLRETURN {
        const SQLRETURN inUse = databaseInUse(stringFromSqlChars(catalog, catalogLength), false);
        if (inUse != SQL_SUCCESS) return inUse;
        // Every index first: the server answers one request at a time.
        std::vector<std::pair<std::string, bool>> indexes;
        SQLRETURN rc =
            runCatalogQuery(pragmaOn("index_list", tableName), true, [&](const CatalogRow& index) {
              const bool isUnique = number(index, 3) != 0;
              // SQL_INDEX_UNIQUE keeps only the unique indexes; any other value keeps them all.
              if (unique != SQL_INDEX_UNIQUE || isUnique)
                indexes.emplace_back(text(index, 2), isUnique);
            });
        // SQL_NO_DATA is passed on here as well, ending the work with an empty result.
        if (rc != SQL_SUCCESS) return rc;
        for (const auto& [name, isUnique] : indexes) {
          rc = runCatalogQuery(pragmaOn("index_info", name), true, [&](const CatalogRow& column) {
            // NON_UNIQUE is 0 for a unique index and 1 otherwise; index_info numbers its columns
            // from 0, so 1 is added for ORDINAL_POSITION, and cell 3 is the column name.
            addStatisticsRow({}, {}, tableName, static_cast<SQLSMALLINT>(isUnique ? 0 : 1), name,
                             name, static_cast<SQLSMALLINT>(SQL_INDEX_OTHER),
                             static_cast<SQLSMALLINT>(number(column, 1) + 1), cell(column, 3), {},
                             {}, {}, {});
          });
          if (rc != SQL_SUCCESS) return rc;
        }
        return rc;
      });
}

SQLRETURN KarvellStatement::primaryKeys(const char* catalog, SQLINTEGER catalogLength,
                                        const char* schema, SQLINTEGER schemaLength,
                                        const char* table, SQLINTEGER tableLength) {
  if (startCatalog() == SQL_ERROR) return SQL_ERROR;
  const std::string tableName = stringFromSqlChars(table, tableLength);
  return catalogCall(
      "SQLPrimaryKeys: " + tableName,
      Statement::primaryKeys(catalog, catalogLength, schema, schemaLength, table, tableLength),
      [&]() -> SQLRETURN {
        const SQLRETURN inUse = databaseInUse(stringFromSqlChars(catalog, catalogLength), false);
        if (inUse != SQL_SUCCESS) return inUse;
        return listPrimaryKey(tableName);
      });
}

SQLRETURN KarvellStatement::listPrimaryKey(const std::string& table) {
  // The key's own index says so in its origin; a server that does not tell has it as its first
  // automatic index.
  std::optional<std::string> key;
  // The key is the first index whose origin (column 4) is "pk"; when the server gives no origin
  // column, it is the first index named with the automatic-index prefix.
  SQLRETURN rc = runCatalogQuery(pragmaOn("index_list", table), true, [&](const CatalogRow& index) {
    const OptionalText origin = cell(index, 4);
    const std::string name = text(index, 2);
    const bool isKey = origin ? *origin == "pk"
                              : lowerAscii(name).compare(0, automaticIndexPrefix.size(),
                                                         automaticIndexPrefix) == 0;
    // Only the first index found counts.
    if (isKey && !key) key = name;
  });
  if (rc != SQL_SUCCESS) return rc;
  if (key) {
    // The key index's columns come in its order; KEY_SEQ is the 0-based place in the index plus 1,
    // and PK_NAME is the index's name.
    return runCatalogQuery(pragmaOn("index_info", *key), true, [&](const CatalogRow& column) {
      addPrimaryKeysRow({}, {}, table, cell(column, 3),
                        static_cast<SQLSMALLINT>(number(column, 1) + 1), *key);
    });
  }
  // A key on the rowid alias has no index: the table's columns tell their place in the key.
  std::vector<std::pair<SQLSMALLINT, std::string>> keyColumns;
  // Column 6 of table_info is the column's 1-based place in the primary key, or 0 when it is not
  // in the key.
  rc = runCatalogQuery(pragmaOn("table_info", table), true, [&](const CatalogRow& column) {
    if (number(column, 6) != 0) keyColumns.emplace_back(number(column, 6), text(column, 2));
  });
  // Sorting by that place gives KEY_SEQ order; these rows have no PK_NAME because no index carries
  // the key.
  std::sort(keyColumns.begin(), keyColumns.end());
  for (const auto& [sequence, name] : keyColumns) {
    addPrimaryKeysRow({}, {}, table, name, sequence, {});
  }
  return rc;
}

SQLRETURN KarvellStatement::specialColumns(SQLUSMALLINT identifierType, const char* catalog,
                                           SQLINTEGER catalogLength, const char* schema,
                                           SQLINTEGER schemaLength, const char* table,
                                           SQLINTEGER tableLength, SQLUSMALLINT scope,
                                           SQLUSMALLINT nullable) {
  if (startCatalog() == SQL_ERROR) return SQL_ERROR;
  const std::string tableName = stringFromSqlChars(table, tableLength);
  return catalogCall("SQLSpecialColumns: " + tableName,
                     Statement::specialColumns(identifierType, catalog, catalogLength, schema,
                                               schemaLength, table, tableLength, scope, nullable),
                     [&]() -> SQLRETURN {
                       // Only SQL_BEST_ROWID is answered; SQL_ROWVER gets the empty result.
                       if (identifierType != SQL_BEST_ROWID) return SQL_SUCCESS;
                       const SQLRETURN inUse =
                           databaseInUse(stringFromSqlChars(catalog, catalogLength), false);
                       if (inUse != SQL_SUCCESS) return inUse;
                       // Every table has its rowid; a view, or a table that is not there, has none.
                       KarvellStatement lookup(karvell_);
                       const SQLRETURN rc =
                           lookup.tables(nullptr, 0, schema, schemaLength, table, tableLength,
                                         nullptr, 0);
                       // The lookup's failure and its records become this call's own.
                       if (!SQL_SUCCEEDED(rc)) {
                         diagnostics_.copyRecords(lookup.diagnostics());
                         return rc;
                       }
                       if (lookup.listsTable(tableName)) {
                         // The rowid is the server's 64-bit integer.
                         const DeclaredType rowid = mapDeclaredType("BIGINT");
                         addSpecialColumnsRow(static_cast<SQLSMALLINT>(SQL_SCOPE_SESSION),
                                              std::string("ROWID"), rowid.sqlType, rowid.typeName,
                                              static_cast<SQLINTEGER>(rowid.columnSize),
                                              static_cast<SQLINTEGER>(rowid.octetLength),
                                              rowid.scale, static_cast<SQLSMALLINT>(SQL_PC_PSEUDO));
                       }
                       return SQL_SUCCESS;
                     });
}

bool KarvellStatement::listsTable(const std::string& table) {
  // SQLTables takes the name as a pattern: "%" or "_" would find other tables. The server
  // ignores ASCII case in names. The listed name is read as the server's bytes: SQL_C_CHAR
  // would be in the application's code page, which a name outside ASCII never matches.
  const std::string wanted = lowerAscii(table);
  // SQL_C_BINARY reports the full length of the name whatever fits in the buffer, so a name of
  // another length fails the length test.
  std::string listed(wanted.size() + 1, '\0');
  // Room for the longest type listed, "SYSTEM TABLE", with its terminator; a longer type would be
  // cut short and its read would not return SQL_SUCCESS.
  char type[sizeof "SYSTEM TABLE"] = {};
  // The first row whose name matches exactly decides. For example, "a_b" as a pattern also lists
  // axb: its length matches, but "axb" is not "a_b", so that row is skipped. Column 4 is read only
  // for a row whose name matched.
  while (fetch() == SQL_SUCCESS) {
    SQLLEN length = 0;
    SQLLEN typeLength = 0;
    if (getData(3, SQL_C_BINARY, &listed[0], static_cast<SQLLEN>(listed.size()), &length) ==
            SQL_SUCCESS &&
        length == static_cast<SQLLEN>(wanted.size()) &&
        lowerAscii(listed.substr(0, wanted.size())) == wanted &&
        getData(4, SQL_C_CHAR, type, sizeof type, &typeLength) == SQL_SUCCESS) {
      // A view's rows have no rowid of their own.
      return std::string(type) != "VIEW";
    }
  }
  // No row matched, which is also the answer when the table does not exist.
  return false;
}
