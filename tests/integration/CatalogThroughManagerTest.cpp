// The catalog functions and SQLGetTypeInfo as an ODBC application sees them through the unixODBC
// Driver Manager: the result shapes under ODBC 2, 3 and 3.8 against the ODBC reference and, column
// by column, against the SQLite ODBC driver registered beside ours; the SQLTables forms; failing
// server queries; catalog calls in the states a statement can be in; and SQLGetFunctions against
// the export list. The type-information rows are TypeInformationThroughManagerTest's.
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/integration/CatalogManagerFixture.h"
#include "tests/integration/DriverEntryPoints.h"

namespace {

using namespace catalogtest;

// ---- Result shapes -----------------------------------------------------------------------------

// A column as the ODBC reference names it (ODBC 3 name, ODBC 2 name where it differs) with the
// type and nullability our driver declares. Text columns are unsigned, numbers signed, as
// SQL_DESC_UNSIGNED defines it for what is not numeric.
struct Column {
  // The ODBC 3 name, used under ODBC 3 and 3.8.
  const char* name;
  // Null where the ODBC 2 name is the same as the ODBC 3 one.
  const char* odbc2Name;
  SQLSMALLINT type;
  SQLSMALLINT nullable;
  // Left out of the expected list under ODBC 2. SQLColumns, for example, then has 12 columns
  // instead of 18.
  bool odbc3Only = false;
};

// Short names keep each column of the tables below on one line.
constexpr SQLSMALLINT V = SQL_VARCHAR, S = SQL_SMALLINT, I = SQL_INTEGER;
constexpr SQLSMALLINT N = SQL_NULLABLE, NN = SQL_NO_NULLS;
// Given as the fifth initializer of a Column, which sets odbc3Only.
constexpr bool O3 = true;

struct Shape {
  // Used for tracing, for the notOffered lookup, for the deviation lookup, and by shapeOf.
  const char* function;
  // Runs the function on table t, or with "%" patterns, on a statement whose cursor the caller has
  // just closed.
  SQLRETURN (*call)(SQLHSTMT);
  // In result order, so entry k is column k + 1, the number the deviations use.
  std::vector<Column> columns;
};

// Our driver must match these exactly. The SQLite ODBC driver must match them too, except where
// sqliteDeviations says otherwise.
const Shape shapes[] = {
    {"SQLColumnPrivileges",
     [](SQLHSTMT s) {
       // Column pattern "%", so every column of t qualifies.
       return SQLColumnPrivileges(s, nullptr, 0, nullptr, 0, text("t"), SQL_NTS, text("%"),
                                  SQL_NTS);
     },
     {{"TABLE_CAT", "TABLE_QUALIFIER", V, N},
      {"TABLE_SCHEM", "TABLE_OWNER", V, N},
      {"TABLE_NAME", nullptr, V, NN},
      {"COLUMN_NAME", nullptr, V, NN},
      {"GRANTOR", nullptr, V, N},
      {"GRANTEE", nullptr, V, NN},
      {"PRIVILEGE", nullptr, V, NN},
      {"IS_GRANTABLE", nullptr, V, N}}},
    {"SQLColumns",
     [](SQLHSTMT s) {
       return SQLColumns(s, nullptr, 0, nullptr, 0, text("t"), SQL_NTS, nullptr, 0);
     },
     {{"TABLE_CAT", "TABLE_QUALIFIER", V, N},
      {"TABLE_SCHEM", "TABLE_OWNER", V, N},
      {"TABLE_NAME", nullptr, V, NN},
      {"COLUMN_NAME", nullptr, V, NN},
      {"DATA_TYPE", nullptr, S, NN},
      {"TYPE_NAME", nullptr, V, NN},
      {"COLUMN_SIZE", "PRECISION", I, N},
      {"BUFFER_LENGTH", "LENGTH", I, N},
      {"DECIMAL_DIGITS", "SCALE", S, N},
      {"NUM_PREC_RADIX", "RADIX", S, N},
      {"NULLABLE", nullptr, S, NN},
      {"REMARKS", nullptr, V, N},
      {"COLUMN_DEF", nullptr, V, N, O3},
      {"SQL_DATA_TYPE", nullptr, S, NN, O3},
      {"SQL_DATETIME_SUB", nullptr, S, N, O3},
      {"CHAR_OCTET_LENGTH", nullptr, I, N, O3},
      {"ORDINAL_POSITION", nullptr, I, NN, O3},
      {"IS_NULLABLE", nullptr, V, N, O3}}},
    {"SQLForeignKeys",
     [](SQLHSTMT s) {
       // Table t as the primary-key table. This function is not offered, so the call is expected
       // to fail with IM001.
       return SQLForeignKeys(s, nullptr, 0, nullptr, 0, text("t"), SQL_NTS, nullptr, 0, nullptr, 0,
                             nullptr, 0);
     },
     {{"PKTABLE_CAT", "PKTABLE_QUALIFIER", V, N},
      {"PKTABLE_SCHEM", "PKTABLE_OWNER", V, N},
      {"PKTABLE_NAME", nullptr, V, NN},
      {"PKCOLUMN_NAME", nullptr, V, NN},
      {"FKTABLE_CAT", "FKTABLE_QUALIFIER", V, N},
      {"FKTABLE_SCHEM", "FKTABLE_OWNER", V, N},
      {"FKTABLE_NAME", nullptr, V, NN},
      {"FKCOLUMN_NAME", nullptr, V, NN},
      {"KEY_SEQ", nullptr, S, NN},
      {"UPDATE_RULE", nullptr, S, N},
      {"DELETE_RULE", nullptr, S, N},
      {"FK_NAME", nullptr, V, N},
      {"PK_NAME", nullptr, V, N},
      {"DEFERRABILITY", nullptr, S, N, O3}}},
    {"SQLPrimaryKeys",
     [](SQLHSTMT s) { return SQLPrimaryKeys(s, nullptr, 0, nullptr, 0, text("t"), SQL_NTS); },
     {{"TABLE_CAT", "TABLE_QUALIFIER", V, N},
      {"TABLE_SCHEM", "TABLE_OWNER", V, N},
      {"TABLE_NAME", nullptr, V, NN},
      {"COLUMN_NAME", nullptr, V, NN},
      {"KEY_SEQ", nullptr, S, NN},
      {"PK_NAME", nullptr, V, N}}},
    {"SQLProcedureColumns",
     [](SQLHSTMT s) {
       // "%" for both the procedure and the column. This function is not offered either.
       return SQLProcedureColumns(s, nullptr, 0, nullptr, 0, text("%"), SQL_NTS, text("%"),
                                  SQL_NTS);
     },
     {{"PROCEDURE_CAT", "PROCEDURE_QUALIFIER", V, N},
      {"PROCEDURE_SCHEM", "PROCEDURE_OWNER", V, N},
      {"PROCEDURE_NAME", nullptr, V, NN},
      {"COLUMN_NAME", nullptr, V, NN},
      {"COLUMN_TYPE", nullptr, S, NN},
      {"DATA_TYPE", nullptr, S, NN},
      {"TYPE_NAME", nullptr, V, NN},
      {"COLUMN_SIZE", "PRECISION", I, N},
      {"BUFFER_LENGTH", "LENGTH", I, N},
      {"DECIMAL_DIGITS", "SCALE", S, N},
      {"NUM_PREC_RADIX", "RADIX", S, N},
      {"NULLABLE", nullptr, S, NN},
      {"REMARKS", nullptr, V, N},
      {"COLUMN_DEF", nullptr, V, N, O3},
      {"SQL_DATA_TYPE", nullptr, S, NN, O3},
      {"SQL_DATETIME_SUB", nullptr, S, N, O3},
      {"CHAR_OCTET_LENGTH", nullptr, I, N, O3},
      {"ORDINAL_POSITION", nullptr, I, NN, O3},
      {"IS_NULLABLE", nullptr, V, N, O3}}},
    {"SQLProcedures",
     [](SQLHSTMT s) { return SQLProcedures(s, nullptr, 0, nullptr, 0, text("%"), SQL_NTS); },
     {{"PROCEDURE_CAT", "PROCEDURE_QUALIFIER", V, N},
      {"PROCEDURE_SCHEM", "PROCEDURE_OWNER", V, N},
      {"PROCEDURE_NAME", nullptr, V, NN},
      {"NUM_INPUT_PARAMS", nullptr, S, N},
      {"NUM_OUTPUT_PARAMS", nullptr, S, N},
      {"NUM_RESULT_SETS", nullptr, S, N},
      {"REMARKS", nullptr, V, N},
      {"PROCEDURE_TYPE", nullptr, S, N}}},
    {"SQLSpecialColumns",
     [](SQLHSTMT s) {
       return SQLSpecialColumns(s, SQL_BEST_ROWID, nullptr, 0, nullptr, 0, text("t"), SQL_NTS,
                                SQL_SCOPE_SESSION, SQL_NULLABLE);
     },
     {{"SCOPE", nullptr, S, N},
      {"COLUMN_NAME", nullptr, V, NN},
      {"DATA_TYPE", nullptr, S, NN},
      {"TYPE_NAME", nullptr, V, NN},
      {"COLUMN_SIZE", "PRECISION", I, N},
      {"BUFFER_LENGTH", "LENGTH", I, N},
      {"DECIMAL_DIGITS", "SCALE", S, N},
      {"PSEUDO_COLUMN", nullptr, S, N}}},
    {"SQLStatistics",
     [](SQLHSTMT s) {
       return SQLStatistics(s, nullptr, 0, nullptr, 0, text("t"), SQL_NTS, SQL_INDEX_ALL,
                            SQL_QUICK);
     },
     {{"TABLE_CAT", "TABLE_QUALIFIER", V, N},
      {"TABLE_SCHEM", "TABLE_OWNER", V, N},
      {"TABLE_NAME", nullptr, V, NN},
      {"NON_UNIQUE", nullptr, S, N},
      {"INDEX_QUALIFIER", nullptr, V, N},
      {"INDEX_NAME", nullptr, V, N},
      {"TYPE", nullptr, S, NN},
      {"ORDINAL_POSITION", "SEQ_IN_INDEX", S, N},
      {"COLUMN_NAME", nullptr, V, N},
      {"ASC_OR_DESC", "COLLATION", V, N},
      {"CARDINALITY", nullptr, I, N},
      {"PAGES", nullptr, I, N},
      {"FILTER_CONDITION", nullptr, V, N}}},
    {"SQLTablePrivileges",
     [](SQLHSTMT s) { return SQLTablePrivileges(s, nullptr, 0, nullptr, 0, text("t"), SQL_NTS); },
     {{"TABLE_CAT", "TABLE_QUALIFIER", V, N},
      {"TABLE_SCHEM", "TABLE_OWNER", V, N},
      {"TABLE_NAME", nullptr, V, NN},
      {"GRANTOR", nullptr, V, N},
      {"GRANTEE", nullptr, V, NN},
      {"PRIVILEGE", nullptr, V, NN},
      {"IS_GRANTABLE", nullptr, V, N}}},
    {"SQLTables",
     [](SQLHSTMT s) {
       return SQLTables(s, nullptr, 0, nullptr, 0, text("t"), SQL_NTS, nullptr, 0);
     },
     {{"TABLE_CAT", "TABLE_QUALIFIER", V, N},
      {"TABLE_SCHEM", "TABLE_OWNER", V, N},
      {"TABLE_NAME", nullptr, V, N},
      {"TABLE_TYPE", nullptr, V, N},
      {"REMARKS", nullptr, V, N}}},
    // The ODBC 3 names and all 19 columns under every version, as applications of this server
    // have come to expect; the ODBC 2 reference has 15 (PRECISION, MONEY, AUTO_INCREMENT).
    {"SQLGetTypeInfo",
     [](SQLHSTMT s) { return SQLGetTypeInfo(s, SQL_ALL_TYPES); },
     {{"TYPE_NAME", nullptr, V, NN},
      {"DATA_TYPE", nullptr, S, NN},
      {"COLUMN_SIZE", nullptr, I, N},
      {"LITERAL_PREFIX", nullptr, V, N},
      {"LITERAL_SUFFIX", nullptr, V, N},
      {"CREATE_PARAMS", nullptr, V, N},
      {"NULLABLE", nullptr, S, NN},
      {"CASE_SENSITIVE", nullptr, S, NN},
      {"SEARCHABLE", nullptr, S, NN},
      {"UNSIGNED_ATTRIBUTE", nullptr, S, N},
      {"FIXED_PREC_SCALE", nullptr, S, NN},
      {"AUTO_UNIQUE_VALUE", nullptr, S, N},
      {"LOCAL_TYPE_NAME", nullptr, V, N},
      {"MINIMUM_SCALE", nullptr, S, N},
      {"MAXIMUM_SCALE", nullptr, S, N},
      {"SQL_DATA_TYPE", nullptr, S, NN},
      {"SQL_DATETIME_SUB", nullptr, S, N},
      {"NUM_PREC_RADIX", nullptr, I, N},
      {"INTERVAL_PRECISION", nullptr, S, N}}},
};

// The result of find_if is dereferenced, so the name must be one of shapes. Only "SQLStatistics"
// and "SQLPrimaryKeys" are looked up.
const Shape& shapeOf(const std::string& function) {
  return *std::find_if(std::begin(shapes), std::end(shapes),
                       [&function](const Shape& shape) { return function == shape.function; });
}

// What SQLDescribeCol and SQLColAttribute(SQL_DESC_UNSIGNED) say of one result column.
struct Described {
  std::string name;
  SQLSMALLINT type = 0;
  SQLSMALLINT nullable = 0;
  // Starts at -1, so a column whose attribute was never written cannot pass for SQL_FALSE or
  // SQL_TRUE.
  SQLLEN isUnsigned = -1;
};

// Describes each result column in turn. The size and digits SQLDescribeCol writes are read and
// discarded.
std::vector<Described> describe(SQLHSTMT stmt) {
  SQLSMALLINT count = 0;
  EXPECT_EQ(SQLNumResultCols(stmt, &count), SQL_SUCCESS);
  std::vector<Described> columns(static_cast<std::size_t>(count));
  for (SQLUSMALLINT k = 1; k <= count; ++k) {
    Described& column = columns[k - 1];
    SQLCHAR name[128] = {};
    SQLSMALLINT nameLength = 0, digits = 0;
    SQLULEN size = 0;
    EXPECT_EQ(SQLDescribeCol(stmt, k, name, sizeof name, &nameLength, &column.type, &size, &digits,
                             &column.nullable),
              SQL_SUCCESS);
    // Names are cut at 127 bytes by the buffer.
    column.name = reinterpret_cast<char*>(name);
    // SQL_DESC_UNSIGNED is numeric, so it comes back through the last argument and the character
    // arguments stay null.
    EXPECT_EQ(SQLColAttribute(stmt, k, SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &column.isUnsigned),
              SQL_SUCCESS);
  }
  return columns;
}

// Where the SQLite ODBC driver's shape departs from the ODBC reference (or from ours where both
// are allowed), what it answers instead. `column` 0 stands for every column.
enum class Field { Call, Count, Name, Type, Nullable, Unsigned };
// One bit per version, so a deviation can name a set of them: V3 | V38 is 6.
constexpr int V2 = 1, V3 = 2, V38 = 4, ALL = V2 | V3 | V38;

struct Deviation {
  // Null matches every function.
  const char* function;  // null: every function
  int versions;
  // 0 matches every column. Field::Call and Field::Count are looked up with 0.
  SQLUSMALLINT column;
  Field field;
  // Held as text, so names, type codes and counts all compare as strings.
  std::string theirs;
};

// theirExpected takes the first entry that matches. The entries with a null function give every
// column of every function their Nullable and Unsigned answer.
const Deviation sqliteDeviations[] = {
    // Not exported: the Driver Manager answers for it.
    {"SQLColumnPrivileges", ALL, 0, Field::Call, "IM001"},
    // Every column nullable, none unsigned, text or not.
    {nullptr, ALL, 0, Field::Nullable, "1"},
    {nullptr, ALL, 0, Field::Unsigned, "0"},
    // The ODBC 3 columns appended under ODBC 2 too.
    {"SQLColumns", V2, 0, Field::Count, "18"},
    {"SQLForeignKeys", V2, 0, Field::Count, "14"},
    {"SQLProcedureColumns", V2, 0, Field::Count, "19"},
    // CHAR_OCTET_LENGTH and ORDINAL_POSITION as SMALLINT, not INTEGER.
    {"SQLColumns", V3 | V38, 16, Field::Type, "5"},
    {"SQLColumns", V3 | V38, 17, Field::Type, "5"},
    {"SQLProcedureColumns", V3 | V38, 17, Field::Type, "5"},
    {"SQLProcedureColumns", V3 | V38, 18, Field::Type, "5"},
    // A ninth column NULLABLE; DECIMAL_DIGITS as INTEGER, under its ODBC 3 name even for ODBC 2.
    {"SQLSpecialColumns", ALL, 0, Field::Count, "9"},
    {"SQLSpecialColumns", ALL, 7, Field::Type, "4"},
    {"SQLSpecialColumns", V2, 7, Field::Name, "DECIMAL_DIGITS"},
    // ASC_OR_DESC as the reference's Char(1); ours is VARCHAR like every text column.
    {"SQLStatistics", ALL, 10, Field::Type, "1"},
    // The ODBC 2 shape of the type information: 15 columns, three of them named differently.
    {"SQLGetTypeInfo", V2, 0, Field::Count, "15"},
    {"SQLGetTypeInfo", V2, 3, Field::Name, "PRECISION"},
    {"SQLGetTypeInfo", V2, 11, Field::Name, "MONEY"},
    {"SQLGetTypeInfo", V2, 12, Field::Name, "AUTO_INCREMENT"},
};

// Any version other than ODBC 2 or ODBC 3 maps to V38. Only the three of versions reach this
// function.
int versionBit(SQLINTEGER version) {
  return version == SQL_OV_ODBC2 ? V2 : version == SQL_OV_ODBC3 ? V3 : V38;
}

// Their answer for a field, as the deviation table gives it, or `expected` where none does.
std::string theirExpected(const char* function, SQLINTEGER version, SQLUSMALLINT column,
                          Field field, const std::string& expected) {
  // SQLColumns under ODBC 3, column 16, Field::Type matches the CHAR_OCTET_LENGTH entry and
  // answers "5". The same lookup under ODBC 2 matches nothing and answers expected, our own type.
  // For Field::Call, "" means the call should succeed.
  for (const Deviation& d : sqliteDeviations) {
    if ((d.function == nullptr || std::string(d.function) == function) &&
        (d.versions & versionBit(version)) != 0 && (d.column == 0 || d.column == column) &&
        d.field == field)
      return d.theirs;
  }
  return expected;
}

std::string upper(std::string value) {
  // The cast to unsigned char keeps std::toupper defined for bytes above 127.
  for (char& c : value) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return value;
}

TEST_F(CatalogThroughManager, ShapesByVersionAgreeWithTheReferenceAndTheSqliteDriver) {
  if (!std::filesystem::exists(sqliteDriver))
    GTEST_SKIP() << "the SQLite ODBC driver (Debian package libsqliteodbc) is not installed";
  // Each version gets a fresh pair of applications, so the version is set before either connects.
  for (SQLINTEGER version : versions) {
    Application karvell(version, ours());
    Application sqlite(version, theirs());
    ASSERT_TRUE(karvell.connected() && sqlite.connected());
    // Our driver takes the 3.8 version itself; the Driver Manager steps the other one down to 3.
    EXPECT_EQ(karvell.connectRc(), SQL_SUCCESS) << diagnostic(SQL_HANDLE_DBC, karvell.dbc());
    for (const Shape& shape : shapes) {
      SCOPED_TRACE(std::string(shape.function) + " under version " + std::to_string(version));
      // A refused function is checked only on our side, and the SQLite driver is not called for
      // it.
      if (notOffered.count(shape.function) != 0) {
        EXPECT_EQ(shape.call(karvell.closed()), SQL_ERROR);
        EXPECT_EQ(karvell.stmtDiagnostic().substr(0, 5), "IM001");
        continue;
      }
      ASSERT_EQ(shape.call(karvell.closed()), SQL_SUCCESS) << karvell.stmtDiagnostic();
      const std::vector<Described> ourColumns = describe(karvell.stmt());
      std::vector<const Column*> expected;
      for (const Column& column : shape.columns) {
        // Under ODBC 2 the columns marked O3 are dropped from the expected list.
        if (version != SQL_OV_ODBC2 || !column.odbc3Only) expected.push_back(&column);
      }
      ASSERT_EQ(ourColumns.size(), expected.size());
      for (std::size_t k = 0; k < expected.size(); ++k) {
        const Column& column = *expected[k];
        const Described& ourColumn = ourColumns[k];
        SCOPED_TRACE("column " + std::to_string(k + 1));
        // Under ODBC 2 the ODBC 2 name is used where one is given, so column 7 of SQLColumns must
        // read PRECISION.
        EXPECT_EQ(ourColumn.name, version == SQL_OV_ODBC2 && column.odbc2Name != nullptr
                                      ? column.odbc2Name
                                      : column.name);
        EXPECT_EQ(ourColumn.type, column.type);
        EXPECT_EQ(ourColumn.nullable, column.nullable);
        // Follows the rule in the comment on Column: VARCHAR columns are unsigned and every other
        // column is signed.
        EXPECT_EQ(ourColumn.isUnsigned, column.type == SQL_VARCHAR ? SQL_TRUE : SQL_FALSE);
      }

      const SQLRETURN rc = shape.call(sqlite.closed());
      // Empty unless the SQLite driver's call is listed as refused. SQLColumnPrivileges expects
      // IM001 from the Driver Manager.
      const std::string call = theirExpected(shape.function, version, 0, Field::Call, "");
      if (!call.empty()) {
        EXPECT_EQ(rc, SQL_ERROR);
        EXPECT_EQ(sqlite.stmtDiagnostic().substr(0, 5), call);
        continue;
      }
      ASSERT_EQ(rc, SQL_SUCCESS) << sqlite.stmtDiagnostic();
      const std::vector<Described> theirColumns = describe(sqlite.stmt());
      // The count is compared as text against the deviation or our own count. Under ODBC 2,
      // SQLColumns has 12 columns of ours against the 18 of theirs.
      EXPECT_EQ(std::to_string(theirColumns.size()),
                theirExpected(shape.function, version, 0, Field::Count,
                              std::to_string(ourColumns.size())));
      // Only the columns both drivers have are compared, so an extra column, such as the ninth of
      // SQLSpecialColumns, is not described.
      for (std::size_t k = 0; k < std::min(ourColumns.size(), theirColumns.size()); ++k) {
        const auto column = static_cast<SQLUSMALLINT>(k + 1);
        const Described& mine = ourColumns[k];
        const Described& their = theirColumns[k];
        SCOPED_TRACE("column " + std::to_string(column) + " " + mine.name);
        // Their name is compared in upper case, ours as it is. Under ODBC 2, column 7 of
        // SQLSpecialColumns is expected as DECIMAL_DIGITS, while ours is SCALE.
        EXPECT_EQ(upper(their.name),
                  theirExpected(shape.function, version, column, Field::Name, mine.name));
        EXPECT_EQ(
            std::to_string(their.type),
            theirExpected(shape.function, version, column, Field::Type, std::to_string(mine.type)));
        // The every-function deviation makes "1", SQL_NULLABLE, the expected answer for each of
        // their columns.
        EXPECT_EQ(std::to_string(their.nullable),
                  theirExpected(shape.function, version, column, Field::Nullable,
                                std::to_string(mine.nullable)));
        // Their SQL_DESC_UNSIGNED is expected to be "0" on every column, text or not.
        EXPECT_EQ(std::to_string(their.isUnsigned),
                  theirExpected(shape.function, version, column, Field::Unsigned,
                                std::to_string(mine.isUnsigned)));
      }
    }
  }
}

// Under ODBC 3.8 SQLColumns has its 18 columns and the ODBC 3 date and time codes, with the
// figures of the type mapping.
TEST_F(CatalogThroughManager, ColumnsRowsUnderOdbc38) {
  // Under ODBC 3.8, the date and time columns must come back with the ODBC 3 codes.
  Application karvell(SQL_OV_ODBC3_80, ours());
  ASSERT_TRUE(karvell.connected());
  ASSERT_EQ(SQLColumns(karvell.closed(), nullptr, 0, nullptr, 0, text("t"), SQL_NTS, nullptr, 0),
            SQL_SUCCESS);
  const Rows rows = fetchAll(karvell.stmt());
  const std::string null = "NULL";
  // Eighteen texts per row, in SQLColumns order. born is 91 (SQL_TYPE_DATE) with SQL_DATA_TYPE 9
  // and subcode 1, and at and ts follow with 92/2 and 93/3. name has the TEXT code -1 with
  // 1000000000 as its size.
  const Rows expected = {
      {null, null, "t", "id", "4", "INTEGER", "10", "4", "0", "10", "1", null, null, "4", null,
       null, "1", "YES"},
      {null, null, "t", "name", "-1", "TEXT", "1000000000", "1000000000", null, null, "0", null,
       null, "-1", null, "1000000000", "2", "NO"},
      {null, null, "t", "born", "91", "date", "10", "6", null, null, "1", null, null, "9", "1",
       null, "3", "YES"},
      {null, null, "t", "at", "92", "time", "8", "6", "0", null, "1", null, null, "9", "2", null,
       "4", "YES"},
      {null, null, "t", "ts", "93", "timestamp", "19", "16", "0", null, "1", null, null, "9", "3",
       null, "5", "YES"},
      {null, null, "t", "amount", "2", "numeric(10,2)", "10", "12", "2", "10", "1", null, null, "2",
       null, null, "6", "YES"},
      {null, null, "t", "note", "12", "VARCHAR", "20", "20", null, null, "1", null, "'x'", "12",
       null, "20", "7", "YES"},
      {null, null, "t", "ratio", "8", "double", "15", "8", null, "10", "1", null, null, "8", null,
       null, "8", "YES"},
  };
  ASSERT_EQ(rows.size(), expected.size());
  // Row by row, with the index streamed in, so a failure names the row.
  for (std::size_t k = 0; k < rows.size(); ++k) EXPECT_EQ(rows[k], expected[k]) << k;
  // The date-time codes are those the SQLite ODBC driver reports under each version.
  if (!std::filesystem::exists(sqliteDriver)) return;
  // For each version, the DATA_TYPE of each date and time column must be the same from both
  // drivers.
  for (SQLINTEGER version : versions) {
    SCOPED_TRACE(version);
    Application ourApp(version, ours());
    Application sqlite(version, theirs());
    for (const char* column : {"born", "at", "ts"}) {
      std::vector<std::string> types;
      for (const Application* app : {&ourApp, &sqlite}) {
        ASSERT_EQ(SQLColumns(app->closed(), nullptr, 0, nullptr, 0, text("t"), SQL_NTS,
                             text(column), SQL_NTS),
                  SQL_SUCCESS);
        const Rows found = fetchAll(app->stmt());
        ASSERT_EQ(found.size(), 1u) << column;
        // Index 4 is the fifth column, DATA_TYPE.
        types.push_back(found[0][4]);
      }
      EXPECT_EQ(types[0], types[1]) << column;
    }
  }
}

// ---- SQLTables forms ---------------------------------------------------------------------------

TEST_F(CatalogThroughManager, TablesFormsAndSpecialColumnsOfAMissingTable) {
  {
    // A second database beside the default one.
    std::ofstream second(server().dataFile("second.db"));
  }
  Application karvell(SQL_OV_ODBC3, ours());
  ASSERT_TRUE(karvell.connected());
  // Gives the VIEW type a row to list.
  karvell.run("create view v as select id from t");
  const std::string null = "NULL";
  // Empty strings rather than nulls, since SQLTables treats "%" in one argument with the others
  // empty as a request for that list alone.
  const struct {
    const char* catalog;
    const char* schema;
    const char* table;
    const char* types;
    Rows rows;
  } cases[] = {
      {"%", "", "", "", {{"default", null, null, "", null}, {"second", null, null, "", null}}},
      {"", "%", "", "", {}},
      {"",
       "",
       "",
       "%",
       {{null, null, null, "SYSTEM TABLE", null},
        {null, null, null, "TABLE", null},
        {null, null, null, "VIEW", null}}},
      {"",
       "",
       "",
       "'TABLE','VIEW'",
       {{null, null, "t", "TABLE", null}, {null, null, "v", "VIEW", null}}},
      {"", "", "", "SYSTEM TABLE", {{null, null, "sqlite_master", "SYSTEM TABLE", null}}},
      {"", "", "%", "TABLE", {{null, null, "t", "TABLE", null}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("catalog '") + c.catalog + "' schema '" + c.schema + "' table '" +
                 c.table + "' types '" + c.types + "'");
    // Every argument is passed with SQL_NTS, so an empty string is an argument of length 0, not a
    // null one.
    ASSERT_EQ(SQLTables(karvell.closed(), text(c.catalog), SQL_NTS, text(c.schema), SQL_NTS,
                        text(c.table), SQL_NTS, text(c.types), SQL_NTS),
              SQL_SUCCESS)
        << karvell.stmtDiagnostic();
    EXPECT_EQ(fetchAll(karvell.stmt()), c.rows);
  }
  // A missing table answers SQL_SUCCESS with no rows rather than an error. Table t answers its one
  // row.
  ASSERT_EQ(SQLSpecialColumns(karvell.closed(), SQL_BEST_ROWID, nullptr, 0, nullptr, 0,
                              text("missing"), SQL_NTS, SQL_SCOPE_SESSION, SQL_NULLABLE),
            SQL_SUCCESS);
  EXPECT_TRUE(fetchAll(karvell.stmt()).empty());
  ASSERT_EQ(SQLSpecialColumns(karvell.closed(), SQL_BEST_ROWID, nullptr, 0, nullptr, 0, text("t"),
                              SQL_NTS, SQL_SCOPE_SESSION, SQL_NULLABLE),
            SQL_SUCCESS);
  EXPECT_EQ(fetchAll(karvell.stmt()).size(), 1u);
}

// With IncludeViews on, views come with any type list.
TEST_F(CatalogThroughManager, IncludeViewsAddsViewsToATableList) {
  // The IncludeViews setting is turned on in the connection string for this application alone.
  Application karvell(SQL_OV_ODBC3, ours() + ";IncludeViews=YES");
  ASSERT_TRUE(karvell.connected());
  karvell.run("create view v as select id from t");
  // Only TABLE is asked for, yet view v comes back with it.
  ASSERT_EQ(SQLTables(karvell.closed(), nullptr, 0, nullptr, 0, nullptr, 0, text("TABLE"), SQL_NTS),
            SQL_SUCCESS);
  const std::string null = "NULL";
  EXPECT_EQ(fetchAll(karvell.stmt()),
            (Rows{{null, null, "t", "TABLE", null}, {null, null, "v", "VIEW", null}}));
}

// ---- Failing server queries --------------------------------------------------------------------

class FailingCatalogThroughManager : public CatalogThroughManager {
 protected:
  std::vector<std::string> serverArgs() const override {
    // The first rule is expected to make SQLColumns on t fail with native error 7999. The second
    // concerns the index_list queries that SQLStatistics and SQLPrimaryKeys send, and the test
    // expects those two calls to succeed with no rows.
    return {"--fail-sql", "7999:PRAGMA table_info(\"t\")", "--fail-sql", "7015:PRAGMA index_list"};
  }
};

TEST_F(FailingCatalogThroughManager, ServerErrorsReachTheApplication) {
  Application karvell(SQL_OV_ODBC3, ours());
  ASSERT_TRUE(karvell.connected());
  SQLHSTMT stmt = karvell.closed();
  // SQLColumns on t sends table_info for t, which the first rule refuses.
  EXPECT_EQ(SQLColumns(stmt, nullptr, 0, nullptr, 0, text("t"), SQL_NTS, nullptr, 0), SQL_ERROR);
  SQLCHAR state[6] = {};
  SQLINTEGER native = 0;
  SQLCHAR message[512] = {};
  SQLSMALLINT length = 0;
  ASSERT_EQ(
      SQLGetDiagRec(SQL_HANDLE_STMT, stmt, 1, state, &native, message, sizeof message, &length),
      SQL_SUCCESS);
  // The refusal arrives as general error HY000, with the server's number as the native error.
  EXPECT_STREQ(reinterpret_cast<char*>(state), "HY000");
  EXPECT_EQ(native, 7999);
  const std::string said(reinterpret_cast<char*>(message));
  // The message must hold the text after the closing bracket of the diagnostic's prefix.
  EXPECT_NE(said.find("] Refused by --fail-sql 7999:PRAGMA table_info(\"t\")"), std::string::npos)
      << said;
  // A table the server does not know leaves statistics and keys empty, without a diagnostic.
  for (const char* function : {"SQLStatistics", "SQLPrimaryKeys"}) {
    SCOPED_TRACE(function);
    // Each call runs on a freshly closed statement. The check below expects no diagnostic record
    // left on it.
    EXPECT_EQ(shapeOf(function).call(karvell.closed()), SQL_SUCCESS);
    EXPECT_EQ(karvell.stmtDiagnostic(), "");
    EXPECT_TRUE(fetchAll(karvell.stmt()).empty());
  }
}

// ---- States ------------------------------------------------------------------------------------

// Whatever the statement did before, a catalog call answers SQL_SUCCESS with no diagnostic and a
// static cursor over its rows.
TEST_F(CatalogThroughManager, CatalogCallsAfterEachStatementState) {
  Application karvell(SQL_OV_ODBC3, ours());
  ASSERT_TRUE(karvell.connected());
  const struct {
    const char* before;
    // Sets up the statement's state. Its return codes are ignored.
    void (*run)(SQLHSTMT);
  } cases[] = {
      {"nothing", [](SQLHSTMT) {}},
      {"SQLPrepare", [](SQLHSTMT s) { SQLPrepare(s, text("select id from t"), SQL_NTS); }},
      {"an INSERT",
       [](SQLHSTMT s) { SQLExecDirect(s, text("insert into t (name) values ('a')"), SQL_NTS); }},
      {"a closed SELECT",
       [](SQLHSTMT s) {
         SQLExecDirect(s, text("select id from t"), SQL_NTS);
         SQLFetch(s);
         SQLCloseCursor(s);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("after ") + c.before);
    // A new statement per case, so no case carries state into the next.
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, karvell.dbc(), &stmt), SQL_SUCCESS);
    c.run(stmt);
    EXPECT_EQ(SQLColumns(stmt, nullptr, 0, nullptr, 0, text("t"), SQL_NTS, nullptr, 0),
              SQL_SUCCESS);
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    // The message buffer is null with length 0, since only the presence of a record matters.
    // SQL_NO_DATA means there is none.
    EXPECT_EQ(SQLGetDiagRec(SQL_HANDLE_STMT, stmt, 1, state, &native, nullptr, 0, &length),
              SQL_NO_DATA)
        << state;
    char name[64] = {};
    SQLLEN indicator = 0;
    // Last, then first, needs a scrollable cursor. ratio is t's last column and id its first, read
    // from column 4, COLUMN_NAME.
    for (const auto& [orientation, column] :
         {std::pair<SQLSMALLINT, const char*>{SQL_FETCH_LAST, "ratio"}, {SQL_FETCH_FIRST, "id"}}) {
      EXPECT_EQ(SQLFetchScroll(stmt, orientation, 0), SQL_SUCCESS)
          << diagnostic(SQL_HANDLE_STMT, stmt);
      EXPECT_EQ(SQLGetData(stmt, 4, SQL_C_CHAR, name, sizeof name, &indicator), SQL_SUCCESS);
      EXPECT_STREQ(name, column);
    }
    SQLULEN cursorType = 0;
    // The catalog result must report a static cursor, whatever the statement was before.
    SQLGetStmtAttr(stmt, SQL_ATTR_CURSOR_TYPE, &cursorType, 0, nullptr);
    EXPECT_EQ(cursorType, static_cast<SQLULEN>(SQL_CURSOR_STATIC));
    // Freed here because the statement is not owned by the Application.
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  }
}

// ---- SQLGetFunctions ---------------------------------------------------------------------------

struct OdbcFunction {
  const char* name;
  SQLUSMALLINT id;
};

// Every function ODBC 3.8 numbers (SQLColAttribute and SQLColAttributes share their number).
const OdbcFunction odbcFunctions[] = {
    {"SQLAllocConnect", SQL_API_SQLALLOCCONNECT},
    {"SQLAllocEnv", SQL_API_SQLALLOCENV},
    {"SQLAllocHandle", SQL_API_SQLALLOCHANDLE},
    {"SQLAllocHandleStd", SQL_API_SQLALLOCHANDLESTD},
    {"SQLAllocStmt", SQL_API_SQLALLOCSTMT},
    {"SQLBindCol", SQL_API_SQLBINDCOL},
    {"SQLBindParam", SQL_API_SQLBINDPARAM},
    {"SQLBindParameter", SQL_API_SQLBINDPARAMETER},
    {"SQLBrowseConnect", SQL_API_SQLBROWSECONNECT},
    {"SQLBulkOperations", SQL_API_SQLBULKOPERATIONS},
    {"SQLCancel", SQL_API_SQLCANCEL},
    {"SQLCancelHandle", SQL_API_SQLCANCELHANDLE},
    {"SQLCloseCursor", SQL_API_SQLCLOSECURSOR},
    {"SQLColAttribute", SQL_API_SQLCOLATTRIBUTE},
    {"SQLColAttributes", SQL_API_SQLCOLATTRIBUTES},
    {"SQLColumnPrivileges", SQL_API_SQLCOLUMNPRIVILEGES},
    {"SQLColumns", SQL_API_SQLCOLUMNS},
    {"SQLConnect", SQL_API_SQLCONNECT},
    {"SQLCopyDesc", SQL_API_SQLCOPYDESC},
    {"SQLDataSources", SQL_API_SQLDATASOURCES},
    {"SQLDescribeCol", SQL_API_SQLDESCRIBECOL},
    {"SQLDescribeParam", SQL_API_SQLDESCRIBEPARAM},
    {"SQLDisconnect", SQL_API_SQLDISCONNECT},
    {"SQLDriverConnect", SQL_API_SQLDRIVERCONNECT},
    {"SQLDrivers", SQL_API_SQLDRIVERS},
    {"SQLEndTran", SQL_API_SQLENDTRAN},
    {"SQLError", SQL_API_SQLERROR},
    {"SQLExecDirect", SQL_API_SQLEXECDIRECT},
    {"SQLExecute", SQL_API_SQLEXECUTE},
    {"SQLExtendedFetch", SQL_API_SQLEXTENDEDFETCH},
    {"SQLFetch", SQL_API_SQLFETCH},
    {"SQLFetchScroll", SQL_API_SQLFETCHSCROLL},
    {"SQLForeignKeys", SQL_API_SQLFOREIGNKEYS},
    {"SQLFreeConnect", SQL_API_SQLFREECONNECT},
    {"SQLFreeEnv", SQL_API_SQLFREEENV},
    {"SQLFreeHandle", SQL_API_SQLFREEHANDLE},
    {"SQLFreeStmt", SQL_API_SQLFREESTMT},
    {"SQLGetConnectAttr", SQL_API_SQLGETCONNECTATTR},
    {"SQLGetConnectOption", SQL_API_SQLGETCONNECTOPTION},
    {"SQLGetCursorName", SQL_API_SQLGETCURSORNAME},
    {"SQLGetData", SQL_API_SQLGETDATA},
    {"SQLGetDescField", SQL_API_SQLGETDESCFIELD},
    {"SQLGetDescRec", SQL_API_SQLGETDESCREC},
    {"SQLGetDiagField", SQL_API_SQLGETDIAGFIELD},
    {"SQLGetDiagRec", SQL_API_SQLGETDIAGREC},
    {"SQLGetEnvAttr", SQL_API_SQLGETENVATTR},
    {"SQLGetFunctions", SQL_API_SQLGETFUNCTIONS},
    {"SQLGetInfo", SQL_API_SQLGETINFO},
    {"SQLGetStmtAttr", SQL_API_SQLGETSTMTATTR},
    {"SQLGetStmtOption", SQL_API_SQLGETSTMTOPTION},
    {"SQLGetTypeInfo", SQL_API_SQLGETTYPEINFO},
    {"SQLMoreResults", SQL_API_SQLMORERESULTS},
    {"SQLNativeSql", SQL_API_SQLNATIVESQL},
    {"SQLNumParams", SQL_API_SQLNUMPARAMS},
    {"SQLNumResultCols", SQL_API_SQLNUMRESULTCOLS},
    {"SQLParamData", SQL_API_SQLPARAMDATA},
    {"SQLParamOptions", SQL_API_SQLPARAMOPTIONS},
    {"SQLPrepare", SQL_API_SQLPREPARE},
    {"SQLPrimaryKeys", SQL_API_SQLPRIMARYKEYS},
    {"SQLProcedureColumns", SQL_API_SQLPROCEDURECOLUMNS},
    {"SQLProcedures", SQL_API_SQLPROCEDURES},
    {"SQLPutData", SQL_API_SQLPUTDATA},
    {"SQLRowCount", SQL_API_SQLROWCOUNT},
    {"SQLSetConnectAttr", SQL_API_SQLSETCONNECTATTR},
    {"SQLSetConnectOption", SQL_API_SQLSETCONNECTOPTION},
    {"SQLSetCursorName", SQL_API_SQLSETCURSORNAME},
    {"SQLSetDescField", SQL_API_SQLSETDESCFIELD},
    {"SQLSetDescRec", SQL_API_SQLSETDESCREC},
    {"SQLSetEnvAttr", SQL_API_SQLSETENVATTR},
    {"SQLSetParam", SQL_API_SQLSETPARAM},
    {"SQLSetPos", SQL_API_SQLSETPOS},
    {"SQLSetScrollOptions", SQL_API_SQLSETSCROLLOPTIONS},
    {"SQLSetStmtAttr", SQL_API_SQLSETSTMTATTR},
    {"SQLSetStmtOption", SQL_API_SQLSETSTMTOPTION},
    {"SQLSpecialColumns", SQL_API_SQLSPECIALCOLUMNS},
    {"SQLStatistics", SQL_API_SQLSTATISTICS},
    {"SQLTablePrivileges", SQL_API_SQLTABLEPRIVILEGES},
    {"SQLTables", SQL_API_SQLTABLES},
    {"SQLTransact", SQL_API_SQLTRANSACT},
};

// The ODBC functions of the export list, wide forms under their narrow names.
std::set<std::string> exportedFunctions() {
  // The file named by KARVOD_EXPORT_LIST, read one name per line.
  std::ifstream list(KARVOD_EXPORT_LIST);
  std::set<std::string> names;
  for (std::string line; std::getline(list, line);) {
    // rfind with position 0 tests for a prefix, so only lines that begin with "SQL" are kept.
    if (line.rfind("SQL", 0) == 0) names.insert(line);
  }
  for (auto name = names.begin(); name != names.end();) {
    // SQLColumnsW goes because SQLColumns is also listed. A name ending in W with no narrow
    // partner stays.
    const bool wide = name->back() == 'W' && names.count(name->substr(0, name->size() - 1)) != 0;
    // erase returns the next element, so the loop never uses an erased iterator.
    name = wide ? names.erase(name) : std::next(name);
  }
  return names;
}

bool exported(const std::set<std::string>& exports, const OdbcFunction& function) {
  return exports.count(function.name) != 0;
}

// Functions a Driver Manager answers for itself, whatever the driver exports: the lists of data
// sources and drivers, the older calls it maps onto exported ones, and those it does not number
// (unixODBC 2.3 refuses to be asked about SQLCancelHandle).
const std::set<std::string> managerFunctions = {
    "SQLDataSources", "SQLDrivers",          "SQLAllocHandleStd", "SQLBindParam",
    "SQLSetParam",    "SQLSetScrollOptions", "SQLCancelHandle"};

TEST_F(CatalogThroughManager, ExportListHoldsOnlyNumberedFunctions) {
  const std::set<std::string> exports = exportedFunctions();
  // A missing or unreadable list gives an empty set, so at least 61 names are required before
  // anything is compared.
  ASSERT_GT(exports.size(), 60u) << KARVOD_EXPORT_LIST;
  // Every exported name must be a function that ODBC numbers.
  for (const std::string& name : exports) {
    EXPECT_TRUE(std::any_of(std::begin(odbcFunctions), std::end(odbcFunctions),
                            [&name](const OdbcFunction& f) { return name == f.name; }))
        << name;
  }
}

// The bitmap of SQL_API_ODBC3_ALL_FUNCTIONS, the ODBC 2 array of SQL_API_ALL_FUNCTIONS (ids
// below 100) and each single answer, through `getFunctions`; `expected` says TRUE or FALSE per
// function, or -1 where the answer is not the driver's.
template <typename GetFunctions, typename Expected>
void checkFunctions(GetFunctions getFunctions, Expected expected) {
  // The ODBC 3 answer is a bitmap read with SQL_FUNC_EXISTS. The ODBC 2 answer is one entry per id
  // below 100.
  SQLUSMALLINT bitmap[SQL_API_ODBC3_ALL_FUNCTIONS_SIZE] = {};
  ASSERT_EQ(getFunctions(SQL_API_ODBC3_ALL_FUNCTIONS, bitmap), SQL_SUCCESS);
  SQLUSMALLINT odbc2[100] = {};
  ASSERT_EQ(getFunctions(SQL_API_ALL_FUNCTIONS, odbc2), SQL_SUCCESS);
  for (const OdbcFunction& function : odbcFunctions) {
    SCOPED_TRACE(function.name);
    const int want = expected(function);
    // -1 skips the function: its answer is not the driver's to give.
    if (want < 0) continue;
    EXPECT_EQ(SQL_FUNC_EXISTS(bitmap, function.id), want);
    // Only ids below 100 have a slot in the ODBC 2 array.
    if (function.id < 100) {
      EXPECT_EQ(odbc2[function.id], want);
    }
    // Starts at 7, so a value that was never written passes neither as SQL_TRUE nor as SQL_FALSE.
    SQLUSMALLINT single = 7;
    ASSERT_EQ(getFunctions(function.id, &single), SQL_SUCCESS);
    EXPECT_EQ(single, want);
  }
}

// Every exported function is offered but the three the server cannot answer.
TEST_F(CatalogThroughManager, FunctionsThroughTheManagerAreTheOfferedExports) {
  const std::set<std::string> exports = exportedFunctions();
  ASSERT_GT(exports.size(), 60u);
  Application karvell(SQL_OV_ODBC3_80, ours());
  ASSERT_TRUE(karvell.connected());
  checkFunctions(
      [&karvell](SQLUSMALLINT id, SQLUSMALLINT* supported) {
        return SQLGetFunctions(karvell.dbc(), id, supported);
      },
      [&exports](const OdbcFunction& function) {
        // Checked first: these are false even when exported. Exported functions are true, those
        // the manager answers for itself are skipped, and everything else is false.
        if (notOffered.count(function.name) != 0) return SQL_FALSE;
        if (exported(exports, function)) return SQL_TRUE;
        return managerFunctions.count(function.name) != 0 ? -1 : SQL_FALSE;
      });
}

// The driver's own SQLGetFunctions, called on its own connection without a Driver Manager.
TEST_F(CatalogThroughManager, FunctionsFromTheDriversOwnEntryPointAreTheOfferedExports) {
  const std::set<std::string> exports = exportedFunctions();
  ASSERT_GT(exports.size(), 60u);
  integrationtest::DriverEntryPoints driver(port());
  ASSERT_TRUE(driver.connected());
  // Looked up by name and typed like SQLGetFunctions. Null means the entry point was not found.
  const auto getFunctions = driver.entry(&SQLGetFunctions, "SQLGetFunctions");
  ASSERT_NE(getFunctions, nullptr);
  SQLHDBC dbc = driver.dbc();
  checkFunctions(
      [&](SQLUSMALLINT id, SQLUSMALLINT* supported) { return getFunctions(dbc, id, supported); },
      [&exports](const OdbcFunction& function) {
        // With no Driver Manager answering, no function is skipped: each must be exported and
        // offered to be true.
        return exported(exports, function) && notOffered.count(function.name) == 0 ? SQL_TRUE
                                                                                   : SQL_FALSE;
      });
}

}  // namespace
