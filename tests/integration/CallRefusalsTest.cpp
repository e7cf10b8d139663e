// Calls ODBC says must fail, as an application sees them through the Driver Manager: each case
// makes one call on a fresh statement and reads the SQLSTATE answered.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/integration/OdbcProgram.h"

namespace integrationtest {
namespace {

// The ODBC prototypes take a non-const SQLCHAR*, so a string literal needs its constness cast away
// before it can be passed as SQL text or as a name.
SQLCHAR* chars(const char* text) { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text)); }

// SQLSetStmtAttr and SQLSetDescField take an integer attribute value in the pointer argument
// itself, so the number is cast to a pointer rather than pointed at.
SQLPOINTER flag(SQLULEN value) { return reinterpret_cast<SQLPOINTER>(value); }

// What a case answered, and the handle whose diagnostics tell why.
struct Outcome {
  // rc is what the call returned; handleType and handle tell state() where to read the diagnostic
  // that explains it.
  SQLRETURN rc;
  SQLSMALLINT handleType;
  SQLHANDLE handle;
};

// Statement calls leave their diagnostics on the statement, so the statement is the handle paired
// with the return code.
Outcome onStatement(SQLHSTMT stmt, SQLRETURN rc) { return {rc, SQL_HANDLE_STMT, stmt}; }

SQLRETURN execDirect(SQLHSTMT stmt, const char* sql) {
  // SQL_NTS tells the driver that sql ends at its terminating null, so no length is counted here.
  return SQLExecDirect(stmt, chars(sql), SQL_NTS);
}

// The statement's application row descriptor, or its row implementation descriptor.
SQLHDESC descriptor(SQLHSTMT stmt, SQLINTEGER which) {
  // If SQLGetStmtAttr fails, the EXPECT records it and the null handle is returned, so the case's
  // descriptor call then fails on that handle instead of stopping the loop.
  SQLHDESC desc = SQL_NULL_HDESC;
  // The descriptor returned is the statement's implicit one, freed with the statement, so callers
  // never free it.
  EXPECT_EQ(SQLGetStmtAttr(stmt, which, &desc, 0, nullptr), SQL_SUCCESS);
  return desc;
}

// Descriptor calls leave their diagnostics on the descriptor, not on its statement, so state()
// must read this handle.
Outcome onDescriptor(SQLHDESC desc, SQLRETURN rc) { return {rc, SQL_HANDLE_DESC, desc}; }

// Names from here on are identifiers, not patterns.
void identifiers(SQLHSTMT stmt) {
  // With SQL_ATTR_METADATA_ID true, catalog functions take their name arguments as identifiers,
  // and a null pointer for such an argument is refused with HY009.
  EXPECT_EQ(SQLSetStmtAttr(stmt, SQL_ATTR_METADATA_ID, flag(SQL_TRUE), 0), SQL_SUCCESS);
}

// The empty name: objects without a catalog or schema.
SQLCHAR* const none = chars("");

// One row of the table the first test runs: the call to make on a fresh statement and the answer
// it must give.
struct RefusalCase {
  const char* name;
  std::function<Outcome(SQLHSTMT)> call;
  SQLRETURN expectedReturn;
  // Only the first five characters of the answered diagnostic are compared with this, so "" also
  // matches a call that leaves no diagnostic.
  const char* expectedState;  // "" when the call answers without diagnostics
  // unixODBC refuses some calls itself, without calling the driver.
  bool answeredByDriverManager = false;
};

// The fixture's statement() opens further statements on the connection, which the duplicate-name
// cases need for a second cursor name.
class CallRefusalsTest : public OdbcProgram {
 protected:
  // Names the cursor of `stmt` while another statement of the connection has `taken`.
  Outcome nameTakenFrom(SQLHSTMT stmt, const char* taken, const char* name) {
    // A second statement holds the name `taken` while `stmt` asks for `name`, so any conflict can
    // only come from the other statement.
    SQLHSTMT other = statement();
    EXPECT_EQ(SQLSetCursorName(other, chars(taken), SQL_NTS), SQL_SUCCESS);
    // The outcome is taken before `other` is freed; its diagnostics sit on `stmt`, so freeing
    // `other` loses nothing, and it stops the taken name from leaking into the next case.
    const Outcome outcome = onStatement(stmt, SQLSetCursorName(stmt, chars(name), SQL_NTS));
    SQLFreeHandle(SQL_HANDLE_STMT, other);
    return outcome;
  }
};

// Each case gets its own statement from the loop below, so a cursor, binding or attribute set by
// one case never reaches the next.
TEST_F(CallRefusalsTest, EachCallAnswersItsState) {
  // Table t holds one row, id 1; the update case matches id = 2, so it changes nothing, and the
  // delete case is refused, so every case sees the same row.
  exec("create table t (id integer, v text)");
  exec("insert into t values (1, 'one')");
  // These are static because the lambdas capture nothing and can name only static locals;
  // SQLBindCol also keeps their addresses after the lambda returns.
  static SQLLEN bookmark = 0;
  static SQLLEN length = 0;
  static SQLLEN field = 0;
  // An identifier no descriptor field has.
  constexpr SQLSMALLINT unknownField = 4321;
  // The cases run in this order on fresh statements, so only the table's contents pass between
  // them.
  const std::vector<RefusalCase> cases = {
      {"cursor name of the generated form SQLCUR",
       [](SQLHSTMT s) { return onStatement(s, SQLSetCursorName(s, chars("SQLCUR7"), SQL_NTS)); },
       SQL_ERROR, "34000"},
      {"cursor name of the generated form SQL_CUR",
       [](SQLHSTMT s) { return onStatement(s, SQLSetCursorName(s, chars("SQL_CUR12"), SQL_NTS)); },
       SQL_ERROR, "34000"},
      {"cursor name of the application's own",
       [](SQLHSTMT s) {
         // Unlike the first two cases, this name has neither the SQLCUR nor the SQL_CUR prefix, so
         // no 34000 is expected.
         return onStatement(s, SQLSetCursorName(s, chars("orders_cursor"), SQL_NTS));
       },
       SQL_SUCCESS, ""},
      {"cursor name another statement of the connection has",
       [this](SQLHSTMT s) { return nameTakenFrom(s, "orders_cursor", "orders_cursor"); }, SQL_ERROR,
       "3C000"},
      {"cursor name another statement has in other letters",
       [this](SQLHSTMT s) { return nameTakenFrom(s, "Orders_Cursor", "ORDERS_cursor"); }, SQL_ERROR,
       "3C000"},
      {"cursor name the statement itself has",
       [](SQLHSTMT s) {
         // Naming a statement again with the name it already holds succeeds: the 3C000 cases
         // conflict only with a different statement.
         EXPECT_EQ(SQLSetCursorName(s, chars("orders_cursor"), SQL_NTS), SQL_SUCCESS);
         return onStatement(s, SQLSetCursorName(s, chars("orders_cursor"), SQL_NTS));
       },
       SQL_SUCCESS, ""},
      {"cursor name a freed statement had",
       [this](SQLHSTMT s) {
         // The name is taken and then released by freeing its statement, so a freed statement's
         // name can be used again at once.
         SQLHSTMT other = statement();
         EXPECT_EQ(SQLSetCursorName(other, chars("orders_cursor"), SQL_NTS), SQL_SUCCESS);
         SQLFreeHandle(SQL_HANDLE_STMT, other);
         return onStatement(s, SQLSetCursorName(s, chars("orders_cursor"), SQL_NTS));
       },
       SQL_SUCCESS, ""},
      {"bookmark column bound with bookmarks off",
       [](SQLHSTMT s) {
         // Column 0 is the bookmark column; with bookmarks left off, binding it is expected to
         // answer 07009.
         return onStatement(
             s, SQLBindCol(s, 0, SQL_C_VARBOOKMARK, &bookmark, sizeof bookmark, &length));
       },
       SQL_ERROR, "07009"},
      {"bookmark column bound with bookmarks on",
       [](SQLHSTMT s) {
         // SQL_UB_VARIABLE is set so that the SQL_C_VARBOOKMARK binding below matches the kind of
         // bookmarks switched on.
         EXPECT_EQ(SQLSetStmtAttr(s, SQL_ATTR_USE_BOOKMARKS, flag(SQL_UB_VARIABLE), 0),
                   SQL_SUCCESS);
         return onStatement(
             s, SQLBindCol(s, 0, SQL_C_VARBOOKMARK, &bookmark, sizeof bookmark, &length));
       },
       SQL_SUCCESS, ""},
      {"SQLColumns without a table name while names are identifiers",
       [](SQLHSTMT s) {
         identifiers(s);
         // `none` with length 0 passes an empty name, which is allowed; the null table name is the
         // one argument refused here.
         return onStatement(s, SQLColumns(s, none, 0, none, 0, nullptr, 0, chars("id"), SQL_NTS));
       },
       SQL_ERROR, "HY009"},
      {"SQLColumns without a column name while names are identifiers",
       [](SQLHSTMT s) {
         identifiers(s);
         // Here the column name is the null argument, while table t is named.
         return onStatement(s, SQLColumns(s, none, 0, none, 0, chars("t"), SQL_NTS, nullptr, 0));
       },
       SQL_ERROR, "HY009"},
      {"SQLColumns without a schema name while names are identifiers",
       [](SQLHSTMT s) {
         identifiers(s);
         // A null schema is refused even though the catalog, table and column are all given.
         return onStatement(
             s, SQLColumns(s, none, 0, nullptr, 0, chars("t"), SQL_NTS, chars("id"), SQL_NTS));
       },
       SQL_ERROR, "HY009"},
      {"SQLColumns without a catalog name while names are identifiers",
       [](SQLHSTMT s) {
         identifiers(s);
         // A null catalog is refused like the other name arguments.
         return onStatement(
             s, SQLColumns(s, nullptr, 0, none, 0, chars("t"), SQL_NTS, chars("id"), SQL_NTS));
       },
       SQL_ERROR, "HY009"},
      {"SQLColumns of a named table and column while names are identifiers",
       [](SQLHSTMT s) {
         identifiers(s);
         // All four names are given, the catalog and schema as empty names, so the identifiers
         // rule has nothing to refuse.
         return onStatement(
             s, SQLColumns(s, none, 0, none, 0, chars("t"), SQL_NTS, chars("id"), SQL_NTS));
       },
       SQL_SUCCESS, ""},
      {"SQLTables without a table name while names are identifiers",
       [](SQLHSTMT s) {
         identifiers(s);
         // A null table name is refused; the null table-type argument is not one of the identifier
         // names.
         return onStatement(s, SQLTables(s, none, 0, none, 0, nullptr, 0, nullptr, 0));
       },
       SQL_ERROR, "HY009"},
      {"SQLTables of a named table, without table types, while names are identifiers",
       [](SQLHSTMT s) {
         identifiers(s);
         // The table types stay null and the call still succeeds, so only the table name was
         // behind the refusal above.
         return onStatement(s, SQLTables(s, none, 0, none, 0, chars("t"), SQL_NTS, nullptr, 0));
       },
       SQL_SUCCESS, ""},
      {"SQLPrimaryKeys without a schema name while names are identifiers",
       [](SQLHSTMT s) {
         identifiers(s);
         // A null schema name with table t named, expected HY009 from the driver.
         return onStatement(s, SQLPrimaryKeys(s, none, 0, nullptr, 0, chars("t"), SQL_NTS));
       },
       SQL_ERROR, "HY009"},
      {"SQLStatistics without a schema name while names are identifiers",
       [](SQLHSTMT s) {
         identifiers(s);
         // The same refusal, but this case expects it tagged as the Driver Manager's.
         return onStatement(s, SQLStatistics(s, none, 0, nullptr, 0, chars("t"), SQL_NTS,
                                             SQL_INDEX_ALL, SQL_QUICK));
       },
       SQL_ERROR, "HY009", true},
      {"SQLSpecialColumns without a catalog name while names are identifiers",
       [](SQLHSTMT s) {
         identifiers(s);
         // A null catalog name, with the identifier-valued scope and nullable arguments left as
         // constants.
         return onStatement(s, SQLSpecialColumns(s, SQL_BEST_ROWID, nullptr, 0, none, 0, chars("t"),
                                                 SQL_NTS, SQL_SCOPE_SESSION, SQL_NULLABLE));
       },
       SQL_ERROR, "HY009"},
      // The three functions SQLGetFunctions does not offer: unixODBC refuses them itself.
      {"SQLForeignKeys, not offered",
       [](SQLHSTMT s) {
         // Names are identifiers here too, yet IM001 is expected, so the refusal comes before any
         // check of the null arguments.
         identifiers(s);
         return onStatement(s, SQLForeignKeys(s, none, 0, none, 0, chars("t"), SQL_NTS, none, 0,
                                              none, 0, nullptr, 0));
       },
       SQL_ERROR, "IM001", true},
      {"SQLProcedures, not offered",
       [](SQLHSTMT s) {
         identifiers(s);
         // The null procedure name would be HY009 if the call were offered; IM001 is expected
         // instead.
         return onStatement(s, SQLProcedures(s, none, 0, none, 0, nullptr, 0));
       },
       SQL_ERROR, "IM001", true},
      {"SQLProcedureColumns, not offered",
       [](SQLHSTMT s) {
         identifiers(s);
         return onStatement(
             s, SQLProcedureColumns(s, none, 0, none, 0, chars("p"), SQL_NTS, nullptr, 0));
       },
       SQL_ERROR, "IM001", true},
      {"SQLColumnPrivileges without a column name while names are identifiers",
       [](SQLHSTMT s) {
         identifiers(s);
         // A null column name with table t named.
         return onStatement(
             s, SQLColumnPrivileges(s, none, 0, none, 0, chars("t"), SQL_NTS, nullptr, 0));
       },
       SQL_ERROR, "HY009"},
      {"SQLTablePrivileges without a schema name while names are identifiers",
       [](SQLHSTMT s) {
         identifiers(s);
         // A null schema name with table t named.
         return onStatement(s, SQLTablePrivileges(s, none, 0, nullptr, 0, chars("t"), SQL_NTS));
       },
       SQL_ERROR, "HY009"},
      {"SQLBindParameter of an unknown SQL type",
       [](SQLHSTMT s) {
         static SQLINTEGER value = 1;
         // 4321 is not an SQL type, so HY004 is expected; the value is static because the bound
         // parameter keeps its address.
         return onStatement(s, SQLBindParameter(s, 1, SQL_PARAM_INPUT, SQL_C_LONG, 4321, 0, 0,
                                                &value, 0, nullptr));
       },
       SQL_ERROR, "HY004"},
      {"SQLExecDirect over an unread result",
       [](SQLHSTMT s) {
         // The first result is left unread, so running another query on the statement is refused
         // with 24000.
         EXPECT_EQ(execDirect(s, "select id from t"), SQL_SUCCESS);
         return onStatement(s, execDirect(s, "select v from t"));
       },
       SQL_ERROR, "24000"},
      {"SQLExecDirect over a fetched result",
       [](SQLHSTMT s) {
         EXPECT_EQ(execDirect(s, "select id from t"), SQL_SUCCESS);
         // After one fetch the same refusal is expected, now from the Driver Manager.
         EXPECT_EQ(SQLFetch(s), SQL_SUCCESS);
         return onStatement(s, execDirect(s, "delete from t"));
       },
       SQL_ERROR, "24000", true},
      {"SQLExecute over the prepared query's result",
       [](SQLHSTMT s) {
         EXPECT_EQ(SQLPrepare(s, chars("select id from t"), SQL_NTS), SQL_SUCCESS);
         EXPECT_EQ(SQLExecute(s), SQL_SUCCESS);
         // Executing a prepared query again while its own result is open is refused like a new
         // query.
         return onStatement(s, SQLExecute(s));
       },
       SQL_ERROR, "24000"},
      {"SQLExecDirect over a catalog result",
       [](SQLHSTMT s) {
         // A catalog result is an open cursor too, so the next query is refused with 24000.
         EXPECT_EQ(SQLTables(s, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0), SQL_SUCCESS);
         return onStatement(s, execDirect(s, "select id from t"));
       },
       SQL_ERROR, "24000"},
      {"SQLExecDirect after SQLCloseCursor",
       [](SQLHSTMT s) {
         EXPECT_EQ(execDirect(s, "select id from t"), SQL_SUCCESS);
         // Closing the cursor ends the result, so the next query runs.
         EXPECT_EQ(SQLCloseCursor(s), SQL_SUCCESS);
         return onStatement(s, execDirect(s, "select v from t"));
       },
       SQL_SUCCESS, ""},
      {"SQLExecute after SQLFreeStmt(SQL_CLOSE)",
       [](SQLHSTMT s) {
         EXPECT_EQ(SQLPrepare(s, chars("select id from t"), SQL_NTS), SQL_SUCCESS);
         EXPECT_EQ(SQLExecute(s), SQL_SUCCESS);
         // SQL_CLOSE closes the cursor but keeps the prepared query, so SQLExecute can run it
         // again.
         EXPECT_EQ(SQLFreeStmt(s, SQL_CLOSE), SQL_SUCCESS);
         return onStatement(s, SQLExecute(s));
       },
       SQL_SUCCESS, ""},
      {"SQLExecute refused over its result, then SQLFreeStmt(SQL_CLOSE)",
       [](SQLHSTMT s) {
         EXPECT_EQ(SQLPrepare(s, chars("select id from t"), SQL_NTS), SQL_SUCCESS);
         EXPECT_EQ(SQLExecute(s), SQL_SUCCESS);
         // The refused second execution leaves the result open; only SQL_CLOSE ends it here.
         EXPECT_EQ(SQLExecute(s), SQL_ERROR);
         // unixODBC takes the statement back to prepared here and refuses SQLCloseCursor itself.
         EXPECT_EQ(SQLFreeStmt(s, SQL_CLOSE), SQL_SUCCESS);
         return onStatement(s, SQLExecute(s));
       },
       SQL_SUCCESS, ""},
      {"SQLExecDirect after SQLMoreResults ended the result",
       [](SQLHSTMT s) {
         EXPECT_EQ(execDirect(s, "select id from t"), SQL_SUCCESS);
         // The query has one result, so SQLMoreResults answers SQL_NO_DATA and leaves no open
         // cursor.
         EXPECT_EQ(SQLMoreResults(s), SQL_NO_DATA);
         return onStatement(s, execDirect(s, "select v from t"));
       },
       SQL_SUCCESS, ""},
      {"SQLExecDirect after a command",
       [](SQLHSTMT s) {
         EXPECT_EQ(execDirect(s, "update t set v = 'uno' where id = 2"), SQL_SUCCESS);
         // An update opens no cursor, so the select after it is not refused.
         return onStatement(s, execDirect(s, "select v from t"));
       },
       SQL_SUCCESS, ""},
      {"SQLGetTypeInfo of an unknown SQL type",
       [](SQLHSTMT s) { return onStatement(s, SQLGetTypeInfo(s, 4321)); }, SQL_ERROR, "HY004"},
      {"SQLGetTypeInfo of every type",
       [](SQLHSTMT s) { return onStatement(s, SQLGetTypeInfo(s, SQL_ALL_TYPES)); }, SQL_SUCCESS,
       ""},
      {"SQLGetTypeInfo of a type the server lacks",
       [](SQLHSTMT s) {
         // The return code is kept before the fetch so the case reports SQLGetTypeInfo's answer;
         // the empty result shows the type is absent, not refused.
         const SQLRETURN rc = SQLGetTypeInfo(s, SQL_WVARCHAR);
         EXPECT_EQ(SQLFetch(s), SQL_NO_DATA);
         return onStatement(s, rc);
       },
       SQL_SUCCESS, ""},
      {"SQLGetDescField of an unknown field",
       [](SQLHSTMT s) {
         SQLHDESC ard = descriptor(s, SQL_ATTR_APP_ROW_DESC);
         // Record 1 of the ARD is asked for a field identifier no descriptor has, so HY091 is
         // expected.
         return onDescriptor(ard, SQLGetDescField(ard, 1, unknownField, &field, 0, nullptr));
       },
       SQL_ERROR, "HY091"},
      {"SQLSetDescField of an unknown field",
       [](SQLHSTMT s) {
         SQLHDESC ard = descriptor(s, SQL_ATTR_APP_ROW_DESC);
         // Setting the same unknown field is refused like reading it.
         return onDescriptor(ard, SQLSetDescField(ard, 1, unknownField, flag(1), 0));
       },
       SQL_ERROR, "HY091"},
      {"SQLSetDescField of a field the application descriptor cannot set",
       [](SQLHSTMT s) {
         SQLHDESC ard = descriptor(s, SQL_ATTR_APP_ROW_DESC);
         // Display size belongs to implementation descriptors, so an application descriptor
         // refuses to set it.
         return onDescriptor(ard, SQLSetDescField(ard, 1, SQL_DESC_DISPLAY_SIZE, flag(5), 0));
       },
       SQL_ERROR, "HY091"},
      {"SQLGetDescField of a field only the row description has",
       [](SQLHSTMT s) {
         static SQLINTEGER value = 1;
         // The parameter is bound first so that APD record 1 exists and HY091 comes from the
         // field, not from a missing record.
         EXPECT_EQ(SQLBindParameter(s, 1, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0, &value, 0,
                                    nullptr),
                   SQL_SUCCESS);
         SQLHDESC apd = descriptor(s, SQL_ATTR_APP_PARAM_DESC);
         return onDescriptor(apd,
                             SQLGetDescField(apd, 1, SQL_DESC_DISPLAY_SIZE, &field, 0, nullptr));
       },
       SQL_ERROR, "HY091"},
      {"SQLGetDescField of a known field",
       [](SQLHSTMT s) {
         // Running the select fills the IRD, so record 1 describes column id and has a display
         // size.
         EXPECT_EQ(execDirect(s, "select id from t"), SQL_SUCCESS);
         SQLHDESC ird = descriptor(s, SQL_ATTR_IMP_ROW_DESC);
         return onDescriptor(ird,
                             SQLGetDescField(ird, 1, SQL_DESC_DISPLAY_SIZE, &field, 0, nullptr));
       },
       SQL_SUCCESS, ""},
  };
  for (const RefusalCase& c : cases) {
    // Each case's name is attached to any failure below, since all cases share one test.
    SCOPED_TRACE(c.name);
    SQLHSTMT stmt = statement();
    const Outcome outcome = c.call(stmt);
    // state() reads the diagnostic of the handle the case named; substr(0, 5) keeps the SQLSTATE,
    // and an empty answer stays "".
    const std::string answered = state(outcome.handleType, outcome.handle);
    EXPECT_EQ(outcome.rc, c.expectedReturn) << answered;
    EXPECT_EQ(answered.substr(0, 5), c.expectedState);
    // The "[Driver Manager]" tag in the message tells a Driver Manager answer from the driver's.
    EXPECT_EQ(answered.find("[Driver Manager]") != std::string::npos, c.answeredByDriverManager)
        << answered;
    // Freeing the statement drops its cursor name, bindings and implicit descriptors before the
    // next case.
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  }
}

// A refused execution leaves the open result as it was: the rows not yet read are still there.
// Before the first fetch the refusal is the driver's own (unixODBC answers SQLExecDirect over a
// fetched result itself, without calling the driver).
TEST_F(CallRefusalsTest, ARefusedExecutionKeepsTheOpenResult) {
  // Table n is expected to hold ids 1 to 3, as the fetch loop and the final storedRows check read
  // them.
  numbered("n", 3);
  SQLHSTMT stmt = statement();
  ASSERT_EQ(execDirect(stmt, "select id from n order by id"), SQL_SUCCESS);
  SQLINTEGER id = 0;
  // The column is bound after execution; each SQLFetch below writes the row's id into `id`.
  ASSERT_EQ(SQLBindCol(stmt, 1, SQL_C_SLONG, &id, 0, nullptr), SQL_SUCCESS);
  // No row has been fetched yet, so per the comment above the refusal must be the driver's, which
  // the next checks confirm.
  EXPECT_EQ(execDirect(stmt, "delete from n"), SQL_ERROR);
  const std::string refusal = state(SQL_HANDLE_STMT, stmt);
  EXPECT_EQ(refusal.substr(0, 5), "24000");
  EXPECT_EQ(refusal.find("[Driver Manager]"), std::string::npos) << refusal;
  // Rows 1, 2 and 3 come back in order, so the refusal neither consumed nor reset the result.
  for (SQLINTEGER expected = 1; expected <= 3; ++expected) {
    ASSERT_EQ(SQLFetch(stmt), SQL_SUCCESS) << state(SQL_HANDLE_STMT, stmt);
    EXPECT_EQ(id, expected);
  }
  // SQL_NO_DATA after three rows shows the result gained no rows either; the storedRows check
  // after freeing shows the delete never ran.
  EXPECT_EQ(SQLFetch(stmt), SQL_NO_DATA);
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  // Nothing of the refused command reached the server.
  EXPECT_EQ(storedRows("select id from n order by id"), "1\n2\n3\n");
}

// The other calls that would drop an unread result are refused by the driver too, which keeps
// the result. unixODBC then takes its own state of the statement back and refuses SQLFetch and
// SQLCloseCursor itself, so the way on is SQLFreeStmt(SQL_CLOSE), after which the call runs.
TEST_F(CallRefusalsTest, ARefusedCallOverAnUnreadResultEndsWithSQLFreeStmt) {
  // Table n is set up as in the test above; each call is then tried over an unread query on its
  // own statement.
  numbered("n", 3);
  const std::vector<std::pair<const char*, std::function<SQLRETURN(SQLHSTMT)>>> calls = {
      {"SQLPrepare", [](SQLHSTMT s) { return SQLPrepare(s, chars("select id from n"), SQL_NTS); }},
      {"SQLTables",
       [](SQLHSTMT s) { return SQLTables(s, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0); }},
      {"SQLColumns",
       [](SQLHSTMT s) {
         return SQLColumns(s, nullptr, 0, nullptr, 0, chars("n"), SQL_NTS, nullptr, 0);
       }},
      {"SQLStatistics",
       [](SQLHSTMT s) {
         return SQLStatistics(s, nullptr, 0, nullptr, 0, chars("n"), SQL_NTS, SQL_INDEX_ALL,
                              SQL_QUICK);
       }},
      {"SQLPrimaryKeys",
       [](SQLHSTMT s) { return SQLPrimaryKeys(s, nullptr, 0, nullptr, 0, chars("n"), SQL_NTS); }},
      {"SQLSpecialColumns",
       [](SQLHSTMT s) {
         return SQLSpecialColumns(s, SQL_BEST_ROWID, nullptr, 0, nullptr, 0, chars("n"), SQL_NTS,
                                  SQL_SCOPE_SESSION, SQL_NULLABLE);
       }},
      {"SQLColumnPrivileges",
       [](SQLHSTMT s) {
         return SQLColumnPrivileges(s, nullptr, 0, nullptr, 0, chars("n"), SQL_NTS, nullptr, 0);
       }},
      {"SQLTablePrivileges",
       [](SQLHSTMT s) {
         return SQLTablePrivileges(s, nullptr, 0, nullptr, 0, chars("n"), SQL_NTS);
       }},
      {"SQLGetTypeInfo", [](SQLHSTMT s) { return SQLGetTypeInfo(s, SQL_ALL_TYPES); }},
  };
  // Each call runs on a fresh statement so that the Driver Manager's state from one refusal never
  // carries into the next.
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    SQLHSTMT stmt = statement();
    // The ordered select is executed and left unread, so each call below would replace an open
    // result.
    ASSERT_EQ(execDirect(stmt, "select id from n order by id"), SQL_SUCCESS);
    // Every listed call is expected to be refused with 24000, which the next lines check is the
    // driver's answer.
    EXPECT_EQ(call(stmt), SQL_ERROR);
    const std::string refusal = state(SQL_HANDLE_STMT, stmt);
    EXPECT_EQ(refusal.substr(0, 5), "24000");
    EXPECT_EQ(refusal.find("[Driver Manager]"), std::string::npos) << refusal;
    // SQL_CLOSE ends the kept result on both sides, which the test's comment gives as the only way
    // on.
    EXPECT_EQ(SQLFreeStmt(stmt, SQL_CLOSE), SQL_SUCCESS);
    // The same call now succeeds; if it does not, the statement's diagnostic is printed with the
    // failure.
    EXPECT_EQ(call(stmt), SQL_SUCCESS) << state(SQL_HANDLE_STMT, stmt);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  }
}

}  // namespace
}  // namespace integrationtest
