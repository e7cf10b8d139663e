// The catalog functions against the development server: the rows of a fixture database, the
// texts the server receives, and names that would break out of their quotes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "backend/KarvellConnection.h"
#include "backend/KarvellStatement.h"
#include "tests/backend/BackendServerTest.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// 300 bytes is past 255, so the note column's default tests that COLUMN_DEF comes back whole. With
// its two quotes the value is 302 bytes, which fits the 1024-byte buffer in rows.
const std::string longDefault(300, 'd');

// Each test starts from SetUp's fixture: one connected connection and tables picked for the
// catalog cases. They are a rowid alias key, a two-column key listed out of column order, a key
// beside a unique constraint, a keyless table, a view, and two names that hold a quote character.
class CatalogQueryTest : public backendtest::BackendServerTest {
 protected:
  void SetUp() override {
    BackendServerTest::SetUp();
    KarvellConnection& connection = newConnection();
    ASSERT_EQ(connectAsKarvell(connection), SQL_SUCCESS);
    connection_ = &connection;
    for (const std::string& sql : {
             "CREATE TABLE people(id INTEGER PRIMARY KEY, name TEXT NOT NULL, born DATE, "
             "note VARCHAR(20) DEFAULT '" +
                 longDefault + "')",
             std::string("CREATE INDEX people_name ON people(name)"),
             std::string("CREATE UNIQUE INDEX people_born ON people(born, name)"),
             std::string("CREATE TABLE t(x, y, z, PRIMARY KEY(z, x))"),
             std::string("CREATE TABLE t2(a text primary key, b int, unique(b))"),
             std::string("CREATE TABLE plain(v)"),
             std::string("CREATE VIEW adults AS SELECT * FROM people"),
             std::string("CREATE TABLE \"O'Brien\"(q)"),
             std::string("CREATE TABLE \"a\"\"b\"(r)"),
         }) {
      // An ASSERT inside SetUp stops the set-up at the first statement that fails and prints that
      // statement with the failure.
      ASSERT_TRUE(SQL_SUCCEEDED(execute(sql))) << sql;
    }
  }

  SQLRETURN execute(const std::string& sql) {
    // Each call makes a statement for this one text, and the unique_ptr deletes it once execDirect
    // has returned.
    const std::unique_ptr<Statement> statement(connection_->createStatement());
    return statement->execDirect(sql.c_str(), SQL_NTS);
  }

  std::unique_ptr<Statement> statement() {
    return std::unique_ptr<Statement>(connection_->createStatement());
  }

  // Every row of the statement's result, each value as text ("NULL" for NULL).
  static Rows rows(Statement& statement) {
    // fetch is called until it returns anything but SQL_SUCCESS, so SQL_NO_DATA and an error both
    // end the rows. Every value is read as SQL_C_CHAR into a 1024-byte buffer, which must hold the
    // value and its terminator.
    SQLSMALLINT columns = 0;
    statement.numResultCols(&columns);
    Rows all;
    while (statement.fetch() == SQL_SUCCESS) {
      std::vector<std::string>& row = all.emplace_back();
      for (SQLUSMALLINT column = 1; column <= columns; ++column) {
        char value[1024] = {};
        SQLLEN length = 0;
        EXPECT_EQ(statement.getData(column, SQL_C_CHAR, value, sizeof value, &length), SQL_SUCCESS);
        // SQL_NULL_DATA in the length marks NULL; otherwise the buffer is copied up to its first
        // NUL.
        row.push_back(length == SQL_NULL_DATA ? "NULL" : value);
      }
    }
    return all;
  }

  // Column `column` (1-based) of every row.
  static std::vector<std::string> column(const Rows& rows, std::size_t column) {
    std::vector<std::string> values;
    // Indexes are 1-based as in ODBC result sets, so column(rows, 3) is TABLE_NAME of SQLTables
    // and column(rows, 4) is COLUMN_NAME of SQLColumns. A row[i] in the tests is 0-based instead.
    for (const auto& row : rows) values.push_back(row[column - 1]);
    return values;
  }

  Rows tables(const char* catalog, const char* schema, const char* table, const char* types) {
    const std::unique_ptr<Statement> s = statement();
    // Catalog, schema and type go to the driver as given, with SQL_NTS. This is how the empty
    // strings and the "%" enumeration forms in TablesListsCatalogsSchemasAndTypes reach it.
    EXPECT_EQ(s->tables(catalog, SQL_NTS, schema, SQL_NTS, table, SQL_NTS, types, SQL_NTS),
              SQL_SUCCESS);
    return rows(*s);
  }

  Rows primaryKeys(const std::string& table) {
    const std::unique_ptr<Statement> s = statement();
    EXPECT_EQ(s->primaryKeys(nullptr, 0, nullptr, 0, table.c_str(), SQL_NTS), SQL_SUCCESS);
    return rows(*s);
  }

  Rows statistics(const std::string& table, SQLUSMALLINT unique) {
    const std::unique_ptr<Statement> s = statement();
    // The accuracy is always SQL_QUICK; the unique argument chooses between SQL_INDEX_UNIQUE and
    // SQL_INDEX_ALL.
    EXPECT_EQ(s->statistics(nullptr, 0, nullptr, 0, table.c_str(), SQL_NTS, unique, SQL_QUICK),
              SQL_SUCCESS);
    return rows(*s);
  }

  Rows columns(const std::string& table, const char* pattern = nullptr) {
    const std::unique_ptr<Statement> s = statement();
    // A null column pattern asks for every column of the table.
    EXPECT_EQ(s->columns(nullptr, 0, nullptr, 0, table.c_str(), SQL_NTS, pattern, SQL_NTS),
              SQL_SUCCESS);
    return rows(*s);
  }

  Rows specialColumns(const std::string& table) {
    const std::unique_ptr<Statement> s = statement();
    // The call always asks for SQL_BEST_ROWID at session scope with nullable columns allowed; only
    // the table name varies.
    EXPECT_EQ(s->specialColumns(SQL_BEST_ROWID, nullptr, 0, nullptr, 0, table.c_str(), SQL_NTS,
                                SQL_SCOPE_SESSION, SQL_NULLABLE),
              SQL_SUCCESS);
    return rows(*s);
  }

  // SetUp sets this to the connection that newConnection returned. execute and statement both use
  // it, so every helper works on that one connection.
  KarvellConnection* connection_ = nullptr;
};

// An empty pattern matches every table. Within TABLE, byte order puts "O'Brien" ('O' is 0x4F) and
// the quoted "a\"b" before the lowercase names, because uppercase letters and the quote sort below
// 'a'.
TEST_F(CatalogQueryTest, TablesByPatternAndType) {
  // In ODBC's order: by type (SYSTEM TABLE, TABLE, VIEW), then name.
  EXPECT_EQ(column(tables("", "", "", ""), 3),
            (std::vector<std::string>{"sqlite_master", "O'Brien", "a\"b", "people", "plain", "t",
                                      "t2", "adults"}));
  // A single table's row has no catalog, no schema and no remarks, each given as NULL.
  EXPECT_EQ(tables("", "", "people", ""), (Rows{{"NULL", "NULL", "people", "TABLE", "NULL"}}));
  // Quoted types in a comma list are accepted. "p%" with TABLE and VIEW gives people and plain,
  // since no view name starts with p.
  EXPECT_EQ(column(tables("", "", "p%", "'TABLE','VIEW'"), 3),
            (std::vector<std::string>{"people", "plain"}));
  EXPECT_EQ(column(tables("", "", "", "VIEW"), 3), (std::vector<std::string>{"adults"}));
  // The type filter may be quoted, but TABLE_TYPE comes back bare.
  EXPECT_EQ(column(tables("", "", "", "'VIEW'"), 4), (std::vector<std::string>{"VIEW"}));
  // An underscore matches exactly one character and case is ignored, so "T_" takes t2 but not the
  // one-letter t.
  EXPECT_EQ(column(tables("", "", "T_", ""), 3), (std::vector<std::string>{"t2"}));
  // The server's catalog table only where the pattern takes it.
  EXPECT_EQ(tables("", "", "", "SYSTEM TABLE"),
            (Rows{{"NULL", "NULL", "sqlite_master", "SYSTEM TABLE", "NULL"}}));
  EXPECT_EQ(column(tables("", "", "SQLITE%", ""), 3), (std::vector<std::string>{"sqlite_master"}));
  // An unknown name gives an empty result, not an error.
  EXPECT_TRUE(tables("", "", "customers", "").empty());
  EXPECT_TRUE(tables("", "", "people_", "SYSTEM TABLE").empty());
}

TEST_F(CatalogQueryTest, TablesListsCatalogsSchemasAndTypes) {
  // These are ODBC's enumeration forms. A catalog of "%" with all else empty lists catalogs (one,
  // "default"). A schema of "%" lists schemas (none here). A type of "%" lists the table types in
  // column 4.
  EXPECT_EQ(column(tables("%", "", "", ""), 1), (std::vector<std::string>{"default"}));
  EXPECT_TRUE(tables("", "%", "", "").empty());
  EXPECT_EQ(column(tables("", "", "", "%"), 4),
            (std::vector<std::string>{"SYSTEM TABLE", "TABLE", "VIEW"}));
}

TEST_F(CatalogQueryTest, ColumnsDescribeEachColumnWhole) {
  // Rows come in column order. Column 17 is ORDINAL_POSITION, 11 is NULLABLE and 18 is
  // IS_NULLABLE, so only name, declared NOT NULL, reads 0 and NO.
  const Rows people = columns("people");
  ASSERT_EQ(people.size(), 4u);
  EXPECT_EQ(column(people, 4), (std::vector<std::string>{"id", "name", "born", "note"}));
  EXPECT_EQ(column(people, 17), (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(column(people, 11), (std::vector<std::string>{"1", "0", "1", "1"}));
  EXPECT_EQ(column(people, 18), (std::vector<std::string>{"YES", "NO", "YES", "YES"}));
  // A default longer than 255 bytes comes whole, in its quotes as the server keeps it.
  EXPECT_EQ(people[3][12], "'" + longDefault + "'");
  // people[2] is born. Index 4 is DATA_TYPE, 13 is SQL_DATA_TYPE and 14 is SQL_DATETIME_SUB, which
  // is 1 (SQL_CODE_DATE) for a date.
  EXPECT_EQ(people[2][4], std::to_string(SQL_TYPE_DATE));
  EXPECT_EQ(people[2][13], std::to_string(SQL_DATETIME));
  EXPECT_EQ(people[2][14], "1");
  // The column pattern is a whole name, case ignored.
  EXPECT_EQ(column(columns("people", "NAME"), 4), (std::vector<std::string>{"name"}));
  // Without a wildcard, "NA" is not a prefix match, so nothing comes back.
  EXPECT_TRUE(columns("people", "NA").empty());
}

// An ODBC 3.8 application gets what one of ODBC 3 gets.
TEST_F(CatalogQueryTest, ColumnsUnderOdbc38HaveTheOdbc3Columns) {
  // The version is set on the environment before the statement is made.
  ASSERT_EQ(environment().setOdbcVersion(380), SQL_SUCCESS);
  const std::unique_ptr<Statement> s = statement();
  ASSERT_EQ(s->columns(nullptr, 0, nullptr, 0, "people", SQL_NTS, "born", SQL_NTS), SQL_SUCCESS);
  SQLSMALLINT count = 0;
  s->numResultCols(&count);
  // 18 is the width of the ODBC 3 SQLColumns result, and the date subcodes below read as they do
  // under ODBC 3.
  EXPECT_EQ(count, 18);
  const Rows born = rows(*s);
  ASSERT_EQ(born.size(), 1u);
  EXPECT_EQ(born[0][4], std::to_string(SQL_TYPE_DATE));
  EXPECT_EQ(born[0][13], std::to_string(SQL_DATETIME));
  EXPECT_EQ(born[0][14], "1");
}

// The result columns are TABLE_CAT, TABLE_SCHEM, TABLE_NAME, COLUMN_NAME, KEY_SEQ and PK_NAME.
// PK_NAME carries the key's index name, or NULL where the key has no index.
TEST_F(CatalogQueryTest, PrimaryKeysInKeyOrder) {
  // The rowid alias has no index of its own.
  EXPECT_EQ(primaryKeys("people"), (Rows{{"NULL", "NULL", "people", "id", "1", "NULL"}}));
  // Positions in the key, not in the table.
  EXPECT_EQ(primaryKeys("t"), (Rows{{"NULL", "NULL", "t", "z", "1", "sqlite_autoindex_t_1"},
                                    {"NULL", "NULL", "t", "x", "2", "sqlite_autoindex_t_1"}}));
  // The key's index, not the unique constraint's listed before it.
  const Rows t2 = primaryKeys("t2");
  // t2 also has unique(b), yet only its key column a may appear.
  ASSERT_EQ(t2.size(), 1u);
  EXPECT_EQ(t2[0][3], "a");
  EXPECT_TRUE(primaryKeys("plain").empty());
  // A keyless table and an unknown table both give empty results rather than errors.
  EXPECT_TRUE(primaryKeys("missing").empty());
}

TEST_F(CatalogQueryTest, StatisticsOfUniqueAndAllIndexes) {
  // Index rows have NON_UNIQUE in column 4 and TYPE 3 (SQL_INDEX_OTHER) in column 7. people_born's
  // columns come in index order, born then name, at ORDINAL_POSITION 1 and 2.
  const Rows unique = statistics("people", SQL_INDEX_UNIQUE);
  EXPECT_EQ(unique, (Rows{{"NULL", "NULL", "people", "0", "people_born", "people_born", "3", "1",
                           "born", "NULL", "NULL", "NULL", "NULL"},
                          {"NULL", "NULL", "people", "0", "people_born", "people_born", "3", "2",
                           "name", "NULL", "NULL", "NULL", "NULL"}}));
  const Rows all = statistics("people", SQL_INDEX_ALL);
  // With SQL_INDEX_ALL, the non-unique people_name joins the two people_born rows, 2 + 1 = 3. The
  // rowid alias has no index, so it adds no row.
  EXPECT_EQ(all.size(), 3u);
  EXPECT_NE(std::find(all.begin(), all.end(),
                      std::vector<std::string>{"NULL", "NULL", "people", "1", "people_name",
                                               "people_name", "3", "1", "name", "NULL", "NULL",
                                               "NULL", "NULL"}),
            all.end());
}

TEST_F(CatalogQueryTest, SpecialColumnsOnlyForTablesThatAreThere) {
  // The row reads as follows: SCOPE 2 (SQL_SCOPE_SESSION), the ROWID column of DATA_TYPE -5
  // (SQL_BIGINT), size 19, 8 bytes, 0 digits, and PSEUDO_COLUMN 2 (SQL_PC_PSEUDO).
  EXPECT_EQ(specialColumns("people"), (Rows{{"2", "ROWID", "-5", "BIGINT", "19", "8", "0", "2"}}));
  EXPECT_TRUE(specialColumns("missing").empty());
  // The name is a name, not a pattern; the server ignores its ASCII case.
  for (const char* pattern : {"p%", "_", "%", "people_"})
    EXPECT_TRUE(specialColumns(pattern).empty()) << pattern;
  EXPECT_EQ(specialColumns("PEOPLE").size(), 1u);
  // A view's rows have no rowid to address them by.
  EXPECT_TRUE(specialColumns("adults").empty());
}

// An application whose SQL_C_CHAR text is in a code page (the rule on Windows) still finds a
// table named outside ASCII: the name is compared as the server's bytes.
TEST_F(CatalogQueryTest, SpecialColumnsOfATableNamedOutsideAsciiUnderACodePage) {
  // This is a second connection with a code-page encoding. The table itself is created through the
  // fixture's connection by execute.
  KarvellConnection& latin1 = newConnection();
  ASSERT_EQ(connectAsKarvell(latin1, "MultiByteEncoding=LATIN-1"), SQL_SUCCESS);
  ASSERT_TRUE(SQL_SUCCEEDED(execute("CREATE TABLE \"caf\xC3\xA9\"(x)")));
  const std::unique_ptr<Statement> s(latin1.createStatement());
  // The name is passed as the same bytes that created the table.
  ASSERT_EQ(s->specialColumns(SQL_BEST_ROWID, nullptr, 0, nullptr, 0, "caf\xC3\xA9", SQL_NTS,
                              SQL_SCOPE_SESSION, SQL_NULLABLE),
            SQL_SUCCESS);
  EXPECT_EQ(rows(*s), (Rows{{"2", "ROWID", "-5", "BIGINT", "19", "8", "0", "2"}}));
}

// Names and patterns stay inside their quotes: nothing runs but the catalog query, and the
// quote character is doubled in the text the server receives.
TEST_F(CatalogQueryTest, NamesNeverLeaveTheirQuotes) {
  // This name tries to close its quote and run a second statement. If that statement ran, t would
  // be missing from the table lists checked below.
  const std::string drop = "x\"); DROP TABLE t; --";
  for (const std::string& name : {drop, std::string("O'Brien"), std::string("a\"b")}) {
    SCOPED_TRACE(name);
    // Return codes are not checked here. The checks are the later lists that still hold t and the
    // texts found in the log.
    columns(name);
    primaryKeys(name);
    statistics(name, SQL_INDEX_ALL);
    specialColumns(name);
    tables("", "", name.c_str(), "");
  }
  EXPECT_EQ(column(columns("O'Brien"), 4), (std::vector<std::string>{"q"}));
  EXPECT_EQ(column(columns("a\"b"), 4), (std::vector<std::string>{"r"}));
  EXPECT_EQ(column(tables("", "", "o'b%", ""), 3), (std::vector<std::string>{"O'Brien"}));
  EXPECT_TRUE(tables("", "", "' OR 1=1 --", "").empty());
  EXPECT_EQ(column(tables("", "", "a\"b", ""), 3), (std::vector<std::string>{"a\"b"}));
  EXPECT_EQ(column(tables("", "", "_", ""), 3), (std::vector<std::string>{"t"}));
  // t is still listed, so the DROP inside the name never ran.
  EXPECT_EQ(column(tables("", "", "", "TABLE"), 3),
            (std::vector<std::string>{"O'Brien", "a\"b", "people", "plain", "t", "t2"}));

  const std::vector<std::string> log = sqlLog();
  // Each entry is the request's command number and its text.
  const auto sent = [&log](const std::string& text) {
    return std::any_of(log.begin(), log.end(), [&text](const std::string& entry) {
      return entry.substr(entry.find(' ') + 1) == text;
    });
  };
  // The double quote inside the name is doubled, so the whole name stays a single quoted
  // identifier.
  EXPECT_TRUE(sent("PRAGMA table_info(\"x\"\"); DROP TABLE t; --\")"));
  EXPECT_TRUE(sent("PRAGMA index_list(\"a\"\"b\")"));
  EXPECT_TRUE(sent("PRAGMA table_info(\"O'Brien\")"));
  // For the pattern "o'b%", the apostrophe is doubled inside the string literal and both sides go
  // through lower(), which is how the lowercase pattern found O'Brien.
  EXPECT_TRUE(
      sent("select tbl_name, upper(type) from sqlite_master where 1=1  and (0  or "
           "(type = 'table' and substr(lower(tbl_name), 1, 7) != 'sqlite_')  or "
           "substr(lower(tbl_name), 1, 7) = 'sqlite_'  or type = 'view' )  and "
           "lower(tbl_name) like lower('o''b%')ORDER BY tbl_name "));
}

// A server that refuses some catalog queries.
class FailingCatalogQueryTest : public CatalogQueryTest {
 protected:
  std::vector<std::string> extraServerArgs() const override {
    // Each --fail-sql pair gives a native code and a statement text that the server refuses with
    // that code. Here table_info for plain is refused with 7999, and index_list with 7015, which
    // the tests below see for people and t alike.
    return {"--fail-sql", "7999:PRAGMA table_info(\"plain\")", "--fail-sql",
            "7015:PRAGMA index_list"};
  }
};

TEST_F(FailingCatalogQueryTest, AFailingQueryFailsTheCallWithTheServersError) {
  const std::unique_ptr<Statement> s = statement();
  // SQLColumns on plain sends the refused table_info, so the call fails and carries the server's
  // code and text as its diagnostic.
  EXPECT_EQ(s->columns(nullptr, 0, nullptr, 0, "plain", SQL_NTS, nullptr, 0), SQL_ERROR);
  const backendtest::Diagnostic error = backendtest::diagnostic(*s);
  EXPECT_EQ(error.state, "HY000");
  EXPECT_EQ(error.native, 7999);
  EXPECT_EQ(backendtest::bareMessage(error.message),
            "Refused by --fail-sql 7999:PRAGMA table_info(\"plain\")");
  // Another table's table_info still works, so the refusal left the connection usable.
  EXPECT_EQ(column(columns("people"), 4), (std::vector<std::string>{"id", "name", "born", "note"}));
}

// 7015 is the server's answer for a table it does not know.
TEST_F(FailingCatalogQueryTest, AnUnknownTableLeavesStatisticsAndKeysEmpty) {
  for (const std::string table : {"people", "t"}) {
    // Statistics and primary keys are both refused here through index_list with 7015. Each call
    // still succeeds, with no rows and no diagnostic record, as it would for a missing table.
    const std::unique_ptr<Statement> s = statement();
    EXPECT_EQ(
        s->statistics(nullptr, 0, nullptr, 0, table.c_str(), SQL_NTS, SQL_INDEX_ALL, SQL_QUICK),
        SQL_SUCCESS);
    EXPECT_TRUE(rows(*s).empty());
    // An empty state means no diagnostic record was posted.
    EXPECT_EQ(backendtest::diagnostic(*s).state, "");
    EXPECT_TRUE(primaryKeys(table).empty());
  }
}

TEST_F(CatalogQueryTest, ACatalogCallNeedsAConnection) {
  // This connection is never connected, so the catalog call fails with 08S01.
  KarvellConnection& closed = newConnection();
  const std::unique_ptr<Statement> s(closed.createStatement());
  EXPECT_EQ(s->tables(nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0), SQL_ERROR);
  EXPECT_EQ(backendtest::diagnostic(*s).state, "08S01");
  // A bad name length is refused before anything is sent.
  const std::unique_ptr<Statement> open = statement();
  // Counting the log before the call shows that the -7 name length is refused with HY090 before
  // any request reaches the server.
  const std::size_t before = sqlLog().size();
  EXPECT_EQ(open->columns(nullptr, 0, nullptr, 0, "people", -7, nullptr, 0), SQL_ERROR);
  EXPECT_EQ(backendtest::diagnostic(*open).state, "HY090");
  EXPECT_EQ(sqlLog().size(), before);
}

}  // namespace
