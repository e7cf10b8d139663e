/*
 * Copies driver text into the application's buffers under ODBC's length rules, and reads the
 * application's character arguments back into strings. Each public copy function turns a null text
 * into an empty one and measures it. It then hands it to copyReporting, which stores the full
 * length before copyOut truncates into the buffer. copyOut's answer of whether the text was cut
 * becomes SQL_SUCCESS_WITH_INFO. stringFromSqlChars and isCountedText handle input, treating
 * SQL_NTS and trailing NULs.
 */
#include "core/AppBuffer.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Copies what fits and answers whether the application got the whole text.
bool copyOut(void* buffer, const char* text, std::size_t length, SQLINTEGER bufferLength,
             bool terminate) {
  if (buffer == nullptr) return false;
  // A zero or negative buffer length copies nothing but still counts as cut, so a non-null buffer
  // that cannot hold the text is reported.
  if (bufferLength <= 0) return true;
  // With terminate, one byte is kept for the NUL: B=5 and L=7 give room 4, so four bytes and a NUL
  // are written and the text counts as cut.
  const std::size_t room = static_cast<std::size_t>(bufferLength) - (terminate ? 1 : 0);
  const bool cut = length > room;
  const std::size_t copied = cut ? room : length;
  char* out = static_cast<char*>(buffer);
  std::memcpy(out, text, copied);
  if (terminate) out[copied] = '\0';
  return cut;
}

// Reports the full length, as far as the length type reaches.
template <typename Length>
SQLRETURN copyReporting(void* buffer, Length* length, const char* text, std::size_t textLength,
                        SQLINTEGER bufferLength, bool terminate) {
  if (length != nullptr) {
    // For SQLSMALLINT this is 32767, so a 40000-byte text reports 32767 while the copy itself is
    // unaffected.
    constexpr std::size_t most = std::numeric_limits<Length>::max();
    *length = static_cast<Length>(textLength < most ? textLength : most);
  }
  return copyOut(buffer, text, textLength, bufferLength, terminate) ? SQL_SUCCESS_WITH_INFO
                                                                    : SQL_SUCCESS;
}

const char* orEmpty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

SQLRETURN copyToAppBuffer(void* buffer, SQLINTEGER* length, const char* text,
                          SQLINTEGER bufferLength, bool terminate) {
  text = orEmpty(text);
  return copyReporting(buffer, length, text, std::strlen(text), bufferLength, terminate);
}

SQLRETURN copyToAppBufferSmallInt(void* buffer, SQLSMALLINT* length, const char* text,
                                  SQLINTEGER bufferLength, bool terminate) {
  text = orEmpty(text);
  return copyReporting(buffer, length, text, std::strlen(text), bufferLength, terminate);
}

SQLRETURN copyStringToAppBuffer(void* buffer, SQLINTEGER* length, const std::string& text,
                                SQLINTEGER bufferLength, bool terminate) {
  return copyReporting(buffer, length, text.data(), text.size(), bufferLength, terminate);
}

SQLRETURN copyStringToAppBufferSmallInt(void* buffer, SQLSMALLINT* length, const std::string& text,
                                        SQLINTEGER bufferLength, bool terminate) {
  return copyReporting(buffer, length, text.data(), text.size(), bufferLength, terminate);
}

std::string stringFromSqlChars(const void* text, SQLINTEGER length) {
  if (text == nullptr) return std::string();
  const char* chars = static_cast<const char*>(text);
  if (length == SQL_NTS) return std::string(chars);
  if (length < 0) return std::string();
  // Trailing NULs within the length are dropped: "ab" followed by two NULs with length 4 gives
  // "ab".
  std::size_t end = static_cast<std::size_t>(length);
  while (end > 0 && chars[end - 1] == '\0') --end;
  return std::string(chars, end);
}

bool isCountedText(const void* text, SQLINTEGER length) {
  if (length == SQL_NTS) return true;
  if (length < 0) return false;
  // A null text passes with any non-negative length, since there are no bytes to inspect.
  if (text == nullptr) return true;
  const char* chars = static_cast<const char*>(text);
  // Finds the first NUL within the length. Every byte after it must also be NUL, so "ab", NUL, "c"
  // with length 4 is refused.
  const auto* nul =
      static_cast<const char*>(std::memchr(chars, 0, static_cast<std::size_t>(length)));
  if (nul == nullptr) return true;
  return std::all_of(nul, chars + length, [](char c) { return c == '\0'; });
}
