#pragma once
// The longest of a text column's values, as a column description counts it: a result read whole
// is described by what it holds, so that an application sizing its buffers by the description
// reserves what the values need.
#include <cstdint>
#include <string_view>

#include "statement/PiecewiseText.h"

class LongestText {
 public:
  // `wide`: counted in UTF-16 units, the SQLWCHARs a value takes; otherwise in the bytes of
  // SQL_C_CHAR, the server's UTF-8 as `encodings` deliver it.
  LongestText(bool wide, const TextEncodings& encodings);

  // Takes one UTF-8 value into account.
  void add(std::string_view utf8);

  // Whether the server's VARCHAR holds a size above the longest value.
  bool fitsVarchar() const;
  // The column size to describe, in the units the values are counted in: the next power of two
  // above the longest value, at least 255, within what the server's VARCHAR holds. Always more
  // than the longest value, so that an application binding a buffer of exactly the column size,
  // its terminator included, still reads every value whole; a column of empty texts or NULLs
  // describes a size a table can be made with. No more than twice the longest value beyond 255,
  // so that buffers bound by the description stay near what the values take.
  std::uint64_t size() const;
  // The bytes of a value of that size in the application's buffer: two for each UTF-16 unit
  // when wide.
  std::uint64_t octets() const;

 private:
  bool wide_;
  TextEncodings encodings_;
  std::uint64_t longest_ = 0;
};
