// Result values converted into C types as applications read them through the Driver Manager:
// binary data read as text (two hexadecimal digits a byte, whole, in pieces and bound), and texts
// and numbers that a numeric C type must refuse rather than read as a made-up value. SQLite's own
// hex() of the stored bytes is the oracle for long values.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "tests/integration/OdbcProgram.h"

namespace integrationtest {
namespace {

SQLPOINTER flag(SQLULEN value) { return reinterpret_cast<SQLPOINTER>(value); }

// ASCII text from `bytes` bytes of SQL_C_CHAR or SQL_C_WCHAR (whose units are all ASCII here).
std::string asciiOf(SQLSMALLINT cType, const unsigned char* buffer, SQLLEN bytes) {
  if (cType != SQL_C_WCHAR) return std::string(reinterpret_cast<const char*>(buffer), bytes);
  std::string text;
  for (SQLLEN i = 0; i + 1 < bytes; i += 2) {
    SQLWCHAR unit = 0;
    std::memcpy(&unit, buffer + i, sizeof unit);
    text += static_cast<char>(unit);
  }
  return text;
}

// What one SQLGetData call gives: its answer, the text it wrote, the length it reported.
struct Piece {
  SQLRETURN rc;
  std::string text;
  SQLLEN length;
};

class ResultConversionProgramTest : public OdbcProgram {
 protected:
  // The answer and the value of one SQLGetData of the query's first column into a numeric C
  // type, widened to a double; "" for the state of a success without a warning.
  struct Read {
    SQLRETURN rc;
    std::string state;
    double value;
  };
  Read readNumber(const std::string& query, SQLSMALLINT cType) {
    SQLHSTMT stmt = statement();
    run(stmt, query);
    EXPECT_EQ(SQLFetch(stmt), SQL_SUCCESS);
    unsigned char buffer[16];
    std::memset(buffer, 0xA5, sizeof buffer);
    SQLLEN indicator = 0;
    Read read{SQLGetData(stmt, 1, cType, buffer, sizeof buffer, &indicator), "", 0};
    if (read.rc != SQL_SUCCESS) read.state = sqlState(stmt);
    const auto as = [&buffer](auto value) {
      std::memcpy(&value, buffer, sizeof value);
      return static_cast<double>(value);
    };
    switch (cType) {
      case SQL_C_BIT:
      case SQL_C_UTINYINT:
        read.value = as(SQLCHAR{});
        break;
      case SQL_C_STINYINT:
        read.value = as(SQLSCHAR{});
        break;
      case SQL_C_SSHORT:
        read.value = as(SQLSMALLINT{});
        break;
      case SQL_C_SLONG:
        read.value = as(SQLINTEGER{});
        break;
      case SQL_C_ULONG:
        read.value = as(SQLUINTEGER{});
        break;
      case SQL_C_SBIGINT:
        read.value = as(SQLBIGINT{});
        break;
      case SQL_C_FLOAT:
        read.value = as(SQLREAL{});
        break;
      default:
        read.value = as(SQLDOUBLE{});
        break;
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return read;
  }

  // Every piece SQLGetData gives of the query's first column with the C type and buffer length,
  // up to and with the SQL_NO_DATA after the last.
  std::vector<Piece> pieces(const std::string& query, SQLSMALLINT cType, SQLLEN bufferLength) {
    SQLHSTMT stmt = statement();
    run(stmt, query);
    EXPECT_EQ(SQLFetch(stmt), SQL_SUCCESS);
    std::vector<Piece> found;
    std::vector<unsigned char> buffer(static_cast<std::size_t>(bufferLength));
    for (int call = 0; call < 100000; ++call) {
      SQLLEN length = 0;
      const SQLRETURN rc = SQLGetData(stmt, 1, cType, buffer.data(), bufferLength, &length);
      if (rc == SQL_NO_DATA || rc == SQL_ERROR) {
        found.push_back({rc, "", 0});
        break;
      }
      // Text up to its terminator (digits hold no NUL); binary data as far as it fills the
      // buffer.
      SQLLEN written = std::min(length, bufferLength);
      if (cType == SQL_C_CHAR) {
        written = static_cast<SQLLEN>(std::strlen(reinterpret_cast<char*>(buffer.data())));
      } else if (cType == SQL_C_WCHAR) {
        written = 2 * static_cast<SQLLEN>(std::char_traits<char16_t>::length(
                          reinterpret_cast<char16_t*>(buffer.data())));
      }
      found.push_back({rc, asciiOf(cType, buffer.data(), written), length});
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return found;
  }

  // The whole value read in pieces of the buffer length, put back together.
  std::string joined(const std::string& query, SQLSMALLINT cType, SQLLEN bufferLength) {
    std::string whole;
    for (const Piece& piece : pieces(query, cType, bufferLength)) whole += piece.text;
    return whole;
  }

  void binaryAsText() {
    const std::string value = "select X'00FF41'";
    const SQLRETURN ok = SQL_SUCCESS;
    const SQLRETURN cut = SQL_SUCCESS_WITH_INFO;
    const Piece end{SQL_NO_DATA, "", 0};
    const struct {
      SQLSMALLINT cType;
      SQLLEN bufferLength;
      std::vector<Piece> pieces;
    } cases[] = {
        {SQL_C_CHAR, 64, {{ok, "00FF41", 6}, end}},
        {SQL_C_CHAR, 7, {{ok, "00FF41", 6}, end}},
        // The digits of a byte stay together: a cut falls between pairs.
        {SQL_C_CHAR, 6, {{cut, "00FF", 6}, {ok, "41", 2}, end}},
        {SQL_C_CHAR, 5, {{cut, "00FF", 6}, {ok, "41", 2}, end}},
        {SQL_C_CHAR, 4, {{cut, "00", 6}, {cut, "FF", 4}, {ok, "41", 2}, end}},
        {SQL_C_WCHAR, 64, {{ok, "00FF41", 12}, end}},
        {SQL_C_WCHAR, 14, {{ok, "00FF41", 12}, end}},
        {SQL_C_WCHAR, 12, {{cut, "00FF", 12}, {ok, "41", 4}, end}},
        {SQL_C_WCHAR, 6, {{cut, "00", 12}, {cut, "FF", 8}, {ok, "41", 4}, end}},
        // Binary stays bytes.
        {SQL_C_BINARY, 64, {{ok, std::string("\x00\xFF\x41", 3), 3}, end}},
        {SQL_C_BINARY, 2, {{cut, std::string("\x00\xFF", 2), 3}, {ok, "A", 1}, end}},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE("C type " + std::to_string(c.cType) + " buffer " +
                   std::to_string(c.bufferLength));
      const std::vector<Piece> found = pieces(value, c.cType, c.bufferLength);
      ASSERT_EQ(found.size(), c.pieces.size());
      for (std::size_t k = 0; k < found.size(); ++k) {
        SCOPED_TRACE("piece " + std::to_string(k + 1));
        EXPECT_EQ(found[k].rc, c.pieces[k].rc);
        EXPECT_EQ(found[k].text, c.pieces[k].text);
        EXPECT_EQ(found[k].length, c.pieces[k].length);
      }
    }

    // A long blob read in pieces gives SQLite's own hex() of it, narrow and wide.
    exec("create table blobs (id integer, b blob)");
    exec("insert into blobs values (1, randomblob(70000))");
    const std::string stored = storedRows("select hex(b) from blobs");
    ASSERT_EQ(stored.size(), 140001u);
    const std::string query = "select b from blobs";
    EXPECT_EQ(joined(query, SQL_C_CHAR, 4097) + "\n", stored);
    EXPECT_EQ(joined(query, SQL_C_CHAR, 4096) + "\n", stored);
    EXPECT_EQ(joined(query, SQL_C_WCHAR, 8190) + "\n", stored);
  }

  // A rowset bound to SQL_C_CHAR or SQL_C_WCHAR with room for four bytes' digits.
  void boundBinary(SQLULEN cursorType, SQLSMALLINT cType) {
    SCOPED_TRACE("cursor " + std::to_string(cursorType) + " C type " + std::to_string(cType));
    SQLHSTMT stmt = statement();
    ASSERT_EQ(SQLSetStmtAttr(stmt, SQL_ATTR_CURSOR_TYPE, flag(cursorType), 0), SQL_SUCCESS);
    ASSERT_EQ(SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, flag(4), 0), SQL_SUCCESS);
    const SQLLEN unit = cType == SQL_C_WCHAR ? 2 : 1;
    const SQLLEN width = 9 * unit;
    std::vector<unsigned char> values(static_cast<std::size_t>(4 * width));
    SQLLEN lengths[4] = {};
    SQLUSMALLINT statuses[4] = {};
    ASSERT_EQ(SQLSetStmtAttr(stmt, SQL_ATTR_ROW_STATUS_PTR, statuses, 0), SQL_SUCCESS);
    ASSERT_EQ(SQLBindCol(stmt, 1, cType, values.data(), width, lengths), SQL_SUCCESS);
    run(stmt, "select b from bound order by id");
    ASSERT_EQ(SQLFetch(stmt), SQL_SUCCESS_WITH_INFO);
    EXPECT_EQ(diagnosticRows(stmt), std::vector<std::string>{"01004 row 4"});
    const struct {
      std::string text;
      SQLLEN length;
      SQLUSMALLINT status;
    } rows[] = {
        {"00FF41", 6, SQL_ROW_SUCCESS},
        {"", 0, SQL_ROW_SUCCESS},
        {"", SQL_NULL_DATA, SQL_ROW_SUCCESS},
        {"01020304", 10, SQL_ROW_SUCCESS_WITH_INFO},
    };
    for (std::size_t row = 0; row < 4; ++row) {
      SCOPED_TRACE("row " + std::to_string(row + 1));
      const unsigned char* value = values.data() + row * static_cast<std::size_t>(width);
      const SQLLEN written = rows[row].length == SQL_NULL_DATA
                                 ? 0
                                 : std::min<SQLLEN>(rows[row].length, 8) * unit;
      EXPECT_EQ(asciiOf(cType, value, written), rows[row].text);
      EXPECT_EQ(lengths[row], rows[row].length == SQL_NULL_DATA ? SQL_NULL_DATA
                                                                 : rows[row].length * unit);
      EXPECT_EQ(statuses[row], rows[row].status);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  }

  void boundBinaries() {
    exec("create table bound (id integer, b blob)");
    exec("insert into bound values (1, x'00ff41')");
    exec("insert into bound values (2, x'')");
    exec("insert into bound values (3, NULL)");
    exec("insert into bound values (4, x'0102030405')");
    for (const SQLULEN cursorType : {SQL_CURSOR_FORWARD_ONLY, SQL_CURSOR_STATIC}) {
      for (const SQLSMALLINT cType : {SQL_C_CHAR, SQL_C_WCHAR}) boundBinary(cursorType, cType);
    }
  }

  void numbersThatAreNot() {
    exec("create table flags (id integer, b boolean)");
    exec("insert into flags values (1, 'true')");
    exec("insert into flags values (2, 'false')");
    exec("insert into flags values (3, 1)");
    const SQLRETURN ok = SQL_SUCCESS;
    const SQLRETURN info = SQL_SUCCESS_WITH_INFO;
    const SQLRETURN error = SQL_ERROR;
    const struct {
      const char* query;
      SQLSMALLINT cType;
      SQLRETURN rc;
      const char* state;
      double value;  // when it succeeded
    } cases[] = {
        // Text that is no number, or not only one.
        {"select 'abc'", SQL_C_SLONG, error, "22018", 0},
        {"select '12abc'", SQL_C_SLONG, error, "22018", 0},
        {"select '2024-02-29'", SQL_C_SLONG, error, "22018", 0},
        {"select 'abc'", SQL_C_DOUBLE, error, "22018", 0},
        {"select '12abc'", SQL_C_DOUBLE, error, "22018", 0},
        {"select 'abc'", SQL_C_BIT, error, "22018", 0},
        {"select '2024-02-29'", SQL_C_SBIGINT, error, "22018", 0},
        {"select ''", SQL_C_SSHORT, error, "22018", 0},
        {"select 'true'", SQL_C_BIT, error, "22018", 0},
        // Numbers in text, blanks around them allowed.
        {"select ' 42 '", SQL_C_SLONG, ok, "", 42},
        {"select '-2.5e1'", SQL_C_DOUBLE, ok, "", -25},
        {"select '12.5'", SQL_C_STINYINT, info, "01S07", 12},
        // A bit holds 0 and 1; below 2 a fraction is dropped with a warning.
        {"select 1", SQL_C_BIT, ok, "", 1},
        {"select 0", SQL_C_BIT, ok, "", 0},
        {"select 2", SQL_C_BIT, error, "22003", 0},
        {"select 255", SQL_C_BIT, error, "22003", 0},
        {"select -1", SQL_C_BIT, error, "22003", 0},
        {"select 1.5", SQL_C_BIT, info, "01S07", 1},
        {"select 0.5", SQL_C_BIT, info, "01S07", 0},
        {"select -0.5", SQL_C_BIT, error, "22003", 0},
        {"select '1.5'", SQL_C_BIT, info, "01S07", 1},
        // A boolean column's texts are the bits they name.
        {"select b from flags where id = 1", SQL_C_BIT, ok, "", 1},
        {"select b from flags where id = 2", SQL_C_BIT, ok, "", 0},
        {"select b from flags where id = 1", SQL_C_SLONG, ok, "", 1},
        {"select b from flags where id = 2", SQL_C_DOUBLE, ok, "", 0},
        {"select b from flags where id = 1", SQL_C_UTINYINT, ok, "", 1},
        {"select b from flags where id = 3", SQL_C_BIT, ok, "", 1},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.query) + " C type " + std::to_string(c.cType));
      const Read read = readNumber(c.query, c.cType);
      EXPECT_EQ(read.rc, c.rc);
      EXPECT_EQ(read.state, c.state);
      if (SQL_SUCCEEDED(c.rc)) {
        EXPECT_EQ(read.value, c.value);
      }
    }
  }

  // A boolean column read as text, bound as an application sizes buffers by the description
  // (the column size and a terminator): the server's texts 'true' and 'false' read as ODBC's
  // bits "1" and "0", whole.
  void booleansAsText() {
    exec("create table answers (id integer, b boolean)");
    exec("insert into answers values (1, 'true')");
    exec("insert into answers values (2, 'false')");
    exec("insert into answers values (3, 1)");
    exec("insert into answers values (4, NULL)");
    exec("insert into answers values (5, ' FALSE ')");
    const struct {
      const char* text;
      SQLLEN length;
    } rows[] = {{"1", 1}, {"0", 1}, {"1", 1}, {"", SQL_NULL_DATA}, {"0", 1}};
    for (const SQLSMALLINT cType : {SQL_C_CHAR, SQL_C_WCHAR}) {
      SCOPED_TRACE("C type " + std::to_string(cType));
      SQLHSTMT stmt = statement();
      ASSERT_EQ(SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, flag(5), 0), SQL_SUCCESS);
      run(stmt, "select b from answers order by id");
      SQLULEN size = 0;
      ASSERT_EQ(SQLDescribeCol(stmt, 1, nullptr, 0, nullptr, nullptr, &size, nullptr, nullptr),
                SQL_SUCCESS);
      EXPECT_EQ(size, 1u);
      const SQLLEN unit = cType == SQL_C_WCHAR ? 2 : 1;
      const SQLLEN width = static_cast<SQLLEN>(size + 1) * unit;
      std::vector<unsigned char> values(static_cast<std::size_t>(5 * width));
      SQLLEN lengths[5] = {};
      ASSERT_EQ(SQLBindCol(stmt, 1, cType, values.data(), width, lengths), SQL_SUCCESS);
      // SQL_SUCCESS, not SQL_SUCCESS_WITH_INFO with "01004": nothing is cut.
      ASSERT_EQ(SQLFetch(stmt), SQL_SUCCESS) << state(SQL_HANDLE_STMT, stmt);
      for (std::size_t row = 0; row < 5; ++row) {
        SCOPED_TRACE("row " + std::to_string(row + 1));
        EXPECT_EQ(lengths[row], rows[row].length == SQL_NULL_DATA ? SQL_NULL_DATA
                                                                 : rows[row].length * unit);
        if (rows[row].length == SQL_NULL_DATA) continue;
        EXPECT_EQ(asciiOf(cType, values.data() + row * static_cast<std::size_t>(width),
                          rows[row].length * unit),
                  rows[row].text);
      }
      SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    }
  }

  // A rowset bound to SQL_C_SLONG over texts: the row that is no number fails alone.
  void boundNumbers() {
    exec("create table counts (id integer, t text)");
    exec("insert into counts values (1, '7')");
    exec("insert into counts values (2, '7 dwarfs')");
    exec("insert into counts values (3, ' 9')");
    SQLHSTMT stmt = statement();
    ASSERT_EQ(SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, flag(3), 0), SQL_SUCCESS);
    SQLINTEGER values[3] = {-1, -1, -1};
    SQLUSMALLINT statuses[3] = {};
    ASSERT_EQ(SQLSetStmtAttr(stmt, SQL_ATTR_ROW_STATUS_PTR, statuses, 0), SQL_SUCCESS);
    ASSERT_EQ(SQLBindCol(stmt, 1, SQL_C_SLONG, values, 0, nullptr), SQL_SUCCESS);
    run(stmt, "select t from counts order by id");
    EXPECT_EQ(SQLFetch(stmt), SQL_SUCCESS_WITH_INFO);
    EXPECT_EQ(diagnosticRows(stmt), std::vector<std::string>{"22018 row 2"});
    EXPECT_EQ(statuses[0], SQL_ROW_SUCCESS);
    EXPECT_EQ(statuses[1], SQL_ROW_ERROR);
    EXPECT_EQ(statuses[2], SQL_ROW_SUCCESS);
    EXPECT_EQ(values[0], 7);
    EXPECT_EQ(values[2], 9);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  }
};

// A server that keeps results on its side and hands them out three rows at a time.
class ServerKeptResultConversionProgramTest : public ResultConversionProgramTest {
 protected:
  std::vector<std::string> serverArgs() const override {
    return {"--server-cursors", "--chunk-rows", "3"};
  }
};

TEST_F(ResultConversionProgramTest, BinaryReadAsTextIsHexadecimalDigits) { binaryAsText(); }

TEST_F(ServerKeptResultConversionProgramTest, BinaryReadAsTextIsHexadecimalDigits) {
  binaryAsText();
}

TEST_F(ResultConversionProgramTest, BoundBinaryTextIsCutBetweenDigitPairs) { boundBinaries(); }

TEST_F(ServerKeptResultConversionProgramTest, BoundBinaryTextIsCutBetweenDigitPairs) {
  boundBinaries();
}

TEST_F(ResultConversionProgramTest, ANumericCTypeTakesOnlyNumbers) { numbersThatAreNot(); }

TEST_F(ServerKeptResultConversionProgramTest, ANumericCTypeTakesOnlyNumbers) {
  numbersThatAreNot();
}

TEST_F(ResultConversionProgramTest, ABooleanColumnReadAsTextGivesBits) { booleansAsText(); }

TEST_F(ServerKeptResultConversionProgramTest, ABooleanColumnReadAsTextGivesBits) {
  booleansAsText();
}

TEST_F(ResultConversionProgramTest, ABoundRowThatIsNoNumberFailsAlone) { boundNumbers(); }

TEST_F(ServerKeptResultConversionProgramTest, ABoundRowThatIsNoNumberFailsAlone) {
  boundNumbers();
}

}  // namespace
}  // namespace integrationtest
