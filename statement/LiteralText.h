#pragma once
// Numbers and binary values as ODBC's literals write them, read the same way whether an
// application's text goes to the server as a parameter or a server's value comes back into an
// application's number.
#include <string_view>

#include "core/TextUtilities.h"

// The text without the white space around it. Inline: every number read from a result passes.
inline std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && isAsciiSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isAsciiSpace(text.back())) text.remove_suffix(1);
  return text;
}

// ODBC's numeric literal: a sign, digits with at most one point (at least one digit), and an
// optional exponent ("e", a sign, digits); nothing else, no blanks.
bool isNumberText(std::string_view text);

// Hexadecimal digits in pairs, of either case: the body of an X'..' literal.
bool isHexText(std::string_view text);
