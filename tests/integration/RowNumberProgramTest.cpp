// SQL_ATTR_ROW_NUMBER as applications read it through the Driver Manager: the number in the
// whole result of the row a fetch or SQLSetPos made current. Where no row is current (no result,
// before the first row, after the last) the Driver Manager itself answers "24000", as ODBC has
// it. Each move's row number is checked against the id of the row it stands on (ids run 1, 2,
// 3, ...).
#include <cstddef>
#include <string>
#include <vector>

#include "tests/integration/OdbcProgram.h"

namespace integrationtest {
namespace {

SQLPOINTER flag(SQLULEN value) { return reinterpret_cast<SQLPOINTER>(value); }

// One call of a walk: a fetch in an orientation, or SQLSetPos on a row of the rowset.
struct Step {
  const char* name;
  bool setPos;
  SQLSMALLINT orientation;  // or SQLSetPos's operation
  SQLLEN offset;            // or SQLSetPos's row
  SQLRETURN rc;
  SQLULEN rowNumber;
};

constexpr bool fetch = false;
constexpr bool position = true;

class RowNumberProgramTest : public OdbcProgram {
 protected:
  // The row number; 0 when the answer is "24000", no row being current.
  static SQLULEN rowNumber(SQLHSTMT stmt) {
    SQLULEN number = 99;
    const SQLRETURN rc = SQLGetStmtAttr(stmt, SQL_ATTR_ROW_NUMBER, &number, 0, nullptr);
    if (rc == SQL_ERROR && sqlState(stmt) == "24000") return 0;
    EXPECT_EQ(rc, SQL_SUCCESS) << state(SQL_HANDLE_STMT, stmt);
    return number;
  }

  // Runs the query of ids 1..rows on a cursor of the type with the rowset size, then the steps;
  // after each, the row number, and where a row is current its id, as bound and as SQLGetData
  // reads it.
  void walk(SQLULEN cursorType, SQLULEN rowsetSize, int rows, const std::vector<Step>& steps) {
    numbered("t", rows);
    SQLHSTMT stmt = statement();
    ASSERT_EQ(SQLSetStmtAttr(stmt, SQL_ATTR_CURSOR_TYPE, flag(cursorType), 0), SQL_SUCCESS);
    ASSERT_EQ(SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, flag(rowsetSize), 0), SQL_SUCCESS);
    std::vector<SQLINTEGER> ids(rowsetSize);
    ASSERT_EQ(SQLBindCol(stmt, 1, SQL_C_SLONG, ids.data(), 0, nullptr), SQL_SUCCESS);
    SQLULEN fetched = 0;
    ASSERT_EQ(SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0), SQL_SUCCESS);
    run(stmt, "select id from t order by id");
    EXPECT_EQ(rowNumber(stmt), 0u) << "executed, nothing fetched";
    for (const Step& step : steps) {
      SCOPED_TRACE(step.name);
      const SQLRETURN rc =
          step.setPos ? SQLSetPos(stmt, static_cast<SQLSETPOSIROW>(step.offset),
                                  static_cast<SQLUSMALLINT>(step.orientation), SQL_LOCK_NO_CHANGE)
                      : SQLFetchScroll(stmt, step.orientation, step.offset);
      ASSERT_EQ(rc, step.rc) << state(SQL_HANDLE_STMT, stmt);
      EXPECT_EQ(rowNumber(stmt), step.rowNumber);
      if (step.rowNumber == 0 || step.rc == SQL_ERROR) continue;
      // The current row's id, in the bound rowset: its first row after a fetch, the row
      // SQLSetPos named after that.
      const SQLLEN index = step.setPos ? step.offset - 1 : 0;
      EXPECT_EQ(static_cast<SQLULEN>(ids[static_cast<std::size_t>(index)]), step.rowNumber);
      // SQLGetData reads that row too; a forward-only cursor cannot go back to the first of the
      // rows a fetch delivered.
      SQLINTEGER read = 0;
      const SQLRETURN got = SQLGetData(stmt, 1, SQL_C_SLONG, &read, 0, nullptr);
      if (cursorType == SQL_CURSOR_FORWARD_ONLY && fetched > 1) {
        EXPECT_EQ(got, SQL_ERROR);
        EXPECT_EQ(sqlState(stmt), "HYC00");
      } else {
        EXPECT_EQ(got, SQL_SUCCESS) << state(SQL_HANDLE_STMT, stmt);
        EXPECT_EQ(static_cast<SQLULEN>(read), step.rowNumber);
      }
    }
    EXPECT_EQ(SQLCloseCursor(stmt), SQL_SUCCESS);
    EXPECT_EQ(rowNumber(stmt), 0u) << "cursor closed";
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  }

  // Qt's QSqlQuery::last() on a scrollable query, and its count of rows: at() + 1, where at() is
  // the row number less one.
  void qtLast(int rows) {
    SQLHSTMT stmt = statement();
    ASSERT_EQ(SQLSetStmtAttr(stmt, SQL_ATTR_CURSOR_TYPE, flag(SQL_CURSOR_STATIC), 0), SQL_SUCCESS);
    run(stmt,
        "with recursive c(x) as (select 1 union all select x + 1 from c where x < " +
            std::to_string(rows) + ") select x from c");
    ASSERT_EQ(SQLFetchScroll(stmt, SQL_FETCH_LAST, 0), SQL_SUCCESS);
    const SQLULEN at = rowNumber(stmt) - 1;
    EXPECT_EQ(at + 1, static_cast<SQLULEN>(rows));
    SQLINTEGER last = 0;
    EXPECT_EQ(SQLGetData(stmt, 1, SQL_C_SLONG, &last, 0, nullptr), SQL_SUCCESS);
    EXPECT_EQ(last, rows);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  }

  // The forward-only walk over three rows, one at a time and two at a time.
  void forwardOnlyWalks() {
    walk(SQL_CURSOR_FORWARD_ONLY, 1, 3,
         {{"next", fetch, SQL_FETCH_NEXT, 0, SQL_SUCCESS, 1},
          {"next", fetch, SQL_FETCH_NEXT, 0, SQL_SUCCESS, 2},
          {"next", fetch, SQL_FETCH_NEXT, 0, SQL_SUCCESS, 3},
          {"past the end", fetch, SQL_FETCH_NEXT, 0, SQL_NO_DATA, 0},
          {"still past the end", fetch, SQL_FETCH_NEXT, 0, SQL_NO_DATA, 0}});
    exec("drop table t");
    walk(SQL_CURSOR_FORWARD_ONLY, 2, 5,
         {{"rowset 1-2", fetch, SQL_FETCH_NEXT, 0, SQL_SUCCESS, 1},
          // A forward-only cursor does not position (its attributes say so): the row stays.
          {"positioning refused", position, SQL_POSITION, 2, SQL_ERROR, 1},
          {"rowset 3-4", fetch, SQL_FETCH_NEXT, 0, SQL_SUCCESS, 3},
          {"short rowset 5", fetch, SQL_FETCH_NEXT, 0, SQL_SUCCESS, 5},
          {"past the end", fetch, SQL_FETCH_NEXT, 0, SQL_NO_DATA, 0}});
  }
};

// A server that keeps results on its side and hands them out three rows at a time.
class ServerKeptRowNumberProgramTest : public RowNumberProgramTest {
 protected:
  std::vector<std::string> serverArgs() const override {
    return {"--server-cursors", "--chunk-rows", "3"};
  }
};

TEST_F(RowNumberProgramTest, AStaticCursorNumbersTheRowEachMoveMakesCurrent) {
  // The orientations other drivers answer 1, 3, 1, 2, 1 for.
  walk(SQL_CURSOR_STATIC, 1, 3,
       {{"next", fetch, SQL_FETCH_NEXT, 0, SQL_SUCCESS, 1},
        {"last", fetch, SQL_FETCH_LAST, 0, SQL_SUCCESS, 3},
        {"first", fetch, SQL_FETCH_FIRST, 0, SQL_SUCCESS, 1},
        {"absolute 2", fetch, SQL_FETCH_ABSOLUTE, 2, SQL_SUCCESS, 2},
        {"prior", fetch, SQL_FETCH_PRIOR, 0, SQL_SUCCESS, 1},
        {"before the start", fetch, SQL_FETCH_PRIOR, 0, SQL_NO_DATA, 0},
        {"next from the start", fetch, SQL_FETCH_NEXT, 0, SQL_SUCCESS, 1},
        {"relative 2", fetch, SQL_FETCH_RELATIVE, 2, SQL_SUCCESS, 3},
        {"absolute -2", fetch, SQL_FETCH_ABSOLUTE, -2, SQL_SUCCESS, 2},
        {"past the end", fetch, SQL_FETCH_ABSOLUTE, 4, SQL_NO_DATA, 0},
        {"prior from the end", fetch, SQL_FETCH_PRIOR, 0, SQL_SUCCESS, 3},
        {"next past the end", fetch, SQL_FETCH_NEXT, 0, SQL_NO_DATA, 0},
        {"absolute 0", fetch, SQL_FETCH_ABSOLUTE, 0, SQL_NO_DATA, 0}});
}

TEST_F(RowNumberProgramTest, ARowsetNumbersItsFirstRowOrTheRowSQLSetPosChose) {
  walk(SQL_CURSOR_STATIC, 2, 5,
       {{"first rowset", fetch, SQL_FETCH_FIRST, 0, SQL_SUCCESS, 1},
        {"its second row", position, SQL_POSITION, 2, SQL_SUCCESS, 2},
        {"its first row", position, SQL_POSITION, 1, SQL_SUCCESS, 1},
        {"rowset 3-4", fetch, SQL_FETCH_NEXT, 0, SQL_SUCCESS, 3},
        {"row 4 refreshed", position, SQL_REFRESH, 2, SQL_SUCCESS, 4},
        {"last rowset 4-5", fetch, SQL_FETCH_LAST, 0, SQL_SUCCESS, 4},
        {"row 5", position, SQL_POSITION, 2, SQL_SUCCESS, 5},
        {"a row beyond the rowset", position, SQL_POSITION, 3, SQL_ERROR, 5},
        {"prior rowset 2-3", fetch, SQL_FETCH_PRIOR, 0, SQL_SUCCESS, 2},
        {"short rowset 5", fetch, SQL_FETCH_ABSOLUTE, 5, SQL_SUCCESS, 5},
        {"past the end", fetch, SQL_FETCH_NEXT, 0, SQL_NO_DATA, 0}});
}

TEST_F(RowNumberProgramTest, AForwardOnlyCursorNumbersItsRows) { forwardOnlyWalks(); }

TEST_F(ServerKeptRowNumberProgramTest, AForwardOnlyCursorNumbersTheRowsTheServerHandsOut) {
  forwardOnlyWalks();
}

TEST_F(RowNumberProgramTest, WithoutAResultNoRowIsCurrent) {
  SQLHSTMT stmt = statement();
  EXPECT_EQ(rowNumber(stmt), 0u) << "a fresh statement";
  run(stmt, "create table e (id integer)");
  EXPECT_EQ(rowNumber(stmt), 0u) << "a command";
  run(stmt, "select id from e");
  EXPECT_EQ(SQLFetch(stmt), SQL_NO_DATA);
  EXPECT_EQ(rowNumber(stmt), 0u) << "an empty result";
  EXPECT_EQ(SQLSetStmtAttr(stmt, SQL_ATTR_ROW_NUMBER, flag(1), 0), SQL_ERROR);
  EXPECT_EQ(sqlState(stmt), "HY017");
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

TEST_F(RowNumberProgramTest, QtsLastCountsEveryRow) { qtLast(50000); }

TEST_F(ServerKeptRowNumberProgramTest, QtsLastCountsEveryRowTheServerKept) { qtLast(50000); }

}  // namespace
}  // namespace integrationtest
