/*
 * Hands a server cursor's rows, forward only, to the statement's implementation row descriptor.
 * The constructor looks up each IRD record's data, length and indicator arrays once. next()
 * advances the cursor, going through the statement when the server keeps the result so the wait
 * can be cancelled and timed out. bindRow() then points the arrays at the current row's fields,
 * and after detach() there are no more rows.
 */
#include "backend/KarvellRecordset.h"

#include <charconv>
#include <cstdint>

#include "backend/KarvellStatement.h"
#include "client/kvl.h"
#include "statement/Descriptor.h"
#include "statement/DescriptorRecord.h"
#include "statement/Statement.h"

KarvellRecordset::KarvellRecordset(KarvellStatement* statement, KvlCursor* cursor)
    : Recordset(statement),
      karvell_(statement),
      cursor_(cursor),
      kept_(kvl_cursor_row_count(cursor) < 0),
      bookmarks_(statement->useBookmarks() != SQL_UB_OFF),
      maxRows_(statement->maxRows()) {
  const Descriptor& ird = *statement->impRowDesc();
  // The loop runs up to getCount() so that record 0, the bookmark, comes first and each targets_
  // index equals its column number.
  for (SQLSMALLINT column = 0; column <= ird.getCount(); ++column) {
    const DescriptorRecord& record = *ird.getRecord(column);
    targets_.push_back({static_cast<const char**>(record.getDataPtr()),
                        record.getOctetLengthPtr(), record.getIndicatorPtr()});
  }
}

void KarvellRecordset::bind(const Target& target, SQLULEN rowIndex, const char* value,
                            SQLLEN length) {
  if (target.data != nullptr) target.data[rowIndex] = value;
  // A NULL field gets length 0 and indicator SQL_NULL_DATA.
  if (target.lengths != nullptr) target.lengths[rowIndex] = value ? length : 0;
  if (target.indicators != nullptr) target.indicators[rowIndex] = value ? 0 : SQL_NULL_DATA;
}

SQLRETURN KarvellRecordset::next() {
  // With maxRows_ 5, the call after the fifth row finds rowNumber_ == 5 and stops without moving
  // the cursor.
  if (cursor_ == nullptr || (maxRows_ != 0 && rowNumber_ == maxRows_)) return SQL_NO_DATA;
  // A fresh cursor stands on its first row (or at its end when it has none).
  if (rowNumber_ > 0) {
    const int moved = kept_ ? karvell_->nextRow(cursor_) : kvl_cursor_seek(cursor_, KVL_SEEK_NEXT);
    if (moved < 0) {
      failedRead_ = true;
      return karvell_->postRequestFailure(kvl_owner_connection(cursor_));
    }
    if (moved == 0) return SQL_NO_DATA;
  }
  if (kvl_cursor_is_eof(cursor_)) return SQL_NO_DATA;
  ++rowNumber_;
  return SQL_SUCCESS;
}

SQLRETURN KarvellRecordset::bindRow(SQLULEN rowIndex, SQLUINTEGER) {
  if (cursor_ == nullptr || rowNumber_ == 0) return SQL_SUCCESS;
  if (bookmarks_) {
    // One byte is held back for the terminator: row 42 writes "42" and binds length 2.
    const std::to_chars_result end =
        std::to_chars(bookmark_, bookmark_ + sizeof bookmark_ - 1, rowNumber_);
    *end.ptr = '\0';
    bind(targets_[0], rowIndex, bookmark_, end.ptr - bookmark_);
  }
  const int columns = static_cast<int>(targets_.size()) - 1;
  for (int column = 1; column <= columns; ++column) {
    std::uint32_t length = 0;
    const char* value = kvl_cursor_field(cursor_, -1, column, &length);
    bind(targets_[static_cast<std::size_t>(column)], rowIndex, value, static_cast<SQLLEN>(length));
  }
  return SQL_SUCCESS;
}

void KarvellRecordset::detach() { cursor_ = nullptr; }
