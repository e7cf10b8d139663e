/*
 * Checks whether text has the shape of an ODBC numeric literal, or of the hexadecimal body of a
 * binary literal, without converting it.
 */
#include "statement/LiteralText.h"

#include <cstddef>

namespace {

bool isHexDigit(char c) {
  return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

bool isNumberText(std::string_view text) {
  std::size_t i = 0;
  const auto digits = [&text, &i] {
    const std::size_t start = i;
    while (i < text.size() && isAsciiDigit(text[i])) ++i;
    return i - start;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t mantissa = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  // Digits before and after the point count together, so "5." and ".5" pass but "." or a lone sign
  // fails.
  if (mantissa == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // An exponent mark needs digits of its own, so "1e" and "1e+" fail.
    if (digits() == 0) return false;
  }
  return i == text.size();
}

bool isHexText(std::string_view text) {
  // Each byte needs two digits, so an odd length fails; empty text passes.
  if (text.size() % 2 != 0) return false;
  for (char c : text) {
    if (!isHexDigit(c)) return false;
  }
  return true;
}
