// The functions SQLGetFunctions does not offer (SQLForeignKeys, SQLProcedures,
// SQLProcedureColumns) answer "IM001" however they are reached: unixODBC refuses the narrow ones
// itself once the driver says FALSE, but passes the wide ones on, and the driver refuses them
// too. An empty result would deny the foreign keys a table declares.
#include <string>

#include "tests/integration/DriverEntryPoints.h"
#include "tests/integration/OdbcProgram.h"
#include "tests/support/AsciiWide.h"

namespace integrationtest {
namespace {

// Checks that SQLForeignKeys, SQLProcedures and SQLProcedureColumns each answer SQL_ERROR with
// "IM001". The fixture makes a child table whose two-column foreign key references the parent's
// primary key, so a foreign-key query would have rows to find. The first test goes through the
// Driver Manager: for each function it checks that SQLGetFunctions answers SQL_FALSE, calls the
// narrow and then the wide form on one statement, and then runs a query on that same statement.
// The second test calls the driver's own entry points through DriverEntryPoints and reads the
// first diagnostic record.
SQLCHAR* chars(const char* text) { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text)); }

class NotOfferedFunctions : public OdbcProgram {
 protected:
  void SetUp() override {
    OdbcProgram::SetUp();
    // After a fatal failure or a skip in the base setup, gtest does not run the test body, so the
    // tables are not made.
    if (HasFatalFailure() || IsSkipped()) return;
    exec("create table parent (a integer, b integer, primary key (a, b))");
    exec("create table child (id integer, pa integer, pb integer, "
         "foreign key (pa, pb) references parent (a, b))");
  }
};

TEST_F(NotOfferedFunctions, EachAnswersIM001NarrowAndWide) {
  const std::u16string child = u"child";
  const std::u16string percent = u"%";
  // The char16_t buffer is passed as SQLWCHAR*. The pointers stay valid only while child and
  // percent live, which is the whole test.
  const auto wide = [](const std::u16string& text) {
    return reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(text.c_str()));
  };
  // Each narrow lambda carries its own fixed arguments. Each wide lambda takes the table name and
  // the pattern and uses only the one its function needs. The lambdas capture nothing, so they
  // convert to the function pointers.
  const struct {
    const char* name;
    SQLUSMALLINT id;
    SQLRETURN (*narrow)(SQLHSTMT);
    SQLRETURN (*wideCall)(SQLHSTMT, SQLWCHAR*, SQLWCHAR*);
  } cases[] = {
      {"SQLForeignKeys", SQL_API_SQLFOREIGNKEYS,
       [](SQLHSTMT s) {
         return SQLForeignKeys(s, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
                               chars("child"), SQL_NTS);
       },
       [](SQLHSTMT s, SQLWCHAR* table, SQLWCHAR*) {
         return SQLForeignKeysW(s, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
                                table, SQL_NTS);
       }},
      {"SQLProcedures", SQL_API_SQLPROCEDURES,
       [](SQLHSTMT s) { return SQLProcedures(s, nullptr, 0, nullptr, 0, chars("%"), SQL_NTS); },
       [](SQLHSTMT s, SQLWCHAR*, SQLWCHAR* pattern) {
         return SQLProceduresW(s, nullptr, 0, nullptr, 0, pattern, SQL_NTS);
       }},
      {"SQLProcedureColumns", SQL_API_SQLPROCEDURECOLUMNS,
       [](SQLHSTMT s) {
         return SQLProcedureColumns(s, nullptr, 0, nullptr, 0, chars("%"), SQL_NTS, chars("%"),
                                    SQL_NTS);
       },
       [](SQLHSTMT s, SQLWCHAR*, SQLWCHAR* pattern) {
         return SQLProcedureColumnsW(s, nullptr, 0, nullptr, 0, pattern, SQL_NTS, pattern,
                                     SQL_NTS);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // 7 is neither SQL_TRUE nor SQL_FALSE, so the check below fails unless SQLGetFunctions writes
    // the value.
    SQLUSMALLINT offered = 7;
    ASSERT_EQ(SQLGetFunctions(dbc, c.id, &offered), SQL_SUCCESS);
    EXPECT_EQ(offered, SQL_FALSE);
    SQLHSTMT stmt = statement();
    EXPECT_EQ(c.narrow(stmt), SQL_ERROR);
    EXPECT_EQ(sqlState(stmt), "IM001");
    // The wide form runs on the statement the narrow refusal left. sqlState reads the diagnostics
    // of this latest call.
    EXPECT_EQ(c.wideCall(stmt, wide(child), wide(percent)), SQL_ERROR);
    EXPECT_EQ(sqlState(stmt), "IM001");
    // The statement is as it was: a query still runs on it.
    run(stmt, "select a from parent");
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  }
}

// Without a Driver Manager, the driver's own entry points refuse them alike.
TEST_F(NotOfferedFunctions, TheDriversOwnEntryPointsAnswerIM001) {
  DriverEntryPoints driver(port());
  ASSERT_TRUE(driver.connected());
  const auto allocHandle = driver.entry(&SQLAllocHandle, "SQLAllocHandle");
  const auto foreignKeys = driver.entry(&SQLForeignKeys, "SQLForeignKeys");
  const auto procedures = driver.entry(&SQLProcedures, "SQLProcedures");
  const auto procedureColumns = driver.entry(&SQLProcedureColumns, "SQLProcedureColumns");
  const auto getDiagRec = driver.entry(&SQLGetDiagRec, "SQLGetDiagRec");
  const auto freeHandle = driver.entry(&SQLFreeHandle, "SQLFreeHandle");
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  ASSERT_EQ(allocHandle(SQL_HANDLE_STMT, driver.dbc(), &stmt), SQL_SUCCESS);
  // All three calls run on one statement before any diagnostic is read. Their return codes are
  // checked in the loop below, and record 1 is read after the third call.
  const SQLRETURN answers[] = {
      foreignKeys(stmt, nullptr, 0, nullptr, 0, chars("parent"), SQL_NTS, nullptr, 0, nullptr, 0,
                  nullptr, 0),
      procedures(stmt, nullptr, 0, nullptr, 0, nullptr, 0),
      procedureColumns(stmt, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0),
  };
  for (const SQLRETURN rc : answers) EXPECT_EQ(rc, SQL_ERROR);
  // Six bytes hold the five-character SQLSTATE and its terminator. The message buffer is null with
  // length 0, so only the state and the native code come back.
  SQLCHAR state[6] = {};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  ASSERT_EQ(getDiagRec(SQL_HANDLE_STMT, stmt, 1, state, &native, nullptr, 0, &length),
            SQL_SUCCESS);
  EXPECT_STREQ(reinterpret_cast<char*>(state), "IM001");
  freeHandle(SQL_HANDLE_STMT, stmt);
}

}  // namespace
}  // namespace integrationtest
