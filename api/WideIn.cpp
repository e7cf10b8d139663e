#include "api/WideIn.h"

#include <limits>

#include "core/AppBuffer.h"
#include "core/Unicode.h"

namespace api {

namespace {

// What some applications pass as the length of a NUL-terminated wide text.
constexpr SQLINTEGER wideNts = -4;

// A zero unit within the counted units is followed by one that is not.
bool holdsInnerNul(const SQLWCHAR* text, SQLINTEGER length) {
  SQLINTEGER k = 0;
  while (k < length && loadAppValue<SQLWCHAR>(text + k) != 0) ++k;
  while (k < length && loadAppValue<SQLWCHAR>(text + k) == 0) ++k;
  return k < length;
}

}  // namespace

WideIn::WideIn(const SQLWCHAR* text, SQLINTEGER length) {
  if (length == wideNts) length = SQL_NTS;
  invalidLength_ = length < 0 && length != SQL_NTS;
  if (text == nullptr || invalidLength_) return;
  // The copy ends at the first zero unit; the trace still shows it when the rest is refused.
  invalidLength_ = holdsInnerNul(text, length);
  SQLUINTEGER bytes = 0;
  text_ = utf16ToUtf8Int(text, length, &bytes);
  failed_ = text_ == nullptr;
  if (!failed_) length_ = static_cast<SQLINTEGER>(bytes);
}

SQLSMALLINT WideIn::shortLength() const {
  if (length_ > std::numeric_limits<SQLSMALLINT>::max()) return SQL_NTS;
  return static_cast<SQLSMALLINT>(length_);
}

}  // namespace api
