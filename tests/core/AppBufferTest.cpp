/*
 * Checks the helpers that copy text into buffers an ODBC application hands in, and those that turn
 * the application's text into std::string. The four copy variants share one table of buffer
 * lengths through expectCopies, which surrounds the written bytes with canary characters and
 * presets the length to -99, so a stray write or an unset length shows. A copy that does not fit
 * writes bufferLength - 1 bytes plus a NUL, or bufferLength bytes without one, returns
 * SQL_SUCCESS_WITH_INFO and still reports the full length.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/AppBuffer.h"

namespace {

constexpr char canary = '#';
const std::string text = "Karvell";  // L = 7

struct CopyCase {
  SQLINTEGER bufferLength;
  std::string stored;  // the bytes the copy writes, NUL included; the rest stays canary
  SQLRETURN result;
};

// B in {-1, 0, 1, L-1, L, L+1}: whatever does not fit leaves B-1 bytes and a NUL, and the full
// length is reported every time.
const CopyCase terminatedCases[] = {
    {-1, "", SQL_SUCCESS_WITH_INFO},
    {0, "", SQL_SUCCESS_WITH_INFO},
    {1, std::string(1, '\0'), SQL_SUCCESS_WITH_INFO},
    {6, std::string("Karve\0", 6), SQL_SUCCESS_WITH_INFO},
    {7, std::string("Karvel\0", 7), SQL_SUCCESS_WITH_INFO},
    {8, std::string("Karvell\0", 8), SQL_SUCCESS},
};

// Length is the type of the length out-parameter, SQLINTEGER or SQLSMALLINT; copy wraps one
// variant with the text fixed, so each case runs against every variant.
template <typename Length, typename Copy>
void expectCopies(const CopyCase& c, Copy copy) {
  SCOPED_TRACE("buffer length " + std::to_string(c.bufferLength));
  std::string buffer(16, canary);
  Length length = -99;
  EXPECT_EQ(copy(&buffer[0], &length, c.bufferLength), c.result);
  EXPECT_EQ(buffer.substr(0, c.stored.size()), c.stored);
  // Every byte after the stored ones must still be the canary, so a copy that writes past its
  // limit fails here.
  EXPECT_EQ(buffer.substr(c.stored.size()), std::string(16 - c.stored.size(), canary));
  EXPECT_EQ(length, 7);
}

TEST(AppBufferCopy, CutsToBufferLengthMinusOneWithNulAndReportsTheFullLength) {
  // Traced for bufferLength 6: "Karve" and a NUL fill the six bytes, the result is
  // SQL_SUCCESS_WITH_INFO and the length is still 7; only 8 holds all seven characters and the
  // NUL.
  for (const CopyCase& c : terminatedCases) {
    expectCopies<SQLINTEGER>(c, [](char* b, SQLINTEGER* l, SQLINTEGER n) {
      return copyToAppBuffer(b, l, text.c_str(), n, true);
    });
    expectCopies<SQLSMALLINT>(c, [](char* b, SQLSMALLINT* l, SQLINTEGER n) {
      return copyToAppBufferSmallInt(b, l, text.c_str(), n, true);
    });
    expectCopies<SQLINTEGER>(c, [](char* b, SQLINTEGER* l, SQLINTEGER n) {
      return copyStringToAppBuffer(b, l, text, n, true);
    });
    expectCopies<SQLSMALLINT>(c, [](char* b, SQLSMALLINT* l, SQLINTEGER n) {
      return copyStringToAppBufferSmallInt(b, l, text, n, true);
    });
  }
}

TEST(AppBufferCopy, WithoutTerminatorFillsTheWholeBuffer) {
  // Without a terminator the whole buffer takes text, so 7 bytes hold "Karvell" exactly and
  // succeed, while 6 give "Karvel" with info.
  const CopyCase cases[] = {
      {0, "", SQL_SUCCESS_WITH_INFO},
      {6, "Karvel", SQL_SUCCESS_WITH_INFO},
      {7, "Karvell", SQL_SUCCESS},
      {8, "Karvell", SQL_SUCCESS},
  };
  for (const CopyCase& c : cases) {
    expectCopies<SQLINTEGER>(c, [](char* b, SQLINTEGER* l, SQLINTEGER n) {
      return copyStringToAppBuffer(b, l, text, n, false);
    });
  }
}

TEST(AppBufferCopy, NullBufferOnlyReportsTheLength) {
  SQLINTEGER length = 0;
  // With a null buffer only the length is written, and the call succeeds even with a buffer length
  // of 0.
  EXPECT_EQ(copyToAppBuffer(nullptr, &length, "Karvell", 0, true), SQL_SUCCESS);
  EXPECT_EQ(length, 7);
  SQLSMALLINT small = 0;
  EXPECT_EQ(copyStringToAppBufferSmallInt(nullptr, &small, text, 100, true), SQL_SUCCESS);
  EXPECT_EQ(small, 7);
  char buffer[4] = {canary, canary, canary, canary};
  // A null length pointer only skips the report; the copy itself still happens.
  EXPECT_EQ(copyToAppBuffer(buffer, nullptr, "abc", 4, true), SQL_SUCCESS);
  EXPECT_STREQ(buffer, "abc");
}

TEST(AppBufferCopy, EmptyAndNullTexts) {
  char buffer[2] = {canary, canary};
  SQLINTEGER length = -99;
  // A null text copies as the empty text: only the NUL is written, the second byte stays the
  // canary, and the length is 0.
  EXPECT_EQ(copyToAppBuffer(buffer, &length, nullptr, 2, true), SQL_SUCCESS);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(buffer[1], canary);
  EXPECT_EQ(length, 0);
}

TEST(AppBufferCopy, SmallLengthsStopAtTheirLimitAndLongLengthsDoNot) {
  const std::string longText(40000, 'x');
  SQLSMALLINT small = 0;
  // 40000 does not fit in SQLSMALLINT, so the reported length stops at its maximum of 32767; the
  // SQLINTEGER variant reports 40000 and copies all of it, plus the NUL, into 40001 bytes.
  EXPECT_EQ(copyStringToAppBufferSmallInt(nullptr, &small, longText, 0, true), SQL_SUCCESS);
  EXPECT_EQ(small, 32767);
  SQLINTEGER length = 0;
  std::string buffer(40001, canary);
  EXPECT_EQ(copyStringToAppBuffer(&buffer[0], &length, longText, 40001, true), SQL_SUCCESS);
  EXPECT_EQ(length, 40000);
  EXPECT_EQ(buffer, longText + '\0');
}

TEST(StringFromSqlChars, TakesTheGivenLengthOrTheNulTerminatedText) {
  // SQL_NTS measures up to the NUL, while a count takes exactly that many bytes and keeps an
  // embedded NUL, as in "a\0b"; a null pointer, a negative count other than SQL_NTS, or 0 each
  // give the empty string.
  EXPECT_EQ(stringFromSqlChars("abc", SQL_NTS), "abc");
  EXPECT_EQ(stringFromSqlChars("abcdef", 2), "ab");
  EXPECT_EQ(stringFromSqlChars("a\0b", 3), std::string("a\0b", 3));
  EXPECT_EQ(stringFromSqlChars(nullptr, 5), "");
  EXPECT_EQ(stringFromSqlChars("abc", -7), "");
  EXPECT_EQ(stringFromSqlChars("abc", 0), "");
  // A length that counts the terminator, or more NULs behind it, ends the text at them.
  EXPECT_EQ(stringFromSqlChars("ab\0", 3), "ab");
  EXPECT_EQ(stringFromSqlChars("ab\0\0", 4), "ab");
  EXPECT_EQ(stringFromSqlChars("\0", 1), "");
  // SQL texts longer than a 16-bit length stay whole.
  const std::string longText(70000, 'q');
  // 70000 is past both 32767 and 65535.
  EXPECT_EQ(stringFromSqlChars(longText.data(), 70000), longText);
}

}  // namespace

TEST(IsCountedText, TakesTrailingNulsAndRefusesANulBeforeOtherCharacters) {
  const struct {
    const char* text;
    SQLINTEGER length;
    bool taken;
  } cases[] = {
      {"abc", SQL_NTS, true},          {"abc", 3, true},       {"abc", 0, true},
      {"ab\0", 3, true},               {"ab\0\0", 4, true},    {"\0\0", 2, true},
      {"a\0b", 3, false},              {"\0b", 2, false},      {"ab\0\0c", 5, false},
      {"a\0b", 1, true},               {"abc", -7, false},     {nullptr, 4, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text != nullptr ? c.text : "null") + " " +
                 std::to_string(c.length));
    // Traced: NULs at the end of the count are accepted, but a NUL followed by another character
    // inside the count is refused; a count of 1 on "a\0b" sees only "a" and is accepted, a
    // negative count other than SQL_NTS is refused, and a null text counted as 4 is accepted.
    EXPECT_EQ(isCountedText(c.text, c.length), c.taken);
  }
}
