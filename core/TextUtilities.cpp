/*
 * Byte-string helpers whose case-insensitive matching folds only ASCII a-z through foldCase, so
 * bytes above 127 compare exactly. compareNoCase settles unequal lengths first and leaves equal
 * lengths to compareNoCaseN. findChar is findCharOrEnd with its NUL result turned into null.
 */
#include "core/TextUtilities.h"

#include <cstdio>
#include <cstring>

namespace {

char foldCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

int compareNoCase(const char* a, const char* b) {
  if (a == nullptr) a = "";
  if (b == nullptr) b = "";
  const std::size_t lengthA = std::strlen(a);
  const std::size_t lengthB = std::strlen(b);
  if (lengthA != lengthB) return lengthA > lengthB ? 1 : -1;
  return compareNoCaseN(a, b, lengthA);
}

int compareNoCaseN(const char* a, const char* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    // A mismatch is tested before the end, so a string that stops early loses: "ab" against "abc"
    // with n 5 meets NUL against 'c' at index 2 and returns 1.
    if (foldCase(a[i]) != foldCase(b[i])) return 1;
    if (a[i] == '\0') break;
  }
  return 0;
}

int compareStringNoCase(const std::string& text, const std::string& other) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto mine = static_cast<signed char>(foldCase(text[i]));
    // Past the end of other, the byte counts as 0, and bytes above 127 turn negative: "utf"
    // against "UT" gives 'F' (70) against 0, so -1.
    const auto theirs = static_cast<signed char>(i < other.size() ? foldCase(other[i]) : '\0');
    if (mine != theirs) return mine > theirs ? -1 : 1;
  }
  return 0;
}

const char* findCharOrEnd(const char* s, char c) {
  while (*s != '\0' && *s != c) ++s;
  return s;
}

const char* findChar(const char* s, char c) {
  const char* found = findCharOrEnd(s, c);
  return *found == c ? found : nullptr;
}

std::size_t copyStringBounded(char* destination, const char* source, std::size_t size) {
  const std::size_t length = std::strlen(source);
  // Example: size 4 with "abcd" (length 4) fails this test, so "abc" and a NUL are written and 4
  // comes back.
  if (length < size) {
    std::memcpy(destination, source, length + 1);
    return length;
  }
  if (size > 0) {
    std::memcpy(destination, source, size - 1);
    destination[size - 1] = '\0';
  }
  return size;
}

char* formatIntDecimal(int value, char* buffer, std::size_t size, int) {
  if (size > 0) std::snprintf(buffer, size, "%d", value);
  return buffer;
}

const char* findSubstring(const char* haystack, const char* needle) {
  return std::strstr(haystack, needle);
}

char* tokenizeString(char* s, const char* delimiters, char** save) {
  if (s == nullptr) s = *save;
  if (s == nullptr) return nullptr;
  s += std::strspn(s, delimiters);
  if (*s == '\0') {
    *save = nullptr;
    return nullptr;
  }
  char* end = s + std::strcspn(s, delimiters);
  // A last token that ends at the text's NUL leaves *save null, so the next call with a null s
  // returns null at once.
  if (*end == '\0') {
    *save = nullptr;
  } else {
    *end = '\0';
    *save = end + 1;
  }
  return s;
}

std::string stripLineBreaks(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (const char c : text) {
    if (c != '\r' && c != '\n') result += c;
  }
  return result;
}

