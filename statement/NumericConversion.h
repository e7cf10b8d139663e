#pragma once
// Server text into the numeric C types: the integers of every width and sign, SQL_C_BIT,
// SQL_C_FLOAT and SQL_C_DOUBLE.
//
// The text must be a number as ODBC writes one, blanks around it allowed:
// "[sign]digits[.digits][e[sign]digits]"; anything else ("abc", "12abc", "2024-02-29", "")
// answers "22018". The server's infinities ("Inf", "-Inf") are numbers too, beyond every range
// but a real's. Integer targets and SQL_C_BIT take the number's whole part exactly, the exponent
// applied to the digits ("1e3" is 1000, "2.5e1" 25); real targets round it to the nearest
// double, then float. A value outside the target's range answers "22003" and writes nothing (a
// float's range ends where the value would round to infinity; SQL_C_BIT's is 0 up to but not
// including 2), a fraction dropped on the way to an integer or bit answers "01S07" with the
// value written. Nothing depends on the C library's locale.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Odbc.h"
#include "statement/ConversionOutcome.h"

// Writes exactly the C type's size at target, which needs no alignment (nothing when it is
// null: only the outcome is wanted). With `trace` given, it
// receives " to " + the target's name + ": " + the value written.
ConversionOutcome convertToNumber(SQLSMALLINT cType, const char* text, std::size_t length,
                                  void* target, std::string* trace);

// A boolean column's value as the number it stands for: the server's texts "true" and "false"
// (any case, blanks around) are "1" and "0"; any other text is itself.
std::string_view booleanAsNumber(std::string_view text);
