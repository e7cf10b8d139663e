// The module's SQLBulkOperations and SQLSetPos called directly against the development server:
// rows added from bound rowsets in both layouts, and positioning and refreshing within the rowset
// of a static result, which leave the next fetch as it would have been.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "tests/windows/LoadedDriver.h"

namespace {

using windowstest::Cell;
using windowstest::Diagnostic;
using windowstest::utf16;
using Rows = std::vector<std::vector<Cell>>;

// SQLSetStmtAttr takes integer attribute values cast to SQLPOINTER.
SQLPOINTER integer(SQLULEN value) { return reinterpret_cast<SQLPOINTER>(value); }

// The largest rowset any case uses; every bound array has this many elements.
constexpr std::size_t kMaxRows = 3;
// Elements per text buffer: SQLWCHAR units for name, bytes for note.
constexpr std::size_t kTextUnits = 32;
// Not a status the driver writes: an element it must leave alone keeps it.
constexpr SQLUSMALLINT kUntouched = 99;

// Adding through SQLBulkOperations, or through SQLSetPos with SQL_ADD on a static cursor with
// SQL_CONCUR_LOCK.
enum class Route { bulkOperations, setPosUnderLock };
enum class Layout { columnWise, rowWiseWithOffset };

// How a text value is given: its length, SQL_NTS, a NULL indicator, or SQL_COLUMN_IGNORE.
enum class Given { counted, terminated, null, ignored };

// One rowset row in the row-wise layout.
struct RowBuffer {
  SQLINTEGER id;
  SQLLEN idIndicator;
  SQLWCHAR name[kTextUnits];
  SQLLEN nameIndicator;
  SQLCHAR note[kTextUnits];
  SQLLEN noteIndicator;
};

// The three columns id, name (SQL_C_WCHAR) and note (SQL_C_CHAR) of a rowset, bound column-wise,
// or row-wise behind a bind offset of one row.
class BoundRows {
 public:
  // Only the flag is chosen here; both layouts' storage exists, and the accessors pick one.
  explicit BoundRows(Layout layout) : rowWise_(layout == Layout::rowWiseWithOffset) {}

  // The bind offset is one RowBuffer, so the driver finds element k at &rows_[0] plus one stride
  // plus k strides, which is rows_[k + 1].
  SQLINTEGER& id(std::size_t row) { return rowWise_ ? rows_[row + 1].id : ids_[row]; }
  SQLLEN& idIndicator(std::size_t row) {
    return rowWise_ ? rows_[row + 1].idIndicator : idIndicators_[row];
  }
  SQLWCHAR* name(std::size_t row) { return rowWise_ ? rows_[row + 1].name : names_[row]; }
  SQLLEN& nameIndicator(std::size_t row) {
    return rowWise_ ? rows_[row + 1].nameIndicator : nameIndicators_[row];
  }
  SQLCHAR* note(std::size_t row) { return rowWise_ ? rows_[row + 1].note : notes_[row]; }
  SQLLEN& noteIndicator(std::size_t row) {
    return rowWise_ ? rows_[row + 1].noteIndicator : noteIndicators_[row];
  }

  // Template so any object with the ODBC entry points serves. ASSERT_EQ inside a void function
  // returns from it on failure, which callers detect with ASSERT_NO_FATAL_FAILURE.
  template <typename Odbc>
  void bind(Odbc& odbc, SQLHSTMT stmt) {
    if (rowWise_) {
      // The stride and the offset pointer are set before the bindings that they shift.
      ASSERT_EQ(odbc.SQLSetStmtAttr(stmt, SQL_ATTR_ROW_BIND_TYPE, integer(sizeof(RowBuffer)), 0),
                SQL_SUCCESS);
      ASSERT_EQ(odbc.SQLSetStmtAttr(stmt, SQL_ATTR_ROW_BIND_OFFSET_PTR, &offset_, 0), SQL_SUCCESS);
      ASSERT_EQ(odbc.SQLBindCol(stmt, 1, SQL_C_SLONG, &rows_[0].id, 0, &rows_[0].idIndicator),
                SQL_SUCCESS);
      // The buffer length is in bytes: 32 SQLWCHAR units.
      ASSERT_EQ(odbc.SQLBindCol(stmt, 2, SQL_C_WCHAR, rows_[0].name, sizeof rows_[0].name,
                                &rows_[0].nameIndicator),
                SQL_SUCCESS);
      ASSERT_EQ(odbc.SQLBindCol(stmt, 3, SQL_C_CHAR, rows_[0].note, sizeof rows_[0].note,
                                &rows_[0].noteIndicator),
                SQL_SUCCESS);
      return;
    }
    // Column-wise binding is set explicitly instead of relying on the handle's current bind type.
    ASSERT_EQ(odbc.SQLSetStmtAttr(stmt, SQL_ATTR_ROW_BIND_TYPE, integer(SQL_BIND_BY_COLUMN), 0),
              SQL_SUCCESS);
    ASSERT_EQ(odbc.SQLBindCol(stmt, 1, SQL_C_SLONG, ids_, 0, idIndicators_), SQL_SUCCESS);
    // For column-wise arrays the buffer length is also the stride between elements.
    ASSERT_EQ(odbc.SQLBindCol(stmt, 2, SQL_C_WCHAR, names_, sizeof names_[0], nameIndicators_),
              SQL_SUCCESS);
    ASSERT_EQ(odbc.SQLBindCol(stmt, 3, SQL_C_CHAR, notes_, sizeof notes_[0], noteIndicators_),
              SQL_SUCCESS);
  }

 private:
  bool rowWise_;
  // One RowBuffer more than kMaxRows, since element 0 lies under the offset and is never used.
  std::array<RowBuffer, kMaxRows + 1> rows_{};
  // The driver reads this through the offset pointer, so it lives as long as the bindings.
  SQLLEN offset_ = sizeof(RowBuffer);
  SQLINTEGER ids_[kMaxRows] = {};
  SQLLEN idIndicators_[kMaxRows] = {};
  SQLWCHAR names_[kMaxRows][kTextUnits] = {};
  SQLLEN nameIndicators_[kMaxRows] = {};
  SQLCHAR notes_[kMaxRows][kTextUnits] = {};
  SQLLEN noteIndicators_[kMaxRows] = {};
};

// One row as the application fills it for adding, and what becomes of it.
struct AddedRow {
  SQLINTEGER id;
  std::u16string name;
  Given nameGiven;
  std::string note;
  Given noteGiven;
  bool ignored = false;  // SQL_ROW_IGNORE in the row operation array
  bool fails = false;    // its id is taken
};

// A counted value is followed by text that is not part of it.
template <typename Text>
SQLLEN fillText(void* buffer, const Text& value, Given given) {
  using Unit = typename Text::value_type;
  Text stored = value;
  if (given == Given::counted) stored += static_cast<Unit>('#');
  std::memcpy(buffer, stored.c_str(), (stored.size() + 1) * sizeof(Unit));
  switch (given) {
    case Given::counted:
      return static_cast<SQLLEN>(value.size() * sizeof(Unit));
    case Given::terminated:
      return SQL_NTS;
    case Given::null:
      return SQL_NULL_DATA;
    case Given::ignored:
      return SQL_COLUMN_IGNORE;
  }
  // Reached only for a value outside the enumeration.
  return 0;
}

// What the table should hold for a value given that way: NULL for a NULL indicator, the column
// default (or NULL where there is none) for an ignored column, otherwise the text itself.
Cell storedText(const std::u16string& value, Given given, const char16_t* columnDefault) {
  if (given == Given::null) return std::nullopt;
  if (given == Given::ignored) return columnDefault ? Cell(columnDefault) : std::nullopt;
  return value;
}

class PositionedExports : public windowstest::ConnectedDriverTest {
 protected:
  // Returns early when the base setup failed or skipped the test. Table w gets seed rows 1 to 6
  // whose note takes the default 'dflt'; table ten gets rows 1 to 10 with labels.
  void SetUp() override {
    ConnectedDriverTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(
        run(u"create table w (id integer primary key, name text, note text default 'dflt')"));
    ASSERT_NO_FATAL_FAILURE(run(u"create table ten (id integer, label text)"));
    for (int id = 1; id <= 10; ++id) {
      const std::u16string row = utf16(std::to_string(id));
      if (id <= 6) {
        ASSERT_NO_FATAL_FAILURE(run(u"insert into w (id, name) values (" + row + u", 'seed')"));
      }
      ASSERT_NO_FATAL_FAILURE(run(u"insert into ten values (" + row + u", '" + label(id) + u"')"));
    }
  }

  // Each label ends in a character outside ASCII.
  static std::u16string label(int id) { return u"Zeile " + utf16(std::to_string(id)) + u" \u2713"; }

  SQLRETURN setAttr(SQLINTEGER attribute, SQLPOINTER value) {
    return odbc.SQLSetStmtAttr(stmt, attribute, value, 0);
  }
};

class AddedRows : public PositionedExports,
                  public ::testing::WithParamInterface<std::tuple<Route, Layout>> {};

TEST_P(AddedRows, ReachTheTableWithTheirStatusesAndTheResultFetchesOn) {
  // Each case runs on the same statement handle and leaves table w as it found it.
  const Route route = std::get<0>(GetParam());
  const Layout layout = std::get<1>(GetParam());
  const std::u16string quoted = u"O'Brien \\ ? -- \"x\"";
  const struct {
    const char* title;
    std::vector<AddedRow> rows;
  } cases[] = {
      {"counted and terminated wide text, a NULL",
       {{100, u"caf\u00e9 \u00fc", Given::counted, "one", Given::terminated},
        {101, u"\u03a9mega \U0001F600", Given::terminated, "", Given::null}}},
      {"quotes, a backslash, a marker and a comment in the values",
       {{110, quoted, Given::counted, "x'); drop table w; --", Given::counted},
        {111, u"", Given::null, "?", Given::terminated},
        {112, u"\u201cq\u201d", Given::terminated, "it's", Given::counted}}},
      {"an ignored row and an ignored column",
       {{120, u"eins", Given::terminated, "n1", Given::terminated},
        {121, u"zwei", Given::terminated, "n2", Given::terminated, true},
        {122, u"drei", Given::counted, "n3", Given::ignored}}},
      {"a taken key on row 2 of 3",
       {{130, u"a", Given::terminated, "n", Given::terminated},
        {1, u"b", Given::terminated, "n", Given::terminated, false, true},
        {132, u"\u00e7", Given::terminated, "n", Given::terminated}}},
      {"taken keys on every row",
       {{2, u"a", Given::terminated, "n", Given::terminated, false, true},
        {3, u"b", Given::terminated, "n", Given::terminated, false, true}}},
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // The rowset size is the case's row count, 2 or 3.
    const std::size_t size = c.rows.size();
    BoundRows bound(layout);
    // Fresh arrays per case, attached again to the handle below.
    SQLUSMALLINT statuses[kMaxRows] = {};
    SQLUSMALLINT operations[kMaxRows] = {};
    ASSERT_EQ(setAttr(SQL_ATTR_ROW_ARRAY_SIZE, integer(size)), SQL_SUCCESS);
    ASSERT_EQ(setAttr(SQL_ATTR_ROW_STATUS_PTR, statuses), SQL_SUCCESS);
    // The SQLSetPos route needs a static cursor under SQL_CONCUR_LOCK; reading the attribute back
    // shows the driver kept that concurrency.
    if (route == Route::setPosUnderLock) {
      ASSERT_EQ(setAttr(SQL_ATTR_CURSOR_TYPE, integer(SQL_CURSOR_STATIC)), SQL_SUCCESS);
      ASSERT_EQ(setAttr(SQL_ATTR_CONCURRENCY, integer(SQL_CONCUR_LOCK)), SQL_SUCCESS);
      SQLULEN concurrency = 0;
      ASSERT_EQ(odbc.SQLGetStmtAttr(stmt, SQL_ATTR_CONCURRENCY, &concurrency, 0, nullptr),
                SQL_SUCCESS);
      ASSERT_EQ(concurrency, SQLULEN{SQL_CONCUR_LOCK});
    }
    // Only the seed rows are read, so added rows with ids from 100 never enter this result.
    std::u16string select = u"select id, name, note from w where id < 100 order by id";
    ASSERT_EQ(odbc.SQLExecDirectW(stmt, windowstest::wide(select), SQL_NTS), SQL_SUCCESS);
    ASSERT_NO_FATAL_FAILURE(bound.bind(odbc, stmt));
    // SQLSetPos needs a rowset; the first one holds seed rows 1 to size.
    ASSERT_EQ(odbc.SQLFetchScroll(stmt, SQL_FETCH_NEXT, 0), SQL_SUCCESS);
    ASSERT_EQ(bound.id(0), 1);

    Rows expected;
    std::vector<SQLUSMALLINT> expectedStatuses;
    for (std::size_t i = 0; i < size; ++i) {
      const AddedRow& row = c.rows[i];
      // The fetched rowset's buffers are overwritten with the rows to add.
      bound.id(i) = row.id;
      bound.idIndicator(i) = 0;
      bound.nameIndicator(i) = fillText(bound.name(i), row.name, row.nameGiven);
      bound.noteIndicator(i) = fillText(bound.note(i), row.note, row.noteGiven);
      operations[i] = row.ignored ? SQL_ROW_IGNORE : SQL_ROW_PROCEED;
      // An ignored row's status must keep kUntouched.
      statuses[i] = kUntouched;
      expectedStatuses.push_back(row.ignored ? kUntouched
                                             : (row.fails ? SQL_ROW_ERROR : SQL_ROW_ADDED));
      if (row.ignored || row.fails) continue;
      // Only rows that should reach the table are expected. Each note byte widens to one unit,
      // which holds for the ASCII notes used here.
      expected.push_back(
          {utf16(std::to_string(row.id)), storedText(row.name, row.nameGiven, nullptr),
           storedText(std::u16string(row.note.begin(), row.note.end()), row.noteGiven, u"dflt")});
    }
    // The operation array is attached just for the add and detached straight after, before any
    // other call depends on it.
    ASSERT_EQ(setAttr(SQL_ATTR_ROW_OPERATION_PTR, operations), SQL_SUCCESS);
    const SQLRETURN rc = route == Route::bulkOperations
                             ? odbc.SQLBulkOperations(stmt, SQL_ADD)
                             : odbc.SQLSetPos(stmt, 0, SQL_ADD, SQL_LOCK_NO_CHANGE);
    // Read before the next call on the handle, which clears its records.
    const std::vector<Diagnostic> records = diagnostics(stmt);
    ASSERT_EQ(setAttr(SQL_ATTR_ROW_OPERATION_PTR, nullptr), SQL_SUCCESS);
    std::size_t failures = 0;
    for (std::size_t i = 0; i < size; ++i) {
      EXPECT_EQ(statuses[i], expectedStatuses[i]) << "row " << i + 1;
      if (!c.rows[i].fails) continue;
      ++failures;
      bool warned = false;
      bool serverRecord = false;
      // A failed row must have the 01S01 record and at least one other record naming the same row
      // number.
      for (const Diagnostic& record : records) {
        if (record.rowNumber != static_cast<SQLLEN>(i + 1)) continue;
        (record.state == "01S01" ? warned : serverRecord) = true;
      }
      EXPECT_TRUE(warned) << "01S01 for row " << i + 1;
      EXPECT_TRUE(serverRecord) << "the server's record for row " << i + 1;
    }
    // No failure gives SQL_SUCCESS, failure on every row SQL_ERROR, anything between
    // SQL_SUCCESS_WITH_INFO: the taken key on row 2 of 3 gives 1 of 3, with info; two taken keys
    // out of two give SQL_ERROR.
    EXPECT_EQ(rc, failures == 0      ? SQL_SUCCESS
                  : failures == size ? SQL_ERROR
                                     : SQL_SUCCESS_WITH_INFO);

    // The result reads on from where it stood.
    ASSERT_EQ(odbc.SQLFetchScroll(stmt, SQL_FETCH_NEXT, 0), SQL_SUCCESS);
    // The first rowset held rows 1 to size, so the next one starts at size + 1, for example 4
    // after a rowset of 3.
    EXPECT_EQ(bound.id(0), static_cast<SQLINTEGER>(size + 1));
    EXPECT_EQ(statuses[0], SQL_ROW_SUCCESS);
    // The cursor is closed before the table is read back through the same driver.
    ASSERT_EQ(odbc.SQLCloseCursor(stmt), SQL_SUCCESS);

    EXPECT_EQ(query(u"select id, name, note from w where id >= 100 order by id", {1, 2, 3}),
              expected);
    // The seed rows behind the overwritten buffers keep their values, so adding did not update the
    // rows that were fetched.
    EXPECT_EQ(query(u"select id, name, note from w where id < 4", {1, 2, 3}),
              (Rows{{u"1", u"seed", u"dflt"}, {u"2", u"seed", u"dflt"}, {u"3", u"seed", u"dflt"}}));
    // Removing the added rows frees their ids and lets the next case start from the seed rows
    // alone.
    ASSERT_NO_FATAL_FAILURE(run(u"delete from w where id >= 100"));
  }
}

// Runs the test for all four route and layout pairs, named after them.
INSTANTIATE_TEST_SUITE_P(
    RoutesAndLayouts, AddedRows,
    ::testing::Combine(::testing::Values(Route::bulkOperations, Route::setPosUnderLock),
                       ::testing::Values(Layout::columnWise, Layout::rowWiseWithOffset)),
    [](const ::testing::TestParamInfo<std::tuple<Route, Layout>>& info) {
      return std::string(std::get<0>(info.param) == Route::bulkOperations ? "BulkOperations"
                                                                          : "SetPosUnderLock") +
             (std::get<1>(info.param) == Layout::columnWise ? "ColumnWise" : "RowWiseWithOffset");
    });

TEST_F(PositionedExports, AddsToATableNamedOutsideAsciiThroughItsColumnNames) {
  // Quoted identifiers outside ASCII; the added rows must reach them through the result's own
  // table and column names.
  ASSERT_NO_FATAL_FAILURE(
      run(u"create table \"caf\u00e9\" (\"na\u00efve\" integer, \"\u03a9 mega\" text)"));
  std::u16string select = u"select \"na\u00efve\", \"\u03a9 mega\" from \"caf\u00e9\"";
  // No fetch comes first: the add uses the bound arrays with no rowset fetched.
  ASSERT_EQ(odbc.SQLExecDirectW(stmt, windowstest::wide(select), SQL_NTS), SQL_SUCCESS);
  SQLINTEGER numbers[2] = {7, 8};
  SQLWCHAR texts[2][8] = {};
  SQLLEN lengths[2] = {SQL_NTS, SQL_NTS};
  // Terminators are copied too: three units plus zero, and a character outside the basic plane,
  // which takes two UTF-16 units, plus zero.
  std::memcpy(texts[0], u"\u00e9t\u00e9", 4 * sizeof(SQLWCHAR));
  std::memcpy(texts[1], u"\U0001F600", 3 * sizeof(SQLWCHAR));
  ASSERT_EQ(setAttr(SQL_ATTR_ROW_ARRAY_SIZE, integer(2)), SQL_SUCCESS);
  // A null indicator pointer for the integer column, which has a fixed length.
  ASSERT_EQ(odbc.SQLBindCol(stmt, 1, SQL_C_SLONG, numbers, 0, nullptr), SQL_SUCCESS);
  ASSERT_EQ(odbc.SQLBindCol(stmt, 2, SQL_C_WCHAR, texts, sizeof texts[0], lengths), SQL_SUCCESS);
  ASSERT_EQ(odbc.SQLBulkOperations(stmt, SQL_ADD), SQL_SUCCESS) << firstState(stmt);
  ASSERT_EQ(odbc.SQLCloseCursor(stmt), SQL_SUCCESS);
  EXPECT_EQ(query(select + u" order by 1", {1, 2}),
            (Rows{{u"7", u"\u00e9t\u00e9"}, {u"8", u"\U0001F600"}}));
}

// Data at execution gathers one value a column, which cannot serve a rowset.
TEST_F(PositionedExports, DataAtExecutionIsRefusedBeforeAnyRowIsSent) {
  // Both data-at-execution forms, given on row 2 only, while row 1 is complete.
  for (const SQLLEN indicator : {SQLLEN{SQL_DATA_AT_EXEC}, SQLLEN{SQL_LEN_DATA_AT_EXEC(5)}}) {
    SCOPED_TRACE(indicator);
    std::u16string select = u"select id, name from w";
    ASSERT_EQ(odbc.SQLExecDirectW(stmt, windowstest::wide(select), SQL_NTS), SQL_SUCCESS);
    SQLINTEGER ids[2] = {50, 51};
    // The rest of each array is zero, so both names are terminated.
    SQLCHAR names[2][8] = {{'a'}, {'b'}};
    SQLLEN lengths[2] = {SQL_NTS, indicator};
    ASSERT_EQ(setAttr(SQL_ATTR_ROW_ARRAY_SIZE, integer(2)), SQL_SUCCESS);
    ASSERT_EQ(odbc.SQLBindCol(stmt, 1, SQL_C_SLONG, ids, 0, nullptr), SQL_SUCCESS);
    ASSERT_EQ(odbc.SQLBindCol(stmt, 2, SQL_C_CHAR, names, sizeof names[0], lengths), SQL_SUCCESS);
    EXPECT_EQ(odbc.SQLBulkOperations(stmt, SQL_ADD), SQL_ERROR);
    EXPECT_EQ(firstState(stmt), "HYC00");
    ASSERT_EQ(odbc.SQLCloseCursor(stmt), SQL_SUCCESS);
    // The count stays at the six seed rows, so row 1 was not added either.
    EXPECT_EQ(query(u"select count(*) from w", {1}), (Rows{{u"6"}}));
  }
}

// SQL_C_CHAR text is in the application's code page both ways: a row fetched that way and added
// again keeps its characters.
TEST_F(PositionedExports, NarrowTextFetchedAndAddedAgainKeepsItsCharacters) {
  // Gives the name a character outside ASCII, so its SQL_C_CHAR form depends on the code page.
  ASSERT_NO_FATAL_FAILURE(run(u"update w set name = 'caf\u00e9' where id = 1"));
  std::u16string select = u"select id, name from w where id = 1";
  ASSERT_EQ(odbc.SQLExecDirectW(stmt, windowstest::wide(select), SQL_NTS), SQL_SUCCESS);
  SQLINTEGER id = 0;
  SQLCHAR name[16] = {};
  SQLLEN nameLength = 0;
  ASSERT_EQ(odbc.SQLBindCol(stmt, 1, SQL_C_SLONG, &id, 0, nullptr), SQL_SUCCESS);
  ASSERT_EQ(odbc.SQLBindCol(stmt, 2, SQL_C_CHAR, name, sizeof name, &nameLength), SQL_SUCCESS);
  ASSERT_EQ(odbc.SQLFetchScroll(stmt, SQL_FETCH_NEXT, 0), SQL_SUCCESS);
  // The add reuses the fetched name buffer and the length the fetch wrote into nameLength; only
  // the key changes so the row is not a duplicate.
  id = 40;
  ASSERT_EQ(odbc.SQLBulkOperations(stmt, SQL_ADD), SQL_SUCCESS) << firstState(stmt);
  ASSERT_EQ(odbc.SQLCloseCursor(stmt), SQL_SUCCESS);
  EXPECT_EQ(query(u"select name from w where id = 40", {1}), (Rows{{u"caf\u00e9"}}));
}

// What the bound buffers show after a fetch.
struct Rowset {
  std::vector<SQLINTEGER> ids;
  std::vector<SQLUSMALLINT> statuses;
  SQLULEN fetched;
  // Lets EXPECT_EQ compare whole rowsets; PrintTo, found by argument-dependent lookup, makes a
  // mismatch print its fields.
  bool operator==(const Rowset& other) const {
    return ids == other.ids && statuses == other.statuses && fetched == other.fetched;
  }
};

void PrintTo(const Rowset& rowset, std::ostream* out) {
  *out << "ids";
  for (SQLINTEGER id : rowset.ids) *out << ' ' << id;
  *out << ", statuses";
  for (SQLUSMALLINT status : rowset.statuses) *out << ' ' << status;
  *out << ", fetched " << rowset.fetched;
}

// A static result of ten rows read three at a time, id bound, the label read by SQLGetData.
class RowsetOfTen : public PositionedExports {
 protected:
  // SQL_CLOSE first, its result unchecked since no cursor may be open. All attributes are set
  // before executing, and only id is bound; the label is read by SQLGetData.
  void open(SQLULEN concurrency = SQL_CONCUR_READ_ONLY) {
    odbc.SQLFreeStmt(stmt, SQL_CLOSE);
    ASSERT_EQ(setAttr(SQL_ATTR_CURSOR_TYPE, integer(SQL_CURSOR_STATIC)), SQL_SUCCESS);
    ASSERT_EQ(setAttr(SQL_ATTR_CONCURRENCY, integer(concurrency)), SQL_SUCCESS);
    ASSERT_EQ(setAttr(SQL_ATTR_ROW_ARRAY_SIZE, integer(3)), SQL_SUCCESS);
    ASSERT_EQ(setAttr(SQL_ATTR_ROW_STATUS_PTR, statuses), SQL_SUCCESS);
    ASSERT_EQ(setAttr(SQL_ATTR_ROWS_FETCHED_PTR, &fetched), SQL_SUCCESS);
    std::u16string select = u"select id, label from ten order by id";
    ASSERT_EQ(odbc.SQLExecDirectW(stmt, windowstest::wide(select), SQL_NTS), SQL_SUCCESS);
    ASSERT_EQ(odbc.SQLBindCol(stmt, 1, SQL_C_SLONG, ids, 0, nullptr), SQL_SUCCESS);
  }

  // The ids of the rows the fetch delivered; the elements after them are not written.
  Rowset rowset() const {
    return {std::vector<SQLINTEGER>(ids, ids + std::min<SQLULEN>(fetched, 3)),
            {statuses[0], statuses[1], statuses[2]},
            fetched};
  }

  // Sentinels that show which elements a refresh wrote.
  void overwriteBuffers() {
    for (std::size_t i = 0; i < 3; ++i) {
      ids[i] = -1;
      statuses[i] = kUntouched;
    }
  }

  // Reads column 2 of the current row through SQLGetData.
  Cell currentLabel() { return cellText(stmt, 2); }

  SQLINTEGER ids[3] = {};
  SQLUSMALLINT statuses[3] = {};
  SQLULEN fetched = 0;
};

TEST_F(RowsetOfTen, PositionAndRefreshLeaveTheNextFetchAsItWas) {
  const struct {
    SQLUSMALLINT operation;
    SQLSETPOSIROW row;
  } operations[] = {{SQL_POSITION, 1}, {SQL_POSITION, 2}, {SQL_POSITION, 3},
                    {SQL_REFRESH, 0},  {SQL_REFRESH, 1},  {SQL_REFRESH, 3}};
  const struct {
    SQLSMALLINT orientation;
    SQLLEN offset;
    SQLINTEGER firstId;
  } fetches[] = {{SQL_FETCH_NEXT, 0, 7},     {SQL_FETCH_PRIOR, 0, 1},
                 {SQL_FETCH_RELATIVE, 1, 5}, {SQL_FETCH_RELATIVE, -1, 3},
                 {SQL_FETCH_ABSOLUTE, 9, 9}, {SQL_FETCH_FIRST, 0, 1},
                 {SQL_FETCH_LAST, 0, 8}};
  ASSERT_NO_FATAL_FAILURE(open());
  const Rowset standing{{4, 5, 6}, {SQL_ROW_SUCCESS, SQL_ROW_SUCCESS, SQL_ROW_SUCCESS}, 3};
  for (const auto& fetch : fetches) {
    // Each fetch is first measured from rows 4 to 6 with no SQLSetPos, giving the rowset it must
    // still give after one.
    ASSERT_EQ(odbc.SQLFetchScroll(stmt, SQL_FETCH_ABSOLUTE, 4), SQL_SUCCESS);
    ASSERT_TRUE(SQL_SUCCEEDED(odbc.SQLFetchScroll(stmt, fetch.orientation, fetch.offset)));
    const Rowset without = rowset();
    ASSERT_EQ(without.ids[0], fetch.firstId);

    for (const auto& operation : operations) {
      SCOPED_TRACE(
          std::string(operation.operation == SQL_POSITION ? "SQL_POSITION " : "SQL_REFRESH ") +
          std::to_string(operation.row) + ", then orientation " +
          std::to_string(fetch.orientation) + " " + std::to_string(fetch.offset));
      ASSERT_EQ(odbc.SQLFetchScroll(stmt, SQL_FETCH_ABSOLUTE, 4), SQL_SUCCESS);
      const bool refresh = operation.operation == SQL_REFRESH;
      // Positioning writes no buffers, so only a refresh starts from the sentinels.
      if (refresh) overwriteBuffers();
      ASSERT_EQ(odbc.SQLSetPos(stmt, operation.row, operation.operation, SQL_LOCK_NO_CHANGE),
                SQL_SUCCESS)
          << firstState(stmt);

      Rowset after = standing;
      // A single-row refresh writes only its element: refreshing row 3 gives ids {-1, -1, 6} and
      // statuses {99, 99, SQL_ROW_SUCCESS}. Refreshing row 0 writes all three, as in standing.
      if (refresh && operation.row != 0) {
        after.ids = {-1, -1, -1};
        after.statuses = {kUntouched, kUntouched, kUntouched};
        after.ids[operation.row - 1] = static_cast<SQLINTEGER>(3 + operation.row);
        after.statuses[operation.row - 1] = SQL_ROW_SUCCESS;
      }
      EXPECT_EQ(rowset(), after);
      // The positioned row is current; after refreshing every row, the rowset's first row.
      const int current = 3 + static_cast<int>(operation.row == 0 ? 1 : operation.row);
      EXPECT_EQ(currentLabel(), label(current));

      // The same fetch after the operation must give the same rowset as before it.
      ASSERT_TRUE(SQL_SUCCEEDED(odbc.SQLFetchScroll(stmt, fetch.orientation, fetch.offset)));
      EXPECT_EQ(rowset(), without);
    }
  }
}

TEST_F(RowsetOfTen, RowsOutsideTheRowsetAndChangesAreRefused) {
  ASSERT_NO_FATAL_FAILURE(open());
  // No rowset has been fetched yet.
  EXPECT_EQ(odbc.SQLSetPos(stmt, 1, SQL_POSITION, SQL_LOCK_NO_CHANGE), SQL_ERROR);
  EXPECT_EQ(firstState(stmt), "24000");

  const struct {
    SQLLEN absolute;  // the rowset fetched first
    SQLSETPOSIROW row;
    SQLUSMALLINT operation;
    const char* state;
  } cases[] = {
      {4, 0, SQL_POSITION, "HY109"},
      {4, 4, SQL_POSITION, "HY107"},
      {4, 4, SQL_REFRESH, "HY107"},
      // The last rowset holds rows 9 and 10 only.
      {9, 3, SQL_POSITION, "HY109"},
      {9, 3, SQL_REFRESH, "HY109"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.absolute) + ": row " + std::to_string(c.row) + ", operation " +
                 std::to_string(c.operation));
    // Any success is accepted, since the rowset at 9 is short.
    ASSERT_TRUE(SQL_SUCCEEDED(odbc.SQLFetchScroll(stmt, SQL_FETCH_ABSOLUTE, c.absolute)));
    const Rowset before = rowset();
    EXPECT_EQ(odbc.SQLSetPos(stmt, c.row, c.operation, SQL_LOCK_NO_CHANGE), SQL_ERROR);
    EXPECT_EQ(firstState(stmt), c.state);
    // A refused call leaves the buffers, statuses and count as the fetch left them.
    EXPECT_EQ(rowset(), before);
  }

  const struct {
    SQLULEN concurrency;
    SQLUSMALLINT operation;
    SQLSETPOSIROW row;
    const char* state;
    const char16_t* message;
  } changes[] = {
      {SQL_CONCUR_READ_ONLY, SQL_UPDATE, 2, "HY092", u""},
      {SQL_CONCUR_READ_ONLY, SQL_DELETE, 2, "HY092", u""},
      {SQL_CONCUR_READ_ONLY, SQL_ADD, 2, "HY092", u""},
      {SQL_CONCUR_LOCK, SQL_UPDATE, 2, "HYC00", u"Cursor does not support updating rows"},
      {SQL_CONCUR_LOCK, SQL_DELETE, 2, "HYC00", u"Cursor does not support deleting rows"},
      // Nothing is read beyond the application's arrays.
      {SQL_CONCUR_LOCK, SQL_ADD, 4, "HY107", u""},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(std::string(c.state) + ", operation " + std::to_string(c.operation));
    // open reopens the cursor at the case's concurrency.
    ASSERT_NO_FATAL_FAILURE(open(c.concurrency));
    ASSERT_EQ(odbc.SQLFetchScroll(stmt, SQL_FETCH_ABSOLUTE, 4), SQL_SUCCESS);
    // Changes the bound id of row 2, so an update or add that went through would change the table.
    ids[1] = 50;
    EXPECT_EQ(odbc.SQLSetPos(stmt, c.row, c.operation, SQL_LOCK_NO_CHANGE), SQL_ERROR);
    const std::vector<Diagnostic> records = diagnostics(stmt);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].state, c.state);
    // An empty message is found in any text, so it sets no requirement.
    EXPECT_NE(records[0].message.find(c.message), std::u16string::npos);
    // The refused call leaves row 2's status as the fetch set it.
    EXPECT_EQ(statuses[1], SQL_ROW_SUCCESS);
  }
  Rows table;
  // Table ten must still hold its original ten rows.
  for (int id = 1; id <= 10; ++id) table.push_back({utf16(std::to_string(id)), label(id)});
  EXPECT_EQ(query(u"select id, label from ten order by id", {1, 2}), table);
}

}  // namespace
