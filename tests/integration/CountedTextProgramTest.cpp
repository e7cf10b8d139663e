// Names and texts given with a length that counts their closing NUL, as Qt passes them: the NULs
// that only trail a text end it, a NUL before other characters is refused with "HY090". Narrow
// and wide, through the Driver Manager.
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/integration/CatalogManagerFixture.h"
#include "tests/integration/OdbcProgram.h"

namespace {

using catalogtest::fetchAll;
using catalogtest::Rows;
using integrationtest::OdbcProgram;

// Nineteen characters, as the table name of Qt's own pattern.
const std::string table = "customer_orders_tbl";

// Copies each char into its own element, embedded NULs included, and adds no terminator; callers
// append the '\0' themselves so the buffer also ends for SQL_NTS.
std::vector<SQLCHAR> narrowOf(const std::string& text) { return {text.begin(), text.end()}; }

// Each char becomes one SQLWCHAR code unit by plain integer conversion, so only single-byte texts
// such as the ASCII ones here come out as intended.
std::vector<SQLWCHAR> wideOf(const std::string& text) { return {text.begin(), text.end()}; }

// How a counted text is given: its characters and what its length counts beyond them.
struct Variant {
  // Printed by SCOPED_TRACE to tell the variants apart in failure output.
  const char* name;
  // Appended after the text, and its size is added to the length passed. The text is not trimmed
  // beforehand.
  std::string tail;
  // True when the counted text must fail with "HY090" instead of answering as SQL_NTS does.
  bool refused;
};

// With the 19-character table name the lengths become 20, 21 and 21. In the last variant the NUL
// sits at index 19 with 'x' after it, which is what makes it refused. The count constructors are
// needed because a "\0" literal would give an empty std::string.
const Variant variants[] = {
    {"a length counting one NUL", std::string(1, '\0'), false},
    {"a length counting two NULs", std::string(2, '\0'), false},
    {"a NUL before other characters", std::string("\0x", 2), true},
};

// Gives the table's free functions and callbacks the fixture's environment, connection and
// SQLSTATE reader. They cannot reach the fixture's protected members themselves.
class CountedText : public OdbcProgram {
 public:
  SQLHENV environment() const { return env; }
  SQLHDBC connection() const { return dbc; }
  static std::string sqlStateOf(SQLSMALLINT type, SQLHANDLE handle) {
    // Keeps only the first five characters of state()'s text, so it compares equal to a bare
    // SQLSTATE such as "HY090".
    return state(type, handle).substr(0, 5);
  }

 protected:
  void SetUp() override {
    OdbcProgram::SetUp();
    // Nothing below can run without the base fixture's connection, so a fatal failure or a skip
    // there ends the setup early.
    if (HasFatalFailure() || IsSkipped()) return;
    // The primary key and the index give SQLPrimaryKeys, SQLSpecialColumns and SQLStatistics rows
    // to return for this table.
    exec("create table " + table + " (id integer primary key, name text, note text)");
    exec("create index customer_orders_name on " + table + " (name)");
    exec("insert into " + table + " values (1, 'a', 'b')");
  }

  // The call's rows, or its SQLSTATE when it fails.
  template <typename Call>
  Rows answer(Call call) {
    // Each call gets a fresh statement, so no result or diagnostic from an earlier call is read by
    // this one.
    SQLHSTMT stmt = statement();
    const SQLRETURN rc = call(stmt);
    // A failure becomes one row holding only the SQLSTATE. A refusal then compares directly
    // against Rows{{"HY090"}}, and a failure where rows were expected shows up as a mismatch.
    Rows rows = SQL_SUCCEEDED(rc) ? fetchAll(stmt) : Rows{{sqlState(stmt)}};
    // Freed only after the rows or the SQLSTATE have been read from it.
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return rows;
  }
};

// A catalog function with the table name as the text under test.
struct CatalogCall {
  const char* name;
  // Passed to SQLGetFunctions to learn whether the Driver Manager will pass this function on to
  // the driver.
  SQLUSMALLINT function;
  SQLRETURN (*narrow)(SQLHSTMT, SQLCHAR*, SQLSMALLINT);
  SQLRETURN (*wide)(SQLHSTMT, SQLWCHAR*, SQLSMALLINT);
  // When true, the SQL_NTS call must return at least one row, so the comparison cannot pass on two
  // empty answers.
  bool givesRows;
};

// Every entry passes the text under test only as the table name, with every other name null and of
// length 0. The captureless lambdas convert to the plain function pointers of CatalogCall.
const CatalogCall catalogCalls[] = {
    {"SQLTables", SQL_API_SQLTABLES,
     [](SQLHSTMT s, SQLCHAR* n, SQLSMALLINT l) {
       return SQLTables(s, nullptr, 0, nullptr, 0, n, l, nullptr, 0);
     },
     [](SQLHSTMT s, SQLWCHAR* n, SQLSMALLINT l) {
       return SQLTablesW(s, nullptr, 0, nullptr, 0, n, l, nullptr, 0);
     },
     true},
    {"SQLColumns", SQL_API_SQLCOLUMNS,
     [](SQLHSTMT s, SQLCHAR* n, SQLSMALLINT l) {
       return SQLColumns(s, nullptr, 0, nullptr, 0, n, l, nullptr, 0);
     },
     [](SQLHSTMT s, SQLWCHAR* n, SQLSMALLINT l) {
       return SQLColumnsW(s, nullptr, 0, nullptr, 0, n, l, nullptr, 0);
     },
     true},
    {"SQLPrimaryKeys", SQL_API_SQLPRIMARYKEYS,
     [](SQLHSTMT s, SQLCHAR* n, SQLSMALLINT l) {
       return SQLPrimaryKeys(s, nullptr, 0, nullptr, 0, n, l);
     },
     [](SQLHSTMT s, SQLWCHAR* n, SQLSMALLINT l) {
       return SQLPrimaryKeysW(s, nullptr, 0, nullptr, 0, n, l);
     },
     true},
    {"SQLSpecialColumns", SQL_API_SQLSPECIALCOLUMNS,
     [](SQLHSTMT s, SQLCHAR* n, SQLSMALLINT l) {
       return SQLSpecialColumns(s, SQL_BEST_ROWID, nullptr, 0, nullptr, 0, n, l, SQL_SCOPE_CURROW,
                                SQL_NULLABLE);
     },
     [](SQLHSTMT s, SQLWCHAR* n, SQLSMALLINT l) {
       return SQLSpecialColumnsW(s, SQL_BEST_ROWID, nullptr, 0, nullptr, 0, n, l,
                                 SQL_SCOPE_CURROW, SQL_NULLABLE);
     },
     true},
    {"SQLStatistics", SQL_API_SQLSTATISTICS,
     [](SQLHSTMT s, SQLCHAR* n, SQLSMALLINT l) {
       return SQLStatistics(s, nullptr, 0, nullptr, 0, n, l, SQL_INDEX_ALL, SQL_QUICK);
     },
     [](SQLHSTMT s, SQLWCHAR* n, SQLSMALLINT l) {
       return SQLStatisticsW(s, nullptr, 0, nullptr, 0, n, l, SQL_INDEX_ALL, SQL_QUICK);
     },
     true},
    {"SQLTablePrivileges", SQL_API_SQLTABLEPRIVILEGES,
     [](SQLHSTMT s, SQLCHAR* n, SQLSMALLINT l) {
       return SQLTablePrivileges(s, nullptr, 0, nullptr, 0, n, l);
     },
     [](SQLHSTMT s, SQLWCHAR* n, SQLSMALLINT l) {
       return SQLTablePrivilegesW(s, nullptr, 0, nullptr, 0, n, l);
     },
     false},
    {"SQLColumnPrivileges", SQL_API_SQLCOLUMNPRIVILEGES,
     [](SQLHSTMT s, SQLCHAR* n, SQLSMALLINT l) {
       return SQLColumnPrivileges(s, nullptr, 0, nullptr, 0, n, l, nullptr, 0);
     },
     [](SQLHSTMT s, SQLWCHAR* n, SQLSMALLINT l) {
       return SQLColumnPrivilegesW(s, nullptr, 0, nullptr, 0, n, l, nullptr, 0);
     },
     false},
    {"SQLForeignKeys", SQL_API_SQLFOREIGNKEYS,
     [](SQLHSTMT s, SQLCHAR* n, SQLSMALLINT l) {
       return SQLForeignKeys(s, nullptr, 0, nullptr, 0, n, l, nullptr, 0, nullptr, 0, nullptr, 0);
     },
     [](SQLHSTMT s, SQLWCHAR* n, SQLSMALLINT l) {
       return SQLForeignKeysW(s, nullptr, 0, nullptr, 0, n, l, nullptr, 0, nullptr, 0, nullptr,
                              0);
     },
     false},
    {"SQLProcedures", SQL_API_SQLPROCEDURES,
     [](SQLHSTMT s, SQLCHAR* n, SQLSMALLINT l) {
       return SQLProcedures(s, nullptr, 0, nullptr, 0, n, l);
     },
     [](SQLHSTMT s, SQLWCHAR* n, SQLSMALLINT l) {
       return SQLProceduresW(s, nullptr, 0, nullptr, 0, n, l);
     },
     false},
    {"SQLProcedureColumns", SQL_API_SQLPROCEDURECOLUMNS,
     [](SQLHSTMT s, SQLCHAR* n, SQLSMALLINT l) {
       return SQLProcedureColumns(s, nullptr, 0, nullptr, 0, n, l, nullptr, 0);
     },
     [](SQLHSTMT s, SQLWCHAR* n, SQLSMALLINT l) {
       return SQLProcedureColumnsW(s, nullptr, 0, nullptr, 0, n, l, nullptr, 0);
     },
     false},
};

// Each catalog function answers a name whose length counts trailing NULs with the rows it gives
// for the name as SQL_NTS, and refuses a name with a NUL before other characters.
TEST_F(CountedText, CatalogNamesEndAtTrailingNuls) {
  for (const CatalogCall& c : catalogCalls) {
    SCOPED_TRACE(c.name);
    // A function the driver does not offer is refused by the Driver Manager before it arrives.
    SQLUSMALLINT offered = SQL_FALSE;
    ASSERT_EQ(SQLGetFunctions(dbc, c.function, &offered), SQL_SUCCESS);
    // An unoffered function is skipped entirely: neither its narrow nor its wide form is tried.
    if (offered != SQL_TRUE) continue;
    for (const bool wide : {false, true}) {
      SCOPED_TRACE(wide ? "wide" : "narrow");
      const auto call = [&](const std::string& text, SQLSMALLINT length) {
        return answer([&](SQLHSTMT stmt) {
          // The temporary vector lives until the end of the full expression, so data() stays valid
          // for the whole call. The appended '\0' lies beyond the counted length.
          if (!wide) return c.narrow(stmt, narrowOf(text + '\0').data(), length);
          return c.wide(stmt, wideOf(text + '\0').data(), length);
        });
      };
      // Answered with the plain name as SQL_NTS. This is the reference each variant must match.
      const Rows expected = call(table, SQL_NTS);
      EXPECT_TRUE(!c.givesRows || !expected.empty());
      for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        // For example, 19 + 2 = 21 for the variant counting two NULs.
        const auto length = static_cast<SQLSMALLINT>(table.size() + v.tail.size());
        EXPECT_EQ(call(table + v.tail, length), v.refused ? Rows{{"HY090"}} : expected);
      }
    }
  }
}

// Qt's table model: the table types and then the table's name each with a length that counts
// the NUL, wide.
TEST_F(CountedText, QtFindsTheTableItsColumnsAndItsKey) {
  // The count constructor keeps the closing NUL: six characters passed with length 6, so this
  // list's length also counts its NUL.
  std::vector<SQLWCHAR> types = wideOf(std::string("TABLE", 6));
  std::vector<SQLWCHAR> name = wideOf(table + '\0');
  // 20: the 19 characters of the name and its NUL.
  const auto length = static_cast<SQLSMALLINT>(name.size());
  const Rows tables = answer([&](SQLHSTMT stmt) {
    return SQLTablesW(stmt, nullptr, 0, nullptr, 0, nullptr, 0, types.data(), 6);
  });
  ASSERT_FALSE(tables.empty()) << "no table";
  bool listed = false;
  // Index 2 is TABLE_NAME in SQLTables' result. The size check keeps a short row from being read
  // past its end.
  for (const auto& row : tables) listed = listed || (row.size() > 2 && row[2] == table);
  EXPECT_TRUE(listed);
  const Rows columns = answer([&](SQLHSTMT stmt) {
    return SQLColumnsW(stmt, nullptr, 0, nullptr, 0, name.data(), length, nullptr, 0);
  });
  std::vector<std::string> columnNames;
  // Index 3 is COLUMN_NAME. at() throws on a row shorter than four fields, which fails the test.
  for (const auto& row : columns) columnNames.push_back(row.at(3));
  EXPECT_EQ(columnNames, (std::vector<std::string>{"id", "name", "note"}));
  const Rows keys = answer([&](SQLHSTMT stmt) {
    return SQLPrimaryKeysW(stmt, nullptr, 0, nullptr, 0, name.data(), length);
  });
  ASSERT_EQ(keys.size(), 1u);
  // COLUMN_NAME again, here in SQLPrimaryKeys' result: the single key column.
  EXPECT_EQ(keys[0].at(3), "id");
  const Rows special = answer([&](SQLHSTMT stmt) {
    return SQLSpecialColumnsW(stmt, SQL_BEST_ROWID, nullptr, 0, nullptr, 0, name.data(), length,
                              SQL_SCOPE_CURROW, SQL_NULLABLE);
  });
  EXPECT_FALSE(special.empty());
}

// The other counted texts: each gives what it gives for SQL_NTS when its length counts trailing
// NULs, and "HY090" for a NUL before other characters; the answer is what the call left behind,
// read back.
struct TextCall {
  const char* name;
  // An empty text stands for the connection string, which is only known at run time.
  std::string text;
  // Runs the call narrow or wide on the text with the length, and reads back its effect.
  std::string (*narrow)(CountedText&, SQLHSTMT, SQLCHAR*, SQLINTEGER);
  std::string (*wide)(CountedText&, SQLHSTMT, SQLWCHAR*, SQLINTEGER);
};

// The SQLSTATE of a failed call, or what `read` answers after it.
template <typename Read>
std::string outcome(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, Read read) {
  // Diagnostics are read from the same handle the failing call used, which may be a statement,
  // connection or descriptor.
  if (!SQL_SUCCEEDED(rc)) return CountedText::sqlStateOf(type, handle);
  return read();
}

// A wide attribute's length counts bytes.
SQLINTEGER bytes(SQLINTEGER units) {
  // Negative lengths such as SQL_NTS pass through unchanged. Otherwise the unit count is scaled,
  // so 20 units become 40 where SQLWCHAR has two bytes.
  return units < 0 ? units : units * static_cast<SQLINTEGER>(sizeof(SQLWCHAR));
}

std::string firstValue(SQLHSTMT stmt) {
  // Zero-filled, so a SQLGetData that writes nothing yields an empty string.
  char value[64] = {};
  SQLLEN length = 0;
  // Any result other than plain SQL_SUCCESS, SQL_NO_DATA included, reads as "no row".
  if (SQLFetch(stmt) != SQL_SUCCESS) return "no row";
  SQLGetData(stmt, 1, SQL_C_CHAR, value, sizeof value, &length);
  return value;
}

std::string cursorName(SQLHSTMT stmt) {
  char name[64] = {};
  SQLSMALLINT length = 0;
  // Reads back the name the statement holds after SQLSetCursorName, so a cut or kept name shows in
  // the answer.
  SQLGetCursorName(stmt, reinterpret_cast<SQLCHAR*>(name), sizeof name, &length);
  return name;
}

std::string catalogOf(SQLHDBC dbc) {
  char name[64] = {};
  SQLINTEGER length = 0;
  SQLGetConnectAttr(dbc, SQL_ATTR_CURRENT_CATALOG, name, sizeof name, &length);
  return name;
}

std::string parameterName(SQLHSTMT stmt) {
  SQLHDESC ipd = SQL_NULL_HDESC;
  // The implementation parameter descriptor is the one whose SQL_DESC_NAME the descriptor case
  // sets.
  SQLGetStmtAttr(stmt, SQL_ATTR_IMP_PARAM_DESC, &ipd, 0, nullptr);
  char name[64] = {};
  SQLINTEGER length = 0;
  // Record 1 is the only parameter of "select ?".
  SQLGetDescField(ipd, 1, SQL_DESC_NAME, name, sizeof name, &length);
  return name;
}

SQLHDESC preparedIpd(SQLHSTMT stmt) {
  // The single marker gives the IPD a record 1 for SQL_DESC_NAME to be set on.
  SQLPrepare(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>("select ?")), SQL_NTS);
  SQLHDESC ipd = SQL_NULL_HDESC;
  SQLGetStmtAttr(stmt, SQL_ATTR_IMP_PARAM_DESC, &ipd, 0, nullptr);
  return ipd;
}

// Another connection of the environment made by `connect`, then closed again.
template <typename Connect>
std::string connects(CountedText& test, Connect connect) {
  SQLHDBC other = SQL_NULL_HDBC;
  // Allocated on the fixture's environment, so the test's own connection stays untouched.
  SQLAllocHandle(SQL_HANDLE_DBC, test.environment(), &other);
  const SQLRETURN rc = connect(other);
  // Computed before the handle is freed, because on failure outcome reads its SQLSTATE from
  // `other`.
  const std::string answer =
      outcome(rc, SQL_HANDLE_DBC, other, [] { return std::string("connected"); });
  // Disconnects only after a successful connect, and frees the handle either way.
  if (SQL_SUCCEEDED(rc)) SQLDisconnect(other);
  SQLFreeHandle(SQL_HANDLE_DBC, other);
  return answer;
}

// Each entry reads its effect back through a different getter, so a text cut short or kept whole
// changes the answer string.
const TextCall textCalls[] = {
    {"SQLExecDirect", "select 'seven'",
     [](CountedText&, SQLHSTMT s, SQLCHAR* t, SQLINTEGER l) {
       return outcome(SQLExecDirect(s, t, l), SQL_HANDLE_STMT, s, [&] { return firstValue(s); });
     },
     [](CountedText&, SQLHSTMT s, SQLWCHAR* t, SQLINTEGER l) {
       return outcome(SQLExecDirectW(s, t, l), SQL_HANDLE_STMT, s, [&] { return firstValue(s); });
     }},
    {"SQLPrepare", "select 'seven'",
     [](CountedText&, SQLHSTMT s, SQLCHAR* t, SQLINTEGER l) {
       return outcome(SQLPrepare(s, t, l), SQL_HANDLE_STMT, s, [&] {
         return SQLExecute(s) == SQL_SUCCESS ? firstValue(s) : "not run";
       });
     },
     [](CountedText&, SQLHSTMT s, SQLWCHAR* t, SQLINTEGER l) {
       return outcome(SQLPrepareW(s, t, l), SQL_HANDLE_STMT, s, [&] {
         return SQLExecute(s) == SQL_SUCCESS ? firstValue(s) : "not run";
       });
     }},
    {"SQLSetCursorName", "qt_cursor",
     [](CountedText&, SQLHSTMT s, SQLCHAR* t, SQLINTEGER l) {
       // SQLSetCursorName takes a SQLSMALLINT length, so the shared SQLINTEGER is narrowed here.
       return outcome(SQLSetCursorName(s, t, static_cast<SQLSMALLINT>(l)), SQL_HANDLE_STMT, s,
                      [&] { return cursorName(s); });
     },
     [](CountedText&, SQLHSTMT s, SQLWCHAR* t, SQLINTEGER l) {
       return outcome(SQLSetCursorNameW(s, t, static_cast<SQLSMALLINT>(l)), SQL_HANDLE_STMT, s,
                      [&] { return cursorName(s); });
     }},
    {"SQLNativeSql", "select {fn ucase('a')}",
     [](CountedText& test, SQLHSTMT, SQLCHAR* t, SQLINTEGER l) {
       SQLCHAR native[128] = {};
       SQLINTEGER length = 0;
       // The output length is appended to the text, so a counted input must also produce the same
       // reported length as the SQL_NTS one.
       return outcome(SQLNativeSql(test.connection(), t, l, native, sizeof native, &length),
                      SQL_HANDLE_DBC, test.connection(), [&] {
                        return std::string(reinterpret_cast<char*>(native)) + " " +
                               std::to_string(length);
                      });
     },
     [](CountedText& test, SQLHSTMT, SQLWCHAR* t, SQLINTEGER l) {
       SQLWCHAR native[128] = {};
       SQLINTEGER length = 0;
       // Unlike the attribute and descriptor calls, SQLNativeSqlW counts its buffer in characters,
       // so 128 is passed and not bytes(...).
       return outcome(SQLNativeSqlW(test.connection(), t, l, native, 128, &length), SQL_HANDLE_DBC,
                      test.connection(), [&] {
                        std::string text;
                        // Narrows each code unit back to a char up to the terminator, matching the
                        // narrow answer's form.
                        for (SQLWCHAR* c = native; *c != 0; ++c) text += static_cast<char>(*c);
                        return text + " " + std::to_string(length);
                      });
     }},
    {"SQLSetConnectAttr current catalog", "default",
     [](CountedText& test, SQLHSTMT, SQLCHAR* t, SQLINTEGER l) {
       return outcome(SQLSetConnectAttr(test.connection(), SQL_ATTR_CURRENT_CATALOG, t, l),
                      SQL_HANDLE_DBC, test.connection(),
                      [&] { return catalogOf(test.connection()); });
     },
     [](CountedText& test, SQLHSTMT, SQLWCHAR* t, SQLINTEGER l) {
       // The wide attribute length counts bytes, so the character count is converted.
       return outcome(
           SQLSetConnectAttrW(test.connection(), SQL_ATTR_CURRENT_CATALOG, t, bytes(l)),
           SQL_HANDLE_DBC, test.connection(), [&] { return catalogOf(test.connection()); });
     }},
    {"SQLSetDescField parameter name", "qty",
     [](CountedText&, SQLHSTMT s, SQLCHAR* t, SQLINTEGER l) {
       SQLHDESC ipd = preparedIpd(s);
       return outcome(SQLSetDescField(ipd, 1, SQL_DESC_NAME, t, l), SQL_HANDLE_DESC, ipd,
                      [&] { return parameterName(s); });
     },
     [](CountedText&, SQLHSTMT s, SQLWCHAR* t, SQLINTEGER l) {
       SQLHDESC ipd = preparedIpd(s);
       // Same byte conversion for the wide descriptor field.
       return outcome(SQLSetDescFieldW(ipd, 1, SQL_DESC_NAME, t,
                                       bytes(l)),
                      SQL_HANDLE_DESC, ipd, [&] { return parameterName(s); });
     }},
    {"SQLDriverConnect", "",
     [](CountedText& test, SQLHSTMT, SQLCHAR* t, SQLINTEGER l) {
       return connects(test, [&](SQLHDBC other) {
         // The connection string is the counted text. Success reads as "connected"; a failure
         // yields its SQLSTATE.
         return SQLDriverConnect(other, nullptr, t, static_cast<SQLSMALLINT>(l), nullptr, 0,
                                 nullptr, SQL_DRIVER_NOPROMPT);
       });
     },
     [](CountedText& test, SQLHSTMT, SQLWCHAR* t, SQLINTEGER l) {
       return connects(test, [&](SQLHDBC other) {
         return SQLDriverConnectW(other, nullptr, t, static_cast<SQLSMALLINT>(l), nullptr, 0,
                                  nullptr, SQL_DRIVER_NOPROMPT);
       });
     }},
};

TEST_F(CountedText, OtherTextsEndAtTrailingNuls) {
  for (const TextCall& c : textCalls) {
    SCOPED_TRACE(c.name);
    // An empty table text means the connection string, tested by its first character.
    const std::string text = *c.text.c_str() != '\0' ? c.text : connectionString();
    for (const bool wide : {false, true}) {
      SCOPED_TRACE(wide ? "wide" : "narrow");
      const auto call = [&](const std::string& counted, SQLINTEGER length) {
        // A fresh statement per call, even for entries that use only the connection, so no
        // statement state carries over between calls.
        SQLHSTMT stmt = statement();
        const std::string answer =
            wide ? c.wide(*this, stmt, wideOf(counted + '\0').data(), length)
                 : c.narrow(*this, stmt, narrowOf(counted + '\0').data(), length);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return answer;
      };
      const std::string expected = call(text, SQL_NTS);
      // Rejects a reference that is itself an "HY" error. Otherwise a refused variant could match
      // an equally failing reference.
      EXPECT_NE(expected.substr(0, 2), "HY") << expected;
      for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        // For example, "select 'seven'" with one counted NUL is passed with length 15.
        EXPECT_EQ(call(text + v.tail, static_cast<SQLINTEGER>(text.size() + v.tail.size())),
                  v.refused ? "HY090" : expected);
      }
    }
  }
}

}  // namespace
