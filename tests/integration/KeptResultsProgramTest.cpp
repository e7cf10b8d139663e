// Results the server keeps on its side and hands out three rows at a time, read through the
// Driver Manager while the connection carries other work: every statement reads its own rows
// whole, a chunk that fails is an error of the call that needed it, never the result's end. The
// same programs run against a server that sends every result whole at once.
#include <sql.h>
#include <sqlext.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/integration/OdbcProgram.h"

namespace {

using integrationtest::OdbcProgram;

SQLCHAR* text(const char* sql) { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql)); }

// The numbers first..last, made by the server.
std::string numbers(int first, int last) {
  return "WITH RECURSIVE c(x) AS (SELECT " + std::to_string(first) +
         " UNION ALL SELECT x + 1 FROM c WHERE x < " + std::to_string(last) + ") SELECT x FROM c";
}

// Ten numbers whose fifth overflows on the server: its second chunk fails.
std::string overflowingAtFive(const std::string& name) {
  return "WITH RECURSIVE " + name + "(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM " + name +
         " WHERE x < 10)" +
         " SELECT CASE WHEN x = 5 THEN abs(-9223372036854775807 - 1) ELSE x END" + " FROM " + name;
}

class KeptResults : public OdbcProgram, public ::testing::WithParamInterface<bool> {
 protected:
  std::vector<std::string> serverArgs() const override {
    std::vector<std::string> args = {"--chunk-rows", "3"};
    if (GetParam()) args.push_back("--server-cursors");
    return args;
  }

  // The next row's first column, or -1 at the end; a failure fails the test.
  static long nextNumber(SQLHSTMT stmt) {
    const SQLRETURN rc = SQLFetch(stmt);
    if (rc == SQL_NO_DATA) return -1;
    EXPECT_EQ(rc, SQL_SUCCESS) << state(SQL_HANDLE_STMT, stmt);
    if (rc != SQL_SUCCESS) return -1;
    SQLBIGINT value = 0;
    EXPECT_EQ(SQLGetData(stmt, 1, SQL_C_SBIGINT, &value, 0, nullptr), SQL_SUCCESS);
    return static_cast<long>(value);
  }

  static std::vector<long> rest(SQLHSTMT stmt, std::vector<long> read = {}) {
    for (long value = nextNumber(stmt); value != -1; value = nextNumber(stmt))
      read.push_back(value);
    return read;
  }

  static std::vector<long> range(long first, long last) {
    std::vector<long> values;
    for (long value = first; value <= last; ++value) values.push_back(value);
    return values;
  }
};

INSTANTIATE_TEST_SUITE_P(Server, KeptResults, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("keeping") : std::string("sendingWhole");
                         });

TEST_P(KeptResults, TwoOpenResultsAreEachReadWhole) {
  SQLHSTMT a = statement();
  SQLHSTMT b = statement();
  run(a, numbers(1, 10));
  run(b, numbers(101, 110));
  const long firstOfA = nextNumber(a);
  const long firstOfB = nextNumber(b);
  EXPECT_EQ(rest(a, {firstOfA}), range(1, 10));
  EXPECT_EQ(rest(b, {firstOfB}), range(101, 110));
  SQLFreeHandle(SQL_HANDLE_STMT, a);
  SQLFreeHandle(SQL_HANDLE_STMT, b);
}

// Between two rows of an open result, another statement of the connection works; the result's
// rows come as they are, each one checked, and the work reaches the server.
TEST_P(KeptResults, AResultReadsOnWhileAnotherStatementWorks) {
  exec("create table copy (x integer)");
  struct Case {
    const char* what;
    bool manualCommit;
    std::function<void(SQLHSTMT other, long row)> work;
    std::string stored;  // the table copy afterwards, as sqlite3 reads it
  };
  const std::string everyRow = "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n";
  const Case cases[] = {
      {"an insert per row", false,
       [this](SQLHSTMT other, long row) {
         run(other, "insert into copy values (" + std::to_string(row) + ")");
       },
       everyRow},
      {"an insert and a commit per row", true,
       [this](SQLHSTMT other, long row) {
         run(other, "insert into copy values (" + std::to_string(row) + ")");
         ASSERT_EQ(SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT), SQL_SUCCESS)
             << state(SQL_HANDLE_DBC, dbc);
       },
       everyRow},
      {"SQLColumns per row", false,
       [](SQLHSTMT other, long) {
         ASSERT_EQ(SQLColumns(other, nullptr, 0, nullptr, 0, text("copy"), SQL_NTS, nullptr, 0),
                   SQL_SUCCESS)
             << state(SQL_HANDLE_STMT, other);
         int columns = 0;
         while (SQLFetch(other) == SQL_SUCCESS) ++columns;
         EXPECT_EQ(columns, 1);
         SQLFreeStmt(other, SQL_CLOSE);
       },
       ""},
      {"a prepared query described per row", false,
       [](SQLHSTMT other, long) {
         ASSERT_EQ(SQLPrepare(other, text("select x, x from copy"), SQL_NTS), SQL_SUCCESS);
         SQLSMALLINT columns = 0;
         ASSERT_EQ(SQLNumResultCols(other, &columns), SQL_SUCCESS) << state(SQL_HANDLE_STMT, other);
         EXPECT_EQ(columns, 2);
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    exec("delete from copy");
    if (c.manualCommit) {
      ASSERT_EQ(SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT,
                                  reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
                SQL_SUCCESS);
    }
    SQLHSTMT reading = statement();
    SQLHSTMT other = statement();
    run(reading, numbers(1, 10));
    std::vector<long> read;
    for (long row = nextNumber(reading); row != -1; row = nextNumber(reading)) {
      read.push_back(row);
      c.work(other, row);
    }
    EXPECT_EQ(read, range(1, 10));
    SQLFreeHandle(SQL_HANDLE_STMT, reading);
    SQLFreeHandle(SQL_HANDLE_STMT, other);
    if (c.manualCommit) {
      ASSERT_EQ(SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT,
                                  reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0),
                SQL_SUCCESS);
    }
    EXPECT_EQ(storedRows("select x from copy order by rowid"), c.stored);
  }
}

// SQL_ATTR_MAX_ROWS 3 over ten rows whose second chunk fails: a kept result is read no further
// than the three rows, forward-only or copied for a static cursor. A result sent whole brings
// the server's error with it.
TEST_P(KeptResults, MaxRowsReadsNoChunkBeyondThem) {
  for (const SQLULEN cursorType : {SQL_CURSOR_FORWARD_ONLY, SQL_CURSOR_STATIC}) {
    SCOPED_TRACE(cursorType);
    SQLHSTMT stmt = statement();
    ASSERT_EQ(
        SQLSetStmtAttr(stmt, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(cursorType), 0),
        SQL_SUCCESS);
    ASSERT_EQ(SQLSetStmtAttr(stmt, SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(3), 0),
              SQL_SUCCESS);
    const SQLRETURN rc = SQLExecDirect(stmt, text(overflowingAtFive("c").c_str()), SQL_NTS);
    if (GetParam()) {
      ASSERT_EQ(rc, SQL_SUCCESS) << state(SQL_HANDLE_STMT, stmt);
      EXPECT_EQ(rest(stmt), range(1, 3));
    } else {
      EXPECT_EQ(rc, SQL_ERROR);
      EXPECT_EQ(sqlState(stmt), "HY000");
    }
    EXPECT_EQ(SQLFreeHandle(SQL_HANDLE_STMT, stmt), SQL_SUCCESS);
  }
}

// The result's second chunk fails: by a server error, or by the connection lost in its middle
// (the server cuts the reply after the first chunk of the query named lost).
struct ChunkFailure {
  const char* what;
  bool kept;
  bool lost;
  SQLULEN cursorType;
  // Before the failing result is read, another statement: runs a query (1), or describes a
  // prepared one (2); none (0).
  int otherRequest;
  int fetcher;             // every rowset by SQLFetch (0), SQLFetchScroll (1), SQLExtendedFetch (2)
};

void PrintTo(const ChunkFailure& c, std::ostream* out) { *out << c.what; }

class FailingChunk : public OdbcProgram, public ::testing::WithParamInterface<ChunkFailure> {
 protected:
  std::vector<std::string> serverArgs() const override {
    std::vector<std::string> args = {"--chunk-rows", "3"};
    if (GetParam().kept) args.push_back("--server-cursors");
    if (GetParam().lost)
      args.insert(args.end(), {"--fault-chunk", "WITH RECURSIVE lost=close-mid-payload"});
    return args;
  }
};

// Each rowset of two rows as the application sees it: the return code, the rows fetched, the
// values and statuses of both rows, and the current row's number (0 where none is current).
struct Rowset {
  SQLRETURN rc;
  SQLULEN fetched;
  SQLUSMALLINT statuses[2];
  SQLBIGINT values[2];
  SQLULEN rowNumber;
};

TEST_P(FailingChunk, TheCallThatNeedsTheChunkFails) {
  const ChunkFailure& c = GetParam();
  const std::string failedState = c.lost ? "08S01" : "HY000";
  SQLHSTMT stmt = statement();
  ASSERT_EQ(
      SQLSetStmtAttr(stmt, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(c.cursorType), 0),
      SQL_SUCCESS);
  ASSERT_EQ(SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(2), 0),
            SQL_SUCCESS);
  const std::string sql = overflowingAtFive(c.lost ? "lost" : "c");
  const SQLRETURN executed = SQLExecDirect(stmt, text(sql.c_str()), SQL_NTS);
  SQLUINTEGER dead = SQL_CD_FALSE;
  if (!c.kept || c.cursorType != SQL_CURSOR_FORWARD_ONLY) {
    // The result is read whole as the statement runs: the execution fails.
    EXPECT_EQ(executed, SQL_ERROR);
    SQLINTEGER native = 0;
    diagnosticRows(stmt, &native);
    EXPECT_EQ(sqlState(stmt), failedState) << state(SQL_HANDLE_STMT, stmt);
    EXPECT_EQ(native, c.lost ? native : 7010);
  } else {
    ASSERT_EQ(executed, SQL_SUCCESS) << state(SQL_HANDLE_STMT, stmt);
    if (c.otherRequest != 0) {
      // The other statement's request reads the rest of the result first: it goes on after a
      // server error, and fails with the connection.
      SQLHSTMT other = statement();
      SQLRETURN rc = SQL_SUCCESS;
      if (c.otherRequest == 1) {
        rc = SQLExecDirect(other, text("select 1"), SQL_NTS);
      } else {
        ASSERT_EQ(SQLPrepare(other, text("select 1, 2"), SQL_NTS), SQL_SUCCESS);
        SQLSMALLINT columns = 0;
        rc = SQLNumResultCols(other, &columns);
        EXPECT_EQ(columns, c.lost ? 0 : 2);
      }
      EXPECT_EQ(rc, c.lost ? SQL_ERROR : SQL_SUCCESS) << state(SQL_HANDLE_STMT, other);
      EXPECT_EQ(sqlState(other), c.lost ? "08S01" : "");
      SQLFreeHandle(SQL_HANDLE_STMT, other);
    }
    SQLBIGINT values[2] = {};
    SQLLEN lengths[2] = {};
    ASSERT_EQ(SQLBindCol(stmt, 1, SQL_C_SBIGINT, values, 0, lengths), SQL_SUCCESS);
    SQLULEN fetched = 0;
    SQLUSMALLINT statuses[2] = {};
    ASSERT_EQ(SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0), SQL_SUCCESS);
    ASSERT_EQ(SQLSetStmtAttr(stmt, SQL_ATTR_ROW_STATUS_PTR, statuses, 0), SQL_SUCCESS);
    const Rowset expected[] = {{SQL_SUCCESS, 2, {SQL_ROW_SUCCESS, SQL_ROW_SUCCESS}, {1, 2}, 1},
                               {SQL_ERROR, 1, {SQL_ROW_SUCCESS, SQL_ROW_NOROW}, {3, 0}, 3},
                               {SQL_ERROR, 0, {SQL_ROW_NOROW, SQL_ROW_NOROW}, {0, 0}, 0}};
    const std::function<SQLRETURN()> fetches[] = {
        [&] { return SQLFetch(stmt); }, [&] { return SQLFetchScroll(stmt, SQL_FETCH_NEXT, 0); },
        [&] { return SQLExtendedFetch(stmt, SQL_FETCH_NEXT, 0, &fetched, statuses); }};
    const std::function<SQLRETURN()>& fetch = fetches[c.fetcher];
    for (std::size_t k = 0; k < 3; ++k) {
      SCOPED_TRACE("rowset " + std::to_string(k + 1));
      values[0] = values[1] = 0;
      fetched = 99;
      const SQLRETURN rc = fetch();
      EXPECT_EQ(rc, expected[k].rc) << state(SQL_HANDLE_STMT, stmt);
      EXPECT_EQ(fetched, expected[k].fetched);
      for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(statuses[row], expected[k].statuses[row]) << row;
        EXPECT_EQ(values[row], expected[k].values[row]) << row;
      }
      if (rc == SQL_ERROR) {
        SQLINTEGER native = 0;
        diagnosticRows(stmt, &native);
        EXPECT_EQ(sqlState(stmt), failedState) << state(SQL_HANDLE_STMT, stmt);
        EXPECT_EQ(native, c.lost ? native : 7010);
      }
      // Read after the diagnostics, which the call clears.
      SQLULEN rowNumber = 99;
      EXPECT_EQ(SQLGetStmtAttr(stmt, SQL_ATTR_ROW_NUMBER, &rowNumber, 0, nullptr), SQL_SUCCESS)
          << state(SQL_HANDLE_STMT, stmt);
      EXPECT_EQ(rowNumber, expected[k].rowNumber);
    }
  }
  EXPECT_EQ(SQLGetConnectAttr(dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr), SQL_SUCCESS);
  EXPECT_EQ(dead, static_cast<SQLUINTEGER>(c.lost ? SQL_CD_TRUE : SQL_CD_FALSE));
  EXPECT_EQ(SQLFreeHandle(SQL_HANDLE_STMT, stmt), SQL_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailingChunk,
    ::testing::Values(
        ChunkFailure{"keptErrorFetch", true, false, SQL_CURSOR_FORWARD_ONLY, 0, 0},
        ChunkFailure{"keptErrorFetchScroll", true, false, SQL_CURSOR_FORWARD_ONLY, 0, 1},
        ChunkFailure{"keptErrorExtendedFetch", true, false, SQL_CURSOR_FORWARD_ONLY, 0, 2},
        ChunkFailure{"keptErrorReadByAnotherRequest", true, false, SQL_CURSOR_FORWARD_ONLY, 1, 0},
        ChunkFailure{"keptErrorReadByADescription", true, false, SQL_CURSOR_FORWARD_ONLY, 2, 0},
        ChunkFailure{"keptErrorStatic", true, false, SQL_CURSOR_STATIC, 0, 0},
        ChunkFailure{"keptLostFetch", true, true, SQL_CURSOR_FORWARD_ONLY, 0, 0},
        ChunkFailure{"keptLostExtendedFetch", true, true, SQL_CURSOR_FORWARD_ONLY, 0, 2},
        ChunkFailure{"keptLostReadByAnotherRequest", true, true, SQL_CURSOR_FORWARD_ONLY, 1, 1},
        ChunkFailure{"keptLostReadByADescription", true, true, SQL_CURSOR_FORWARD_ONLY, 2, 0},
        ChunkFailure{"keptLostStatic", true, true, SQL_CURSOR_STATIC, 0, 0},
        ChunkFailure{"wholeErrorForwardOnly", false, false, SQL_CURSOR_FORWARD_ONLY, 0, 0},
        ChunkFailure{"wholeLostForwardOnly", false, true, SQL_CURSOR_FORWARD_ONLY, 0, 0}),
    [](const ::testing::TestParamInfo<ChunkFailure>& info) {
      return std::string(info.param.what);
    });

// The result's second chunk never comes (the server stalls). Whichever call waits for it, the
// execution for a result read whole or copied, the fetch that needs the fourth row of a kept
// one, or another statement's execution that must first read the kept rest, is ended by
// SQLCancel from another thread ("HY008") or by the query's time-out ("HYT00"), and the
// connection with it. The kept result's own statement then only lost its connection ("08S01").
struct StalledChunk {
  const char* what;
  bool kept;
  SQLULEN cursorType;
  bool timeLimit;  // SQL_ATTR_QUERY_TIMEOUT 1 instead of SQLCancel
  bool another;    // another statement's execution waits, after three rows of a kept result
};

void PrintTo(const StalledChunk& c, std::ostream* out) { *out << c.what; }

class WaitingForAChunk : public OdbcProgram, public ::testing::WithParamInterface<StalledChunk> {
 protected:
  std::vector<std::string> serverArgs() const override {
    std::vector<std::string> args = {"--chunk-rows", "3", "--fault-chunk",
                                     "WITH RECURSIVE stalled=stall"};
    if (GetParam().kept) args.push_back("--server-cursors");
    return args;
  }
};

TEST_P(WaitingForAChunk, EndsByCancelOrTimeLimit) {
  const StalledChunk& c = GetParam();
  SQLHSTMT stmt = statement();
  ASSERT_EQ(
      SQLSetStmtAttr(stmt, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(c.cursorType), 0),
      SQL_SUCCESS);
  SQLHSTMT waiter = c.another ? statement() : stmt;
  if (c.timeLimit) {
    ASSERT_EQ(SQLSetStmtAttr(waiter, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(1), 0),
              SQL_SUCCESS);
  }
  const char* sql =
      "WITH RECURSIVE stalled(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM stalled WHERE x < 10)"
      " SELECT x FROM stalled";
  const bool executionWaits = !c.kept || c.cursorType != SQL_CURSOR_FORWARD_ONLY;
  if (!executionWaits) {
    ASSERT_EQ(SQLExecDirect(stmt, text(sql), SQL_NTS), SQL_SUCCESS) << state(SQL_HANDLE_STMT, stmt);
    for (SQLBIGINT row = 1; row <= 3; ++row) {
      ASSERT_EQ(SQLFetch(stmt), SQL_SUCCESS) << state(SQL_HANDLE_STMT, stmt);
      SQLBIGINT value = 0;
      ASSERT_EQ(SQLGetData(stmt, 1, SQL_C_SBIGINT, &value, 0, nullptr), SQL_SUCCESS);
      EXPECT_EQ(value, row);
    }
  }
  SQLRETURN waited = SQL_SUCCESS;
  std::atomic<bool> done{false};
  const auto start = std::chrono::steady_clock::now();
  std::thread waiting([&] {
    waited = c.another        ? SQLExecDirect(waiter, text("select 1"), SQL_NTS)
             : executionWaits ? SQLExecDirect(stmt, text(sql), SQL_NTS)
                              : SQLFetch(stmt);
    done = true;
  });
  while (!done && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (!c.timeLimit && !done) {
      EXPECT_EQ(SQLCancel(waiter), SQL_SUCCESS);
    }
  }
  if (!done) {
    ADD_FAILURE() << "the call still waits after 5 s";
    // The stalled server would keep it waiting for good.
    server().stop();
  }
  waiting.join();
  EXPECT_EQ(waited, SQL_ERROR);
  EXPECT_EQ(sqlState(waiter), c.timeLimit ? "HYT00" : "HY008") << state(SQL_HANDLE_STMT, waiter);
  if (c.another) {
    EXPECT_EQ(SQLFetch(stmt), SQL_ERROR);
    EXPECT_EQ(sqlState(stmt), "08S01") << state(SQL_HANDLE_STMT, stmt);
    EXPECT_EQ(SQLFreeHandle(SQL_HANDLE_STMT, waiter), SQL_SUCCESS);
  }
  SQLUINTEGER dead = SQL_CD_FALSE;
  EXPECT_EQ(SQLGetConnectAttr(dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr), SQL_SUCCESS);
  EXPECT_EQ(dead, static_cast<SQLUINTEGER>(SQL_CD_TRUE));
  EXPECT_EQ(SQLFreeHandle(SQL_HANDLE_STMT, stmt), SQL_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WaitingForAChunk,
    ::testing::Values(
        StalledChunk{"keptFetchCancelled", true, SQL_CURSOR_FORWARD_ONLY, false, false},
        StalledChunk{"keptFetchTimedOut", true, SQL_CURSOR_FORWARD_ONLY, true, false},
        StalledChunk{"keptStaticCancelled", true, SQL_CURSOR_STATIC, false, false},
        StalledChunk{"keptStaticTimedOut", true, SQL_CURSOR_STATIC, true, false},
        StalledChunk{"keptRestCancelledInAnother", true, SQL_CURSOR_FORWARD_ONLY, false, true},
        StalledChunk{"keptRestTimedOutInAnother", true, SQL_CURSOR_FORWARD_ONLY, true, true},
        StalledChunk{"wholeCancelled", false, SQL_CURSOR_FORWARD_ONLY, false, false},
        StalledChunk{"wholeTimedOut", false, SQL_CURSOR_FORWARD_ONLY, true, false}),
    [](const ::testing::TestParamInfo<StalledChunk>& info) {
      return std::string(info.param.what);
    });

}  // namespace
