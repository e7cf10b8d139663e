#include "statement/NumericConversion.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "core/TextUtilities.h"
#include "core/ValueText.h"
#include "statement/CTypeTable.h"
#include "statement/LiteralText.h"

namespace {

// A number as its text gives it, before it meets its target.
struct ParsedNumber {
  // For the real targets.
  double real = 0;
  bool outOfRange = false;  // beyond a double's range
  // For the others, exactly.
  bool negative = false;
  std::uint64_t magnitude = 0;
  bool overflow = false;         // the magnitude needs more than 64 bits
  bool fractionDropped = false;  // non-zero digits after the point
};

bool isExponentMark(char c) { return c == 'e' || c == 'E'; }

// A number text as a double; false when it is too large for one (too small reads as 0).
bool readReal(const char* p, const char* end, double& value) {
  if (*p == '+') ++p;
  value = 0;
  const std::from_chars_result read = std::from_chars(p, end, value);
  if (read.ec != std::errc::result_out_of_range) return true;
  // from_chars leaves the value alone; a negative exponent is the one too small.
  const char* mark = std::find_if(p, read.ptr, isExponentMark);
  return mark + 1 < read.ptr && mark[1] == '-';
}

const char* skipDigits(const char* p, const char* end) {
  while (p < end && isAsciiDigit(*p)) ++p;
  return p;
}

// The exponent "e[sign]digits" that ends a number text at p, 0 when there is none. Beyond any
// exponent a value can use, it saturates.
long readExponent(const char* p, const char* end) {
  if (p == end) return 0;
  ++p;
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  constexpr long saturation = 100000;
  long exponent = 0;
  for (; p < end; ++p) exponent = std::min(saturation, exponent * 10 + (*p - '0'));
  return negative ? -exponent : exponent;
}

// A number text read exactly: the whole part of the value and whether non-zero digits fell
// behind the point.
void readExactly(const char* p, const char* end, ParsedNumber& number) {
  if (*p == '+' || *p == '-') number.negative = *p++ == '-';
  const char* wholeBegin = p;
  const char* wholeEnd = skipDigits(p, end);
  const char* fractionBegin = wholeEnd;
  const char* fractionEnd = wholeEnd;
  if (wholeEnd < end && *wholeEnd == '.') {
    fractionBegin = wholeEnd + 1;
    fractionEnd = skipDigits(fractionBegin, end);
  }
  const long exponent = readExponent(fractionEnd, end);
  // The digits of both parts in a row, and where the point stands among them after the
  // exponent has moved it.
  const auto wholeDigits = static_cast<long>(wholeEnd - wholeBegin);
  const long digits = wholeDigits + static_cast<long>(fractionEnd - fractionBegin);
  const auto digit = [&](long i) -> std::uint64_t {
    if (i >= digits) return 0;
    return static_cast<std::uint64_t>(
        (i < wholeDigits ? wholeBegin[i] : fractionBegin[i - wholeDigits]) - '0');
  };
  long first = 0;
  while (first < digits && digit(first) == 0) ++first;
  if (first == digits) return;
  const long point = wholeDigits + exponent;
  constexpr long widest = std::numeric_limits<std::uint64_t>::digits10 + 1;
  if (point - first > widest) {
    number.overflow = true;
    return;
  }
  constexpr std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
  for (long i = first; i < point; ++i) {
    if (number.magnitude > (limit - digit(i)) / 10) number.overflow = true;
    number.magnitude = number.magnitude * 10 + digit(i);
  }
  for (long i = std::max(point, first); i < digits && !number.fractionDropped; ++i) {
    number.fractionDropped = digit(i) != 0;
  }
}

// "[sign]digits", which is how the server writes an integer, read in one pass; false leaves
// any other text to the other readers.
bool readPlainInteger(const char* p, const char* end, ParsedNumber& number) {
  const bool negative = p < end && *p == '-';
  if (p < end && (*p == '+' || *p == '-')) ++p;
  // Nineteen digits cannot overflow 64 bits.
  constexpr long safeDigits = std::numeric_limits<std::uint64_t>::digits10;
  if (p == end || skipDigits(p, end) != end || end - p > safeDigits) return false;
  std::uint64_t magnitude = 0;
  for (; p < end; ++p) magnitude = magnitude * 10 + static_cast<std::uint64_t>(*p - '0');
  number.negative = negative;
  number.magnitude = magnitude;
  return true;
}

// The server writes a double's infinities so.
bool isInfinityText(std::string_view text) { return text == "Inf" || text == "-Inf"; }

// The number the text holds; false when it holds none.
bool parseNumber(std::string_view text, bool asReal, ParsedNumber& number) {
  const char* p = text.data();
  const char* end = p + text.size();
  if (!asReal && readPlainInteger(p, end, number)) return true;
  if (isInfinityText(text)) {
    number.negative = text.front() == '-';
    number.real = number.negative ? -HUGE_VAL : HUGE_VAL;
    number.overflow = true;
    return true;
  }
  if (!isNumberText(text)) return false;
  if (asReal) {
    number.outOfRange = !readReal(p, end, number.real);
  } else {
    readExactly(p, end, number);
  }
  return true;
}

template <typename T>
ConversionOutcome storeInteger(const ParsedNumber& number, void* target, std::string* trace) {
  constexpr auto highest = static_cast<std::uint64_t>(std::numeric_limits<T>::max());
  if (number.overflow) return conversionFailure("22003");
  T value = 0;
  if (number.negative && number.magnitude != 0) {
    // The lowest signed value is one beyond the highest.
    if (!std::numeric_limits<T>::is_signed || number.magnitude - 1 > highest) {
      return conversionFailure("22003");
    }
    value = static_cast<T>(-static_cast<T>(number.magnitude - 1) - 1);
  } else {
    if (number.magnitude > highest) return conversionFailure("22003");
    value = static_cast<T>(number.magnitude);
  }
  if (trace != nullptr) *trace += std::to_string(value);
  return storeFixedValue(&value, sizeof value, number.fractionDropped, target);
}

ConversionOutcome storeBit(const ParsedNumber& number, void* target, std::string* trace) {
  // Only 0 and 1 are bits; what lies between them and 2 loses its fraction.
  const bool belowZero = number.negative && (number.magnitude != 0 || number.fractionDropped);
  if (number.overflow || belowZero || number.magnitude > 1) return conversionFailure("22003");
  const auto bit = static_cast<SQLCHAR>(number.magnitude);
  if (trace != nullptr) *trace += std::to_string(bit);
  return storeFixedValue(&bit, sizeof bit, number.fractionDropped, target);
}

ConversionOutcome storeReal(SQLSMALLINT cType, const ParsedNumber& number, void* target,
                            std::string* trace) {
  if (number.outOfRange) return conversionFailure("22003");
  const double value = number.real;
  if (trace != nullptr) *trace += doubleToString(value);
  if (cType == SQL_C_DOUBLE) return storeFixedValue(&value, sizeof value, false, target);
  // Out of a float's range is what rounds to its infinity: from halfway between the largest
  // float and the next power of two on.
  const double floatOverflow = std::ldexp(2.0 - std::ldexp(1.0, -FLT_MANT_DIG), FLT_MAX_EXP - 1);
  if (std::isfinite(value) && std::fabs(value) >= floatOverflow) return conversionFailure("22003");
  const auto single = static_cast<SQLREAL>(value);
  return storeFixedValue(&single, sizeof single, false, target);
}

}  // namespace

ConversionOutcome convertToNumber(SQLSMALLINT cType, const char* text, std::size_t length,
                                  void* target, std::string* trace) {
  const bool real = cType == SQL_C_FLOAT || cType == SQL_C_DOUBLE;
  ParsedNumber number;
  if (!parseNumber(trimBlanks(std::string_view(text, length)), real, number)) {
    return conversionFailure("22018");
  }
  if (trace != nullptr) *trace = cTypeTraceLabel(cType);
  switch (cType) {
    case SQL_C_UTINYINT:
      return storeInteger<SQLCHAR>(number, target, trace);
    case SQL_C_STINYINT:
    case SQL_C_TINYINT:
      return storeInteger<SQLSCHAR>(number, target, trace);
    case SQL_C_BIT:
      return storeBit(number, target, trace);
    case SQL_C_SSHORT:
    case SQL_C_SHORT:
      return storeInteger<SQLSMALLINT>(number, target, trace);
    case SQL_C_USHORT:
      return storeInteger<SQLUSMALLINT>(number, target, trace);
    case SQL_C_SLONG:
    case SQL_C_LONG:
      return storeInteger<SQLINTEGER>(number, target, trace);
    case SQL_C_ULONG:
      return storeInteger<SQLUINTEGER>(number, target, trace);
    case SQL_C_SBIGINT:
      return storeInteger<SQLBIGINT>(number, target, trace);
    case SQL_C_UBIGINT:
      return storeInteger<SQLUBIGINT>(number, target, trace);
    default:
      return storeReal(cType, number, target, trace);
  }
}

std::string_view booleanAsNumber(std::string_view text) {
  const std::string_view word = trimBlanks(text);
  const auto is = [word](std::string_view name) {
    return word.size() == name.size() && compareNoCaseN(word.data(), name.data(), name.size()) == 0;
  };
  if (is("true")) return "1";
  if (is("false")) return "0";
  return text;
}
