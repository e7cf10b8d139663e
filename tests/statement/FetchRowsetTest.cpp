/*
 * Checks that block fetches through Statement put each row of a scripted two-column result into
 * the right rowset element, with the row status array and rows-fetched count kept in step.
 * RowsetResult scripts the connection's answer, sets the rowset size, status array and
 * rows-fetched pointer, and only then executes. A binding (ColumnWise or RowWise) is bound after
 * that, and its at() reads element k back from the same address the driver writes, bind offset
 * included. Further tests check per-row statuses and diagnostic records when a value is truncated
 * or does not fit an SQLINTEGER, and that the cursor still advances.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Environment.h"
#include "statement/Statement.h"
#include "tests/statement/TakeState.h"
#include "tests/support/ScriptedConnection.h"

namespace {

using Row = std::vector<std::optional<std::string>>;

// Bytes per text element, terminator included: "far too long" arrives as its first 7 characters,
// "far too", plus a zero byte.
constexpr SQLLEN kTextBuffer = 8;
// Bound buffers start this many bytes into their storage when the bind offset is used.
constexpr SQLLEN kBindOffset = 16;

// Row n of the result: the number n and the text "r" n, NULL in every fourth row.
std::optional<std::string> textOfRow(SQLINTEGER row) {
  // Rows 4, 8, 12, ... are NULL; row 1 is "r1" and row 10 is "r10".
  if (row % 4 == 0) return std::nullopt;
  return "r" + std::to_string(row);
}

// A two-column result (an integer and a text) at a rowset size, with the row status array and
// the rows-fetched count set.
class RowsetResult {
 public:
  // Statuses start at 0xEEEE so an element the driver never writes stays visible. The answer and
  // all three attributes are set before execDirect, and the integer size travels cast to
  // SQLPOINTER, as integer attributes do.
  RowsetResult(testsupport::ScriptedConnection& connection, std::vector<Row> rows, SQLULEN size)
      : ownStatement_(connection.createStatement()), statuses_(size, 0xEEEE) {
    connection.answer.columns = {"n", "t"};
    connection.answer.rows = std::move(rows);
    EXPECT_EQ(
        statement_.setStmtAttr(SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(size), 0),
        SQL_SUCCESS);
    EXPECT_EQ(statement_.setStmtAttr(SQL_ATTR_ROW_STATUS_PTR, statuses_.data(), 0), SQL_SUCCESS);
    EXPECT_EQ(statement_.setStmtAttr(SQL_ATTR_ROWS_FETCHED_PTR, &fetched_, 0), SQL_SUCCESS);
    EXPECT_EQ(statement_.execDirect("select n, t", SQL_NTS), SQL_SUCCESS);
  }

  Statement& statement() { return statement_; }
  const std::vector<SQLUSMALLINT>& statuses() const { return statuses_; }
  SQLULEN fetched() const { return fetched_; }

  // The diagnostic records of the last call as "state row column", in record order.
  std::vector<std::string> records() {
    std::vector<std::string> found;
    for (SQLSMALLINT number = 1;; ++number) {
      // Five SQLSTATE characters plus the terminator.
      char state[6] = {};
      if (statement_.getDiagField(number, SQL_DIAG_SQLSTATE, state, sizeof state, nullptr) !=
          SQL_SUCCESS) {
        return found;
      }
      SQLLEN row = 0;
      SQLINTEGER column = 0;
      statement_.getDiagField(number, SQL_DIAG_ROW_NUMBER, &row, 0, nullptr);
      statement_.getDiagField(number, SQL_DIAG_COLUMN_NUMBER, &column, 0, nullptr);
      found.push_back(std::string(state) + " " + std::to_string(row) + " " +
                      std::to_string(column));
    }
  }

 private:
  // Declared before statement_ so the pointer exists when the reference is initialised from it;
  // members initialise in declaration order.
  std::unique_ptr<Statement> ownStatement_;
  Statement& statement_ = *ownStatement_;
  std::vector<SQLUSMALLINT> statuses_;
  SQLULEN fetched_ = 0;
};

class FetchRowsetTest : public ::testing::Test {
 protected:
  // Declared before connection_, which is constructed with its address.
  Environment environment_{"karvod", "karvod64.dll", "Karvell ODBC fetch test", "Ferrow", nullptr};
  testsupport::ScriptedConnection connection_{&environment_};
};

// What one rowset element received.
struct Element {
  SQLINTEGER number;
  SQLLEN numberIndicator;
  std::string text;
  SQLLEN textIndicator;
};

// The two columns bound column-wise: an array per buffer, each with room for the bind offset.
class ColumnWise {
 public:
  // Four spare elements per array: the 16-byte bind offset shifts the SQLINTEGER array by four
  // elements, the most of any array, so the last shifted element still lies inside its vector.
  explicit ColumnWise(SQLULEN size)
      : numbers_(size + 4),
        numberIndicators_(size + 4),
        texts_((size + 4) * kTextBuffer),
        textIndicators_(size + 4) {}
  SQLRETURN bind(Statement& statement) {
    // The buffer length is 0 because SQL_C_SLONG has a fixed size.
    SQLRETURN rc = statement.bindCol(1, SQL_C_SLONG, numbers_.data(), 0, numberIndicators_.data());
    if (rc == SQL_SUCCESS) {
      rc = statement.bindCol(2, SQL_C_CHAR, texts_.data(), kTextBuffer, textIndicators_.data());
    }
    return rc;
  }
  // Element k sits at base + offset + k times the element size, as the driver computes it for
  // column-wise binding. memcpy reads it without relying on the shifted address being aligned for
  // its type.
  Element at(SQLULEN k, SQLLEN offset) const {
    Element element;
    std::memcpy(&element.number, bytes(numbers_.data(), offset) + k * sizeof(SQLINTEGER),
                sizeof(SQLINTEGER));
    std::memcpy(&element.numberIndicator,
                bytes(numberIndicators_.data(), offset) + k * sizeof(SQLLEN), sizeof(SQLLEN));
    // The text is read up to the first zero byte in the element.
    element.text = bytes(texts_.data(), offset) + k * kTextBuffer;
    std::memcpy(&element.textIndicator, bytes(textIndicators_.data(), offset) + k * sizeof(SQLLEN),
                sizeof(SQLLEN));
    return element;
  }

 private:
  static const char* bytes(const void* base, SQLLEN offset) {
    return static_cast<const char*>(base) + offset;
  }
  std::vector<SQLINTEGER> numbers_;
  std::vector<SQLLEN> numberIndicators_;
  std::vector<char> texts_;
  std::vector<SQLLEN> textIndicators_;
};

// The two columns bound row-wise into an array of structures.
class RowWise {
 public:
  struct Row {
    SQLINTEGER number;
    SQLLEN numberIndicator;
    char text[kTextBuffer];
    SQLLEN textIndicator;
  };
  // Two spare rows; the 16-byte offset is less than one Row stride, so offset elements stay inside
  // the vector.
  explicit RowWise(SQLULEN size) : rows_(size + 2) {}
  SQLRETURN bind(Statement& statement) {
    // The bind type must be the row stride before binding. Only element 0's addresses are bound;
    // the driver adds k times sizeof(Row) plus the offset for element k.
    SQLRETURN rc =
        statement.setStmtAttr(SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(sizeof(Row)), 0);
    if (rc == SQL_SUCCESS) {
      rc = statement.bindCol(1, SQL_C_SLONG, &rows_[0].number, 0, &rows_[0].numberIndicator);
    }
    if (rc == SQL_SUCCESS) {
      rc = statement.bindCol(2, SQL_C_CHAR, rows_[0].text, kTextBuffer, &rows_[0].textIndicator);
    }
    return rc;
  }
  // Copies the whole Row at offset + k strides into a local, then builds the Element; the text
  // runs to its first zero byte.
  Element at(SQLULEN k, SQLLEN offset) const {
    Row row;
    std::memcpy(&row, reinterpret_cast<const char*>(rows_.data()) + offset + k * sizeof(Row),
                sizeof row);
    return {row.number, row.numberIndicator, row.text, row.textIndicator};
  }

 private:
  std::vector<Row> rows_;
};

// Every typed test runs once with ColumnWise and once with RowWise.
template <typename Binding>
class BindingTest : public FetchRowsetTest {};
using Bindings = ::testing::Types<ColumnWise, RowWise>;
TYPED_TEST_SUITE(BindingTest, Bindings);

TYPED_TEST(BindingTest, EveryRowReachesItsRowsetElement) {
  // Zero rows makes the first fetch SQL_NO_DATA; 25 rows at size 10 come as rowsets of 10, 10 and
  // 5.
  for (SQLULEN size : {1, 3, 10}) {
    for (SQLINTEGER rowCount : {0, 2, 5, 25}) {
      for (SQLLEN offset : {SQLLEN{0}, kBindOffset}) {
        SCOPED_TRACE("rowset " + std::to_string(size) + ", rows " + std::to_string(rowCount) +
                     ", offset " + std::to_string(offset));
        std::vector<Row> rows;
        for (SQLINTEGER row = 1; row <= rowCount; ++row) {
          rows.push_back({std::to_string(row), textOfRow(row)});
        }
        RowsetResult result(this->connection_, std::move(rows), size);
        Statement& statement = result.statement();
        TypeParam binding(size);
        ASSERT_EQ(binding.bind(statement), SQL_SUCCESS);
        // The driver reads the offset through this pointer at each fetch, so it must outlive the
        // fetch loop. With offset 0 the attribute is left unset.
        SQLLEN offsetValue = offset;
        if (offset != 0) {
          ASSERT_EQ(statement.setStmtAttr(SQL_ATTR_ROW_BIND_OFFSET_PTR, &offsetValue, 0),
                    SQL_SUCCESS);
        }
        SQLINTEGER nextRow = 1;
        while (nextRow <= rowCount) {
          ASSERT_EQ(statement.fetch(), SQL_SUCCESS);
          // With size 10, 25 rows and nextRow 21: min(10, 25 - 21 + 1) = 5 rows, elements 5 to 9
          // then marked SQL_ROW_NOROW.
          const SQLULEN expected = std::min<SQLULEN>(size, rowCount - nextRow + 1);
          ASSERT_EQ(result.fetched(), expected);
          for (SQLULEN k = 0; k < size; ++k) {
            SCOPED_TRACE("element " + std::to_string(k));
            if (k >= expected) {
              EXPECT_EQ(result.statuses()[k], SQL_ROW_NOROW);
              continue;
            }
            EXPECT_EQ(result.statuses()[k], SQL_ROW_SUCCESS);
            const SQLINTEGER row = nextRow + static_cast<SQLINTEGER>(k);
            const Element element = binding.at(k, offset);
            EXPECT_EQ(element.number, row);
            // A bound SQLINTEGER reports its own size, 4, as its length.
            EXPECT_EQ(element.numberIndicator, static_cast<SQLLEN>(sizeof(SQLINTEGER)));
            const std::optional<std::string> text = textOfRow(row);
            EXPECT_EQ(element.textIndicator,
                      text ? static_cast<SQLLEN>(text->size()) : SQL_NULL_DATA);
            // A NULL leaves an empty string.
            EXPECT_EQ(element.text, text.value_or(""));
          }
          nextRow += static_cast<SQLINTEGER>(expected);
        }
        // Past the last rowset the fetch returns SQL_NO_DATA, and the total counts every row
        // delivered over all fetches.
        EXPECT_EQ(statement.fetch(), SQL_NO_DATA);
        EXPECT_EQ(statement.rowsFetchedTotal(), static_cast<SQLULEN>(rowCount));
      }
    }
  }
}

TEST_F(FetchRowsetTest, RowsThatWarnOrFailAreMarkedAndTheRowsetGoesOn) {
  // Rowset size 3 over seven rows gives rowsets 1-3, 4-6 and 7. The values 3000000000, 5000000000
  // and 6000000000 do not fit an SQLINTEGER; the two long texts do not fit eight bytes.
  RowsetResult result(connection_,
                      {{"1", "short"},
                       {"2", "far too long"},
                       {"3000000000", "r3"},
                       {"4", "r4"},
                       {"5000000000", "r5"},
                       {"6000000000", "also too long"},
                       {"7", "r7"}},
                      3);
  Statement& statement = result.statement();
  ColumnWise binding(3);
  ASSERT_EQ(binding.bind(statement), SQL_SUCCESS);

  // One row failed and one warned, but not all failed, so the fetch returns with info.
  EXPECT_EQ(statement.fetch(), SQL_SUCCESS_WITH_INFO);
  EXPECT_EQ(result.fetched(), 3u);
  EXPECT_EQ(result.statuses(),
            (std::vector<SQLUSMALLINT>{SQL_ROW_SUCCESS, SQL_ROW_SUCCESS_WITH_INFO, SQL_ROW_ERROR}));
  // Row numbers count within the rowset from 1, column numbers within the result: row 2 truncated
  // its text in column 2, row 3 overflowed its number in column 1.
  EXPECT_EQ(result.records(), (std::vector<std::string>{"01004 2 2", "22003 3 1"}));
  EXPECT_EQ(binding.at(1, 0).text, "far too");
  // The indicator keeps the full length, 12, not the 7 characters delivered.
  EXPECT_EQ(binding.at(1, 0).textIndicator, 12);
  // A row that failed still delivers its other columns.
  EXPECT_EQ(binding.at(2, 0).text, "r3");

  // Every row failed: the fetch fails, and the cursor stands on that rowset all the same.
  EXPECT_EQ(statement.fetch(), SQL_SUCCESS_WITH_INFO);
  // Row 4 is fine; rows 5 and 6 overflow, and row 6 also truncates, so it has two records, listed
  // in column order after row 5's.
  EXPECT_EQ(result.statuses(),
            (std::vector<SQLUSMALLINT>{SQL_ROW_SUCCESS, SQL_ROW_ERROR, SQL_ROW_ERROR}));
  EXPECT_EQ(result.records(), (std::vector<std::string>{"22003 2 1", "22003 3 1", "01004 3 2"}));

  // The last rowset holds row 7 only.
  EXPECT_EQ(statement.fetch(), SQL_SUCCESS);
  EXPECT_EQ(result.fetched(), 1u);
  EXPECT_EQ(binding.at(0, 0).number, 7);
}

TEST_F(FetchRowsetTest, ARowsetWhoseEveryRowFailedFails) {
  // Rowset size 2: rows 1 and 2 both overflow, row 3 is left for the next fetch.
  RowsetResult result(connection_, {{"3000000000", "a"}, {"4000000000", "b"}, {"5", "c"}}, 2);
  Statement& statement = result.statement();
  ColumnWise binding(2);
  ASSERT_EQ(binding.bind(statement), SQL_SUCCESS);
  // Every row of the rowset failed, so the fetch returns SQL_ERROR, yet both rows are still
  // counted as fetched.
  EXPECT_EQ(statement.fetch(), SQL_ERROR);
  EXPECT_EQ(result.fetched(), 2u);
  EXPECT_EQ(result.statuses(), (std::vector<SQLUSMALLINT>{SQL_ROW_ERROR, SQL_ROW_ERROR}));
  EXPECT_EQ(result.records(), (std::vector<std::string>{"22003 1 1", "22003 2 1"}));
  // The rowset was taken: the next fetch goes on behind it.
  EXPECT_EQ(statement.fetch(), SQL_SUCCESS);
  EXPECT_EQ(result.fetched(), 1u);
  EXPECT_EQ(binding.at(0, 0).number, 5);
}

}  // namespace
