// ODBC's escapes and the scalar functions the driver names in SQLGetInfo, through the Driver
// Manager against the development server: every function named gives ODBC's value, and every
// escape takes blanks after its brace as ODBC's grammar allows.
#include <string>

#include "tests/integration/OdbcProgram.h"

namespace integrationtest {
namespace {

// Casts away const so a literal or c_str() can be passed where the ODBC API takes a non-const
// SQLCHAR pointer; the text is only handed over as a statement to run.
SQLCHAR* chars(const char* text) { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text)); }

// Adds two helpers over OdbcProgram: value runs a query and reads its first column as text, and
// named reads a function bitmask from SQLGetInfo. Both report trouble as non-fatal failures and
// return a fallback, so a loop over many cases keeps going.
class ScalarFunctions : public OdbcProgram {
 protected:
  // The first column of the query's one row, as SQL_C_CHAR ("NULL" for NULL).
  std::string value(const std::string& sql) {
    SQLHSTMT stmt = statement();
    // "(failed)" stays the answer when execution fails or no row is fetched, so the caller's
    // comparison with the expected value fails too.
    std::string text = "(failed)";
    // Only SQL_SUCCESS counts, so SQL_SUCCESS_WITH_INFO is also reported as a failure.
    if (SQLExecDirect(stmt, chars(sql.c_str()), SQL_NTS) != SQL_SUCCESS) {
      ADD_FAILURE() << sql << ": " << state(SQL_HANDLE_STMT, stmt);
    } else if (SQLFetch(stmt) == SQL_SUCCESS) {
      // Zeroed 256 bytes: a value over 255 bytes would be cut, and SQLGetData would answer
      // SQL_SUCCESS_WITH_INFO, failing the check below.
      char buffer[256] = {};
      SQLLEN length = 0;
      EXPECT_EQ(SQLGetData(stmt, 1, SQL_C_CHAR, buffer, sizeof buffer, &length), SQL_SUCCESS);
      // The indicator's SQL_NULL_DATA becomes the text "NULL", so a table row can expect a NULL
      // result, as the LENGTH(NULL) case does.
      text = length == SQL_NULL_DATA ? "NULL" : buffer;
    }
    // Freed on every path, including after a failed execute, so each call works on its own handle
    // from statement().
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return text;
  }

  // Reads the 32-bit mask for infoType on the fixture's connection; if the call fails, the check
  // fails and 0 is returned, which reads as no function named.
  SQLUINTEGER named(SQLUSMALLINT infoType) {
    SQLUINTEGER mask = 0;
    EXPECT_EQ(SQLGetInfo(dbc, infoType, &mask, sizeof mask, nullptr), SQL_SUCCESS);
    return mask;
  }
};

// One check: the info type and bit that name a function, a query using it, and the text value()
// must return.
const struct FunctionCase {
  SQLUSMALLINT infoType;
  SQLUINTEGER function;
  const char* sql;
  const char* odbcValue;
} functionCases[] = {
    {SQL_NUMERIC_FUNCTIONS, SQL_FN_NUM_ABS, "SELECT {fn ABS(-2)}", "2"},
    {SQL_NUMERIC_FUNCTIONS, SQL_FN_NUM_ABS, "SELECT {fn ABS(-2.5)}", "2.5"},
    {SQL_NUMERIC_FUNCTIONS, SQL_FN_NUM_ABS, "SELECT {fn ABS(3)}", "3"},
    // A value in [0, 1); a seed gives the same value again.
    {SQL_NUMERIC_FUNCTIONS, SQL_FN_NUM_RAND,
     "SELECT {fn RAND()} >= 0 AND {fn RAND()} < 1 AND {fn RAND(7)} = {fn RAND(7)}", "1"},
    {SQL_NUMERIC_FUNCTIONS, SQL_FN_NUM_RAND, "SELECT {fn RAND(7)} >= 0 AND {fn RAND(7)} < 1",
     "1"},
    // LENGTH counts characters, trailing blanks excluded.
    {SQL_STRING_FUNCTIONS, SQL_FN_STR_LENGTH, "SELECT {fn LENGTH('ab  ')}", "2"},
    {SQL_STRING_FUNCTIONS, SQL_FN_STR_LENGTH, "SELECT {fn LENGTH('  ab')}", "4"},
    {SQL_STRING_FUNCTIONS, SQL_FN_STR_LENGTH, "SELECT {fn LENGTH('h\xC3\xA9llo ')}", "5"},
    {SQL_STRING_FUNCTIONS, SQL_FN_STR_LENGTH, "SELECT {fn LENGTH(lower('A') || ' b ')}", "3"},
    {SQL_STRING_FUNCTIONS, SQL_FN_STR_LENGTH, "SELECT {fn LENGTH({fn LTRIM('  ab  ')})}", "2"},
    {SQL_STRING_FUNCTIONS, SQL_FN_STR_LENGTH, "SELECT {fn LENGTH(NULL)}", "NULL"},
    {SQL_STRING_FUNCTIONS, SQL_FN_STR_LTRIM, "SELECT {fn LTRIM('  ab ')} || '|'", "ab |"},
    {SQL_STRING_FUNCTIONS, SQL_FN_STR_RTRIM, "SELECT {fn RTRIM(' ab  ')} || '|'", " ab|"},
    {SQL_STRING_FUNCTIONS, SQL_FN_STR_LCASE, "SELECT {fn LCASE('AbC1')}", "abc1"},
    {SQL_STRING_FUNCTIONS, SQL_FN_STR_UCASE, "SELECT {fn UCASE('aBc1')}", "ABC1"},
    {SQL_STRING_FUNCTIONS, SQL_FN_STR_SUBSTRING, "SELECT {fn SUBSTRING('abcdef', 2, 3)}", "bcd"},
    {SQL_STRING_FUNCTIONS, SQL_FN_STR_SUBSTRING, "SELECT {fn SUBSTRING('abcdef', 5, 9)}", "ef"},
    // The current local date and time, as a timestamp.
    {SQL_TIMEDATE_FUNCTIONS, SQL_FN_TD_NOW,
     "SELECT {fn NOW()} BETWEEN datetime('now', 'localtime', '-1 minute') AND "
     "datetime('now', 'localtime', '+1 minute')",
     "1"},
    {SQL_TIMEDATE_FUNCTIONS, SQL_FN_TD_NOW, "SELECT length({fn NOW()})", "19"},
    {SQL_CONVERT_FUNCTIONS, SQL_FN_CVT_CAST, "SELECT CAST('12' AS INTEGER) + 1", "13"},
    {SQL_CONVERT_FUNCTIONS, SQL_FN_CVT_CAST, "SELECT CAST(12 AS VARCHAR(10)) || 'x'", "12x"},
    {SQL_SQL92_STRING_FUNCTIONS, SQL_SSF_LOWER, "SELECT LOWER('AbC1')", "abc1"},
    {SQL_SQL92_STRING_FUNCTIONS, SQL_SSF_UPPER, "SELECT UPPER('aBc1')", "ABC1"},
    {SQL_SQL92_NUMERIC_VALUE_FUNCTIONS, SQL_SNVF_CHARACTER_LENGTH,
     "SELECT CHARACTER_LENGTH('h\xC3\xA9llo ')", "6"},
};

const SQLUSMALLINT functionLists[] = {SQL_NUMERIC_FUNCTIONS, SQL_STRING_FUNCTIONS,
                                      SQL_TIMEDATE_FUNCTIONS, SQL_SYSTEM_FUNCTIONS,
                                      SQL_CONVERT_FUNCTIONS,   SQL_SQL92_STRING_FUNCTIONS,
                                      SQL_SQL92_NUMERIC_VALUE_FUNCTIONS};

// Checks both ways: every bit set in each listed mask needs at least one case, and every case's
// bit must be set. A function named without a case fails, and so does a case for an unnamed
// function.
TEST_F(ScalarFunctions, EveryFunctionNamedGivesOdbcsValue) {
  for (const SQLUSMALLINT infoType : functionLists) {
    const SQLUINTEGER mask = named(infoType);
    // The masks are 32-bit SQLUINTEGERs, so bits 0 to 31 cover every function a mask can name.
    for (int bit = 0; bit < 32; ++bit) {
      const SQLUINTEGER function = 1u << bit;
      if ((mask & function) == 0) continue;
      bool checked = false;
      // checked becomes true once any case matches both the info type and the bit, and stays true.
      for (const FunctionCase& c : functionCases)
        checked = checked || (c.infoType == infoType && c.function == function);
      EXPECT_TRUE(checked) << "info type " << infoType << " names function " << function
                           << " without a case here";
    }
  }
  for (const FunctionCase& c : functionCases) {
    // Tags each failure below with the query, so the failing case among many can be told apart.
    SCOPED_TRACE(c.sql);
    EXPECT_NE(named(c.infoType) & c.function, 0u) << "a case for a function not named";
    EXPECT_EQ(value(c.sql), c.odbcValue);
  }
  // The server's ROUND rounds to no places left of the point ({fn ROUND(1234.5678, -2)} gives
  // 1235.0, not 1200): it is not named.
  EXPECT_EQ(named(SQL_NUMERIC_FUNCTIONS) & SQL_FN_NUM_ROUND, 0u);
  // The server takes neither SUBSTRING(x FROM a FOR b) nor TRIM(BOTH c FROM x): not named.
  EXPECT_EQ(named(SQL_SQL92_STRING_FUNCTIONS) & (SQL_SSF_SUBSTRING | SQL_SSF_TRIM_BOTH |
                                                 SQL_SSF_TRIM_LEADING | SQL_SSF_TRIM_TRAILING),
            0u);
}

// Blanks, tabs or a newline after the opening brace, or before the closing one, must still be
// taken as the escape. Tables a and b give the outer-join and LIKE cases rows to count.
TEST_F(ScalarFunctions, EscapesTakeBlanksAfterTheBrace) {
  exec("create table a (x integer, s text)");
  exec("create table b (x integer)");
  // With '!' as the escape, 'x!%%' means x, a literal %, then anything: 'x%1' matches and 'xy'
  // does not, so the count is 1.
  exec("insert into a values (1, 'x%1')");
  exec("insert into a values (2, 'xy')");
  // b holds only x = 1: the left outer join keeps both rows of a, but count(b.x) counts only the
  // matched one, giving 1.
  exec("insert into b values (1)");
  const struct {
    const char* sql;
    const char* sent;
  } cases[] = {
      {"SELECT { fn ABS(-2) }", "2"},
      {"SELECT {\tfn\tUCASE('a')\n}", "A"},
      {"SELECT { d '2024-01-02' }", "2024-01-02"},
      {"SELECT {  ts '2024-01-02 03:04:05' }", "2024-01-02 03:04:05"},
      {"SELECT { t '03:04:05' }", "03:04:05"},
      {"SELECT { D '2024-01-02'}", "2024-01-02"},
      {"SELECT count(b.x) FROM { oj a LEFT OUTER JOIN b ON a.x = b.x }", "1"},
      {"SELECT count(*) FROM a WHERE s LIKE 'x!%%' { escape '!' }", "1"},
      {"SELECT { fn LENGTH('ab  ') }", "2"},
      {"SELECT { 1/2/2005 }", "2005-1-2"},
  };
  // Every case runs even after one fails, since both value and EXPECT_EQ are non-fatal.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(value(c.sql), c.sent);
  }
}

}  // namespace
}  // namespace integrationtest
