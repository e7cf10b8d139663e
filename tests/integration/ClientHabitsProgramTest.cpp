// What client libraries do besides the common path, through the Driver Manager: ruby-odbc runs
// a prepared statement again after resetting its parameters, applications read the isolation
// level a fresh connection has and walk the records a rowset's fetch left in their order; and
// SQLError, which the Driver Manager answers itself, called on the driver.
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/integration/DriverEntryPoints.h"
#include "tests/integration/OdbcProgram.h"

namespace {

using integrationtest::DriverEntryPoints;
using integrationtest::OdbcProgram;

SQLCHAR* chars(const char* text) { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text)); }

// ruby-odbc before each execution: SQLFreeStmt(SQL_RESET_PARAMS), SQLNumParams, SQLDescribeParam
// of each marker, then the new bindings and SQLExecute.
TEST_F(OdbcProgram, APreparedStatementRunsAgainAfterItsParametersAreReset) {
  exec("create table again (id integer, v text)");
  SQLHSTMT stmt = statement();
  ASSERT_EQ(SQLPrepare(stmt, chars("insert into again values (?, ?)"), SQL_NTS), SQL_SUCCESS);
  const struct {
    SQLINTEGER id;
    const char* v;
  } runs[] = {{1, "first"}, {2, "second"}, {3, "third"}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.id);
    ASSERT_EQ(SQLFreeStmt(stmt, SQL_RESET_PARAMS), SQL_SUCCESS);
    SQLSMALLINT markers = 0;
    ASSERT_EQ(SQLNumParams(stmt, &markers), SQL_SUCCESS);
    EXPECT_EQ(markers, 2);
    for (SQLUSMALLINT marker = 1; marker <= 2; ++marker) {
      SQLSMALLINT type = 0;
      SQLULEN size = 0;
      SQLSMALLINT digits = 0;
      SQLSMALLINT nullable = 0;
      EXPECT_EQ(SQLDescribeParam(stmt, marker, &type, &size, &digits, &nullable), SQL_SUCCESS)
          << state(SQL_HANDLE_STMT, stmt);
    }
    EXPECT_EQ(SQLDescribeParam(stmt, 3, nullptr, nullptr, nullptr, nullptr), SQL_ERROR);
    EXPECT_EQ(sqlState(stmt), "07009");
    SQLINTEGER id = run.id;
    SQLLEN textLength = SQL_NTS;
    ASSERT_EQ(SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &id, 0,
                               nullptr),
              SQL_SUCCESS);
    ASSERT_EQ(SQLBindParameter(stmt, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 20, 0,
                               const_cast<char*>(run.v), 0, &textLength),
              SQL_SUCCESS);
    EXPECT_EQ(SQLExecute(stmt), SQL_SUCCESS) << state(SQL_HANDLE_STMT, stmt);
  }
  // Reset and not bound again, the markers have no values.
  ASSERT_EQ(SQLFreeStmt(stmt, SQL_RESET_PARAMS), SQL_SUCCESS);
  EXPECT_EQ(SQLExecute(stmt), SQL_ERROR);
  EXPECT_EQ(sqlState(stmt), "07002");
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  EXPECT_EQ(storedRows("select id, v from again order by id"), "1|first\n2|second\n3|third\n");
}

// One default level: the one a fresh connection has is the one SQLGetInfo names, and one it
// offers.
TEST_F(OdbcProgram, AFreshConnectionHasTheDefaultIsolationLevel) {
  SQLUINTEGER level = 0;
  SQLUINTEGER preferred = 0;
  SQLUINTEGER offered = 0;
  ASSERT_EQ(SQLGetConnectAttr(dbc, SQL_ATTR_TXN_ISOLATION, &level, 0, nullptr), SQL_SUCCESS);
  ASSERT_EQ(SQLGetInfo(dbc, SQL_DEFAULT_TXN_ISOLATION, &preferred, 0, nullptr), SQL_SUCCESS);
  ASSERT_EQ(SQLGetInfo(dbc, SQL_TXN_ISOLATION_OPTION, &offered, 0, nullptr), SQL_SUCCESS);
  EXPECT_EQ(level, preferred);
  EXPECT_EQ(level, static_cast<SQLUINTEGER>(SQL_TXN_SERIALIZABLE));
  EXPECT_NE(offered & level, 0u);
}

// SQLError names the driver on every handle, where SQLGetDiagRec names the DBMS on a connection
// and its statements. The Driver Manager reads a failed call's records with SQLGetDiagRec and
// answers SQLError from them itself, so the driver's SQLError is called here without it, as an
// application linked to the driver calls it.
TEST_F(OdbcProgram, SQLErrorNamesTheDriverOnEveryHandle) {
  DriverEntryPoints driver(port());
  ASSERT_TRUE(driver.connected());
  const auto error = driver.entry(&SQLError, "SQLError");
  const auto getDiagRec = driver.entry(&SQLGetDiagRec, "SQLGetDiagRec");
  const auto allocHandle = driver.entry(&SQLAllocHandle, "SQLAllocHandle");
  const auto setEnvAttr = driver.entry(&SQLSetEnvAttr, "SQLSetEnvAttr");
  const auto setConnectAttr = driver.entry(&SQLSetConnectAttr, "SQLSetConnectAttr");
  const auto execDirect = driver.entry(&SQLExecDirect, "SQLExecDirect");
  const auto freeHandle = driver.entry(&SQLFreeHandle, "SQLFreeHandle");
  ASSERT_FALSE(HasFailure());
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  ASSERT_EQ(allocHandle(SQL_HANDLE_STMT, driver.dbc(), &stmt), SQL_SUCCESS);
  const struct {
    const char* name;
    SQLSMALLINT type;
    SQLHANDLE handle;
    std::function<SQLRETURN()> fail;
    const char* diagRecPrefix;
  } cases[] = {
      {"environment", SQL_HANDLE_ENV, driver.env(),
       [&] { return setEnvAttr(driver.env(), 9999, nullptr, 0); }, "[Ferrow][Karvell ODBC] "},
      {"connection", SQL_HANDLE_DBC, driver.dbc(),
       [&] {
         return setConnectAttr(driver.dbc(), SQL_ATTR_TXN_ISOLATION,
                               reinterpret_cast<SQLPOINTER>(SQL_TXN_REPEATABLE_READ), 0);
       },
       "[Ferrow][Karvell] "},
      {"statement", SQL_HANDLE_STMT, stmt,
       [&] { return execDirect(stmt, chars("select nosuch"), SQL_NTS); }, "[Ferrow][Karvell] "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SQLCHAR state[6] = {};
    SQLCHAR text[256] = {};
    SQLSMALLINT length = 0;
    ASSERT_EQ(c.fail(), SQL_ERROR);
    ASSERT_EQ(getDiagRec(c.type, c.handle, 1, state, nullptr, text, sizeof text, &length),
              SQL_SUCCESS);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text)).rfind(c.diagRecPrefix, 0), 0u) << text;
    ASSERT_EQ(error(driver.env(), c.type == SQL_HANDLE_ENV ? SQL_NULL_HDBC : driver.dbc(),
                    c.type == SQL_HANDLE_STMT ? stmt : SQL_NULL_HSTMT, state, nullptr, text,
                    sizeof text, &length),
              SQL_SUCCESS);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text)).rfind("[Ferrow][Karvell ODBC] ", 0), 0u)
        << text;
  }
  freeHandle(SQL_HANDLE_STMT, stmt);
}

// A rowset's fetch leaves its records in the order of the rows, then of the columns, the
// error of a row before its warning; whether the result arrives whole or the server keeps it
// and hands it out in chunks.
class FetchRecordOrder : public OdbcProgram,
                         public ::testing::WithParamInterface<std::vector<std::string>> {
 protected:
  std::vector<std::string> serverArgs() const override { return GetParam(); }
};

TEST_P(FetchRecordOrder, RecordsFollowTheRowsThenTheColumns) {
  exec("create table cut (t text, u text, n integer)");
  exec("insert into cut values ('aaaaaa', 'AAAAAA', 1)");
  exec("insert into cut values ('bbbbbb', 'BBBBBB', 300)");
  exec("insert into cut values ('cccccc', 'CCCCCC', 3)");
  SQLHSTMT stmt = statement();
  ASSERT_EQ(SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(3), 0),
            SQL_SUCCESS);
  SQLUSMALLINT statuses[3] = {};
  ASSERT_EQ(SQLSetStmtAttr(stmt, SQL_ATTR_ROW_STATUS_PTR, statuses, 0), SQL_SUCCESS);
  run(stmt, "select t, u, n from cut order by t");
  char t[3][4] = {};
  char u[3][4] = {};
  signed char n[3] = {};
  SQLLEN tLengths[3] = {};
  SQLLEN uLengths[3] = {};
  SQLLEN nLengths[3] = {};
  ASSERT_EQ(SQLBindCol(stmt, 1, SQL_C_CHAR, t, sizeof t[0], tLengths), SQL_SUCCESS);
  ASSERT_EQ(SQLBindCol(stmt, 2, SQL_C_CHAR, u, sizeof u[0], uLengths), SQL_SUCCESS);
  ASSERT_EQ(SQLBindCol(stmt, 3, SQL_C_STINYINT, n, sizeof n[0], nLengths), SQL_SUCCESS);
  ASSERT_EQ(SQLFetch(stmt), SQL_SUCCESS_WITH_INFO);
  std::vector<std::string> records;
  for (SQLSMALLINT k = 1;; ++k) {
    SQLCHAR state[6] = {};
    SQLLEN row = 0;
    SQLINTEGER column = 0;
    if (SQLGetDiagField(SQL_HANDLE_STMT, stmt, k, SQL_DIAG_SQLSTATE, state, sizeof state,
                        nullptr) != SQL_SUCCESS)
      break;
    SQLGetDiagField(SQL_HANDLE_STMT, stmt, k, SQL_DIAG_ROW_NUMBER, &row, 0, nullptr);
    SQLGetDiagField(SQL_HANDLE_STMT, stmt, k, SQL_DIAG_COLUMN_NUMBER, &column, 0, nullptr);
    records.push_back(reinterpret_cast<char*>(state) + std::string(" row ") +
                      std::to_string(row) + " column " + std::to_string(column));
  }
  EXPECT_EQ(records, (std::vector<std::string>{
                         "01004 row 1 column 1",
                         "01004 row 1 column 2",
                         "22003 row 2 column 3",
                         "01004 row 2 column 1",
                         "01004 row 2 column 2",
                         "01004 row 3 column 1",
                         "01004 row 3 column 2",
                     }));
  EXPECT_EQ(statuses[1], SQL_ROW_ERROR);
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

INSTANTIATE_TEST_SUITE_P(Servers, FetchRecordOrder,
                         ::testing::Values(std::vector<std::string>{},
                                           std::vector<std::string>{"--chunk-rows", "3"},
                                           std::vector<std::string>{"--server-cursors",
                                                                    "--chunk-rows", "3"}));

}  // namespace
