// The catalog argument of the catalog functions beside a second database, and the order of
// SQLTables, through the unixODBC Driver Manager: the server answers its catalog queries only
// for the database in use, so a catalog naming another one has no rows, never the rows of the
// database in use under the other's name.
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/integration/CatalogManagerFixture.h"

namespace catalogtest {
namespace {

SQLPOINTER flag(SQLULEN value) { return reinterpret_cast<SQLPOINTER>(value); }

// The catalog functions that take a catalog, each on table t with the catalog given.
enum class Function { tables, columns, primaryKeys, specialColumns, statistics, tablePrivileges };

const char* const functionNames[] = {"SQLTables",         "SQLColumns",    "SQLPrimaryKeys",
                                     "SQLSpecialColumns", "SQLStatistics", "SQLTablePrivileges"};

SQLRETURN call(Function function, SQLHSTMT stmt, const std::optional<std::string>& catalog) {
  SQLCHAR* name = catalog ? text(catalog->c_str()) : nullptr;
  const SQLSMALLINT length = catalog ? SQL_NTS : 0;
  // No schema: with SQL_ATTR_METADATA_ID on, an identifier cannot be missing.
  SQLCHAR* schema = text("");
  switch (function) {
    case Function::tables:
      return SQLTables(stmt, name, length, schema, SQL_NTS, text("t"), SQL_NTS, nullptr, 0);
    case Function::columns:
      return SQLColumns(stmt, name, length, schema, SQL_NTS, text("t"), SQL_NTS, text(""), SQL_NTS);
    case Function::primaryKeys:
      return SQLPrimaryKeys(stmt, name, length, schema, SQL_NTS, text("t"), SQL_NTS);
    case Function::specialColumns:
      return SQLSpecialColumns(stmt, SQL_BEST_ROWID, name, length, schema, SQL_NTS, text("t"),
                               SQL_NTS, SQL_SCOPE_SESSION, SQL_NULLABLE);
    case Function::statistics:
      return SQLStatistics(stmt, name, length, schema, SQL_NTS, text("t"), SQL_NTS, SQL_INDEX_ALL,
                           SQL_QUICK);
    case Function::tablePrivileges:
      return SQLTablePrivileges(stmt, name, length, schema, SQL_NTS, text("t"), SQL_NTS);
  }
  return SQL_ERROR;
}

class CatalogDatabases : public CatalogThroughManager {
 protected:
  void SetUp() override {
    CatalogThroughManager::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    Application karvell(SQL_OV_ODBC3, ours());
    karvell.run("create index t_name on t (name)");
    {
      // A second database beside the default one, with a table t of its own.
      std::ofstream second(server().dataFile("second.db"));
    }
    Application second(SQL_OV_ODBC3, ours() + ";Database=second");
    ASSERT_TRUE(second.connected());
    second.run("create table t (other integer)");
  }

  // The rows each function answers for table t under the catalog, in the order of Function.
  static std::vector<std::size_t> rowCounts(const Application& app,
                                            const std::optional<std::string>& catalog,
                                            SQLULEN metadataId) {
    std::vector<std::size_t> counts;
    for (int f = 0; f < static_cast<int>(std::size(functionNames)); ++f) {
      SCOPED_TRACE(functionNames[f]);
      SQLHSTMT stmt = app.closed();
      EXPECT_EQ(SQLSetStmtAttr(stmt, SQL_ATTR_METADATA_ID, flag(metadataId), 0), SQL_SUCCESS);
      EXPECT_EQ(call(static_cast<Function>(f), stmt, catalog), SQL_SUCCESS)
          << app.stmtDiagnostic();
      counts.push_back(fetchAll(stmt).size());
      SQLSetStmtAttr(stmt, SQL_ATTR_METADATA_ID, flag(SQL_FALSE), 0);
    }
    return counts;
  }
};

// Table t of the default database: one table row, eight columns, its key, the rowid, its index
// and four privileges.
const std::vector<std::size_t> defaultRows = {1, 8, 1, 1, 1, 4};
const std::vector<std::size_t> noRows = {0, 0, 0, 0, 0, 0};

TEST_F(CatalogDatabases, ACatalogNamingAnotherDatabaseAnswersNoRows) {
  // SQLTables under ODBC 3 takes the catalog as a pattern, which ignores case as the server's
  // LIKE does; every other function takes it as a name.
  const std::vector<std::size_t> onlyTables = {1, 0, 0, 0, 0, 0};
  const struct {
    SQLINTEGER version;
    std::optional<std::string> catalog;
    SQLULEN metadataId;
    const std::vector<std::size_t>& rows;
  } cases[] = {
      {SQL_OV_ODBC3, std::nullopt, SQL_FALSE, defaultRows},
      {SQL_OV_ODBC3, "", SQL_FALSE, defaultRows},
      {SQL_OV_ODBC3, "default", SQL_FALSE, defaultRows},
      {SQL_OV_ODBC3, "second", SQL_FALSE, noRows},
      {SQL_OV_ODBC3, "missing", SQL_FALSE, noRows},
      {SQL_OV_ODBC3, "DEFAULT", SQL_FALSE, onlyTables},
      // An identifier: unquoted its case does not count, quoted it does.
      {SQL_OV_ODBC3, "DEFAULT", SQL_TRUE, defaultRows},
      {SQL_OV_ODBC3, "\"default\"", SQL_TRUE, defaultRows},
      {SQL_OV_ODBC3, "\"DEFAULT\"", SQL_TRUE, noRows},
      {SQL_OV_ODBC3, "second", SQL_TRUE, noRows},
      // Under ODBC 2 no catalog is a pattern: the name's case counts.
      {SQL_OV_ODBC2, "default", SQL_FALSE, defaultRows},
      {SQL_OV_ODBC2, "DEFAULT", SQL_FALSE, noRows},
      {SQL_OV_ODBC2, "second", SQL_FALSE, noRows},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("version " + std::to_string(c.version) + " catalog " +
                 (c.catalog ? "'" + *c.catalog + "'" : "null") + " metadata id " +
                 std::to_string(c.metadataId));
    Application karvell(c.version, ours());
    ASSERT_TRUE(karvell.connected());
    EXPECT_EQ(rowCounts(karvell, c.catalog, c.metadataId), c.rows);
  }
}

// SQLTables takes its catalog as a pattern under ODBC 3 (the other functions never do): one
// that matches the database in use lists its tables; "%" alone lists the databases.
TEST_F(CatalogDatabases, ATablesCatalogPatternMatchesTheDatabaseInUse) {
  const struct {
    SQLINTEGER version;
    const char* catalog;
    std::size_t tables;
  } cases[] = {
      {SQL_OV_ODBC3, "%", 1},      {SQL_OV_ODBC3, "def%", 1},    {SQL_OV_ODBC3, "sec%", 0},
      {SQL_OV_ODBC3_80, "d_fault", 1}, {SQL_OV_ODBC2, "def%", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.catalog) + " under " + std::to_string(c.version));
    Application karvell(c.version, ours());
    ASSERT_TRUE(karvell.connected());
    ASSERT_EQ(SQLTables(karvell.closed(), text(c.catalog), SQL_NTS, nullptr, 0, text("t"), SQL_NTS,
                        nullptr, 0),
              SQL_SUCCESS);
    EXPECT_EQ(fetchAll(karvell.stmt()).size(), c.tables);
    // Another function takes the same text as a name, which no database has.
    ASSERT_EQ(SQLColumns(karvell.closed(), text(c.catalog), SQL_NTS, nullptr, 0, text("t"),
                         SQL_NTS, nullptr, 0),
              SQL_SUCCESS);
    EXPECT_TRUE(fetchAll(karvell.stmt()).empty());
  }
  Application karvell(SQL_OV_ODBC3, ours());
  ASSERT_EQ(SQLTables(karvell.closed(), text("%"), SQL_NTS, text(""), SQL_NTS, text(""), SQL_NTS,
                      text(""), SQL_NTS),
            SQL_SUCCESS);
  EXPECT_EQ(fetchAll(karvell.stmt()), (Rows{{"default", "NULL", "NULL", "", "NULL"},
                                            {"second", "NULL", "NULL", "", "NULL"}}));
}

// On a connection to the second database its own t answers under its name, and the default
// database's name answers nothing: named when connecting, or switched to in the application's
// own text.
TEST_F(CatalogDatabases, TheDatabaseInUseAnswersItsOwnRows) {
  Application named(SQL_OV_ODBC3, ours() + ";Database=second");
  Application switched(SQL_OV_ODBC3, ours());
  ASSERT_TRUE(named.connected() && switched.connected());
  switched.run("USE DATABASE 'second';");
  for (const Application* app : {&named, &switched}) {
    for (const char* catalog : {"second", "default"}) {
      SCOPED_TRACE(std::string(app == &named ? "named, " : "switched, ") + catalog);
      ASSERT_EQ(SQLColumns(app->closed(), text(catalog), SQL_NTS, nullptr, 0, text("t"), SQL_NTS,
                           nullptr, 0),
                SQL_SUCCESS);
      const Rows rows = fetchAll(app->stmt());
      if (std::string(catalog) == "default") {
        EXPECT_TRUE(rows.empty());
        continue;
      }
      ASSERT_EQ(rows.size(), 1u);
      EXPECT_EQ(rows[0][3], "other");
    }
  }
}

// Every kind of row in ODBC's order: by TABLE_TYPE, then TABLE_NAME (catalog and schema are
// NULL), the server's catalog table, which the driver adds, among the system tables.
class TablesOrder : public CatalogThroughManager {};

// The same with the server keeping results and handing them out three rows at a time.
class ServerCursorTablesOrder : public CatalogThroughManager {
 protected:
  std::vector<std::string> serverArgs() const override {
    return {"--server-cursors", "--chunk-rows", "3"};
  }
};

void checkTablesOrder(const std::string& connectionString) {
  Application karvell(SQL_OV_ODBC3, connectionString);
  ASSERT_TRUE(karvell.connected());
  for (const char* sql :
       {"create table zebra (id integer)", "create view b_view as select id from t",
        "create table Apple (id integer primary key autoincrement)",
        "create view a_view as select id from zebra", "create table mango (id integer)"}) {
    karvell.run(sql);
  }
  const Rows tablesAndViews = {{"NULL", "NULL", "Apple", "TABLE", "NULL"},
                               {"NULL", "NULL", "mango", "TABLE", "NULL"},
                               {"NULL", "NULL", "t", "TABLE", "NULL"},
                               {"NULL", "NULL", "zebra", "TABLE", "NULL"},
                               {"NULL", "NULL", "a_view", "VIEW", "NULL"},
                               {"NULL", "NULL", "b_view", "VIEW", "NULL"}};
  Rows everything = {{"NULL", "NULL", "sqlite_master", "SYSTEM TABLE", "NULL"},
                     {"NULL", "NULL", "sqlite_sequence", "SYSTEM TABLE", "NULL"}};
  everything.insert(everything.end(), tablesAndViews.begin(), tablesAndViews.end());
  const struct {
    const char* types;
    Rows rows;
  } cases[] = {
      {"", everything},
      {"'VIEW','TABLE'", tablesAndViews},
      {"%",
       {{"NULL", "NULL", "NULL", "SYSTEM TABLE", "NULL"},
        {"NULL", "NULL", "NULL", "TABLE", "NULL"},
        {"NULL", "NULL", "NULL", "VIEW", "NULL"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.types);
    const std::string table = std::string(c.types) == "%" ? "" : "%";
    ASSERT_EQ(SQLTables(karvell.closed(), text(""), SQL_NTS, text(""), SQL_NTS,
                        text(table.c_str()), SQL_NTS, text(c.types), SQL_NTS),
              SQL_SUCCESS)
        << karvell.stmtDiagnostic();
    EXPECT_EQ(fetchAll(karvell.stmt()), c.rows);
  }
}

TEST_F(TablesOrder, RowsComeByTypeThenName) { checkTablesOrder(ours()); }

TEST_F(ServerCursorTablesOrder, RowsComeByTypeThenName) { checkTablesOrder(ours()); }

}  // namespace
}  // namespace catalogtest
