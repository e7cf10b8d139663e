/*
 * Holds the diagnostic records of one handle in a deque. post adds a record at the front, postLast
 * and appendRecords add at the back, and postInRowOrder places a record by row, kind and column;
 * each posting is traced through the owner when tracing is on. getDiagRec and
 * getDiagRecWithComponent build the prefixed message from the owner's names, and getDiagField
 * answers header fields for record 0 and record fields for numbers from 1 up. Reading never
 * changes the deque, so only clear and copyRecords remove records.
 */
#include "core/DiagnosticHeader.h"

#include <iterator>

#include "core/AppBuffer.h"
#include "core/DiagnosticTexts.h"
#include "core/Environment.h"

namespace {

// The message an application reads: the posted text, or the state's standard one.
const std::string& messageOf(const DiagnosticRecord& record, std::string& scratch) {
  // The standard text comes back by value, so it is kept in the caller's scratch string and the
  // returned reference stays valid while the caller uses it.
  if (!record.messageText().empty()) return record.messageText();
  scratch = standardMessageForState(record.sqlState());
  return scratch;
}

// States of class "01" count as warnings; every other state ranks as an error.
bool isWarning(const std::string& sqlState) { return sqlState.compare(0, 2, "01") == 0; }

// Where records of one row stand among each other: an error before the warnings (ODBC makes the
// first record of a row its gravest), then by column, then in the order they came.
bool ranksAfter(const DiagnosticRecord& held, SQLLEN rowNumber, bool warning,
                SQLINTEGER columnNumber) {
  // Rows come first: a held record of a later row always ranks after the new one.
  if (held.rowNumber() != rowNumber) return held.rowNumber() > rowNumber;
  const bool heldWarning = isWarning(held.sqlState());
  // In the same row, a held warning ranks after a new error. Example: held row 3 "01004" and new
  // row 3 "22003" gives true, so the error goes before the warning.
  if (heldWarning != warning) return heldWarning;
  // With the same row and kind, the column decides; with equal columns this gives false, so the
  // new record stays after the held one in arrival order.
  return held.columnNumber() > columnNumber;
}

template <typename Value>
SQLRETURN storeValue(void* destination, Value value) {
  storeAppValue(destination, value);
  return SQL_SUCCESS;
}

SQLRETURN storeText(void* destination, const std::string& text, SQLSMALLINT bufferLength,
                    SQLSMALLINT* stringLength) {
  // A negative length is refused before any copy is made.
  if (bufferLength < 0) return SQL_ERROR;
  return copyStringToAppBufferSmallInt(destination, stringLength, text, bufferLength, true);
}

}  // namespace

DiagnosticHeader::DiagnosticHeader(Environment* owner) : owner_(owner) {}

void DiagnosticHeader::post(const char* sqlState, SQLINTEGER nativeError, const char* messageText,
                            SQLINTEGER columnNumber, SQLLEN rowNumber) {
  // Placing the record at the front makes it record 1.
  records_.emplace_front(sqlState, nativeError, messageText, columnNumber, rowNumber);
  trace(records_.front());
}

void DiagnosticHeader::postLast(const char* sqlState, SQLINTEGER nativeError,
                                const char* messageText, SQLINTEGER columnNumber,
                                SQLLEN rowNumber) {
  records_.emplace_back(sqlState, nativeError, messageText, columnNumber, rowNumber);
  trace(records_.back());
}

void DiagnosticHeader::postInRowOrder(const char* sqlState, SQLINTEGER nativeError,
                                      const char* messageText, SQLINTEGER columnNumber,
                                      SQLLEN rowNumber) {
  const bool warning = isWarning(sqlState);
  // The scan starts at the back and steps left past each record that ranks after the new one. It
  // stops at the first record that does not, so its cost grows with the records it passes.
  // Example: rows [1, 3] and a new row 2 step past row 3 and land between the two records.
  auto at = records_.end();
  // A row number below 1 skips the scan, so the record goes last.
  while (rowNumber > 0 && at != records_.begin() &&
         ranksAfter(*std::prev(at), rowNumber, warning, columnNumber)) {
    --at;
  }
  trace(*records_.emplace(at, sqlState, nativeError, messageText, columnNumber, rowNumber));
}

void DiagnosticHeader::clear() {
  // Every call clears the diagnostics first, and mostly finds none: an empty deque's clear still
  // walks its nodes.
  if (!records_.empty()) records_.clear();
}

bool DiagnosticHeader::isEmpty() const { return records_.empty(); }

SQLRETURN DiagnosticHeader::getDiagRecWithComponent(const char* component, SQLSMALLINT recordNumber,
                                                    char* sqlState, SQLINTEGER* nativeError,
                                                    char* messageText, SQLSMALLINT bufferLength,
                                                    SQLSMALLINT* textLength) const {
  // Both checks come before the lookup, so a refused call writes nothing.
  if (recordNumber < 1 || bufferLength < 0) return SQL_ERROR;
  if (static_cast<std::size_t>(recordNumber) > records_.size()) return SQL_NO_DATA;
  const DiagnosticRecord& record = records_[static_cast<std::size_t>(recordNumber) - 1];
  // The state buffer is always five characters plus the NUL, whatever bufferLength says.
  constexpr SQLINTEGER stateBufferLength = SQL_SQLSTATE_SIZE + 1;
  if (sqlState != nullptr) {
    copyStringToAppBuffer(sqlState, nullptr, record.sqlState(), stateBufferLength, true);
  }
  if (nativeError != nullptr) *nativeError = record.nativeError();
  std::string scratch;
  // A null component gives empty brackets; for example "[maker][][name]" is not produced,
  // "[maker][] text" is.
  const std::string message = "[" + owner_->makerName() + "][" + (component ? component : "") +
                              "] " + messageOf(record, scratch);
  // The copy's answer is the call's answer, so a cut message returns SQL_SUCCESS_WITH_INFO without
  // posting a record.
  return copyStringToAppBufferSmallInt(messageText, textLength, message, bufferLength, true);
}

SQLRETURN DiagnosticHeader::getDiagRec(SQLSMALLINT recordNumber, char* sqlState,
                                       SQLINTEGER* nativeError, char* messageText,
                                       SQLSMALLINT bufferLength, SQLSMALLINT* textLength) const {
  return getDiagRecWithComponent(owner_->displayName().c_str(), recordNumber, sqlState, nativeError,
                                 messageText, bufferLength, textLength);
}

SQLRETURN DiagnosticHeader::getDiagField(SQLSMALLINT recordNumber, SQLSMALLINT identifier,
                                         void* value, SQLSMALLINT bufferLength,
                                         SQLSMALLINT* stringLength) const {
  // Only negative numbers are refused here; record 0 is the header.
  if (recordNumber < 0) return SQL_ERROR;
  if (recordNumber == 0) {
    switch (identifier) {
      case SQL_DIAG_CURSOR_ROW_COUNT:
        return storeValue<SQLLEN>(value, cursorRowCount_);
      case SQL_DIAG_NUMBER:
        // The record count is written as SQLINTEGER, the width of this field.
        return storeValue<SQLINTEGER>(value, static_cast<SQLINTEGER>(records_.size()));
      case SQL_DIAG_ROW_COUNT:
        return storeValue<SQLLEN>(value, rowCount_);
      case SQL_DIAG_DYNAMIC_FUNCTION:
        return storeText(value, dynamicFunction(), bufferLength, stringLength);
      case SQL_DIAG_DYNAMIC_FUNCTION_CODE:
        return storeValue<SQLINTEGER>(value, dynamicFunctionCode_);
      default:
        return SQL_SUCCESS;
    }
  }
  // The number is at least 1 here, so the index below is in range.
  if (static_cast<std::size_t>(recordNumber) > records_.size()) return SQL_NO_DATA;
  const DiagnosticRecord& record = records_[static_cast<std::size_t>(recordNumber) - 1];
  std::string scratch;
  switch (identifier) {
    case SQL_DIAG_SQLSTATE:
      return storeText(value, record.sqlState(), bufferLength, stringLength);
    case SQL_DIAG_NATIVE:
      return storeValue<SQLINTEGER>(value, record.nativeError());
    case SQL_DIAG_MESSAGE_TEXT:
      return storeText(value, messageOf(record, scratch), bufferLength, stringLength);
    case SQL_DIAG_CLASS_ORIGIN:
      return storeText(value, record.classOrigin(), bufferLength, stringLength);
    case SQL_DIAG_SUBCLASS_ORIGIN:
      return storeText(value, record.subclassOrigin(), bufferLength, stringLength);
    case SQL_DIAG_ROW_NUMBER:
      return storeValue<SQLLEN>(value, record.rowNumber());
    case SQL_DIAG_COLUMN_NUMBER:
      return storeValue<SQLINTEGER>(value, record.columnNumber());
    default:
      return SQL_SUCCESS;
  }
}

SQLLEN DiagnosticHeader::cursorRowCount() const { return cursorRowCount_; }

SQLINTEGER DiagnosticHeader::dynamicFunctionCode() const { return dynamicFunctionCode_; }

std::string DiagnosticHeader::dynamicFunction() const {
  return dynamicFunctionText(dynamicFunctionCode_);
}

SQLLEN DiagnosticHeader::rowCount() const { return rowCount_; }

// Copies are not traced, unlike appendRecords, whose records go through postLast.
void DiagnosticHeader::copyRecords(const DiagnosticHeader& other) { records_ = other.records_; }

void DiagnosticHeader::appendRecords(const DiagnosticHeader& other, SQLLEN rowNumber) {
  // Each copy takes the given row number in place of its own and keeps its state, code, message
  // and column.
  for (const DiagnosticRecord& record : other.records_) {
    postLast(record.sqlState().c_str(), record.nativeError(), record.messageText().c_str(),
             record.columnNumber(), rowNumber);
  }
}

void DiagnosticHeader::trace(const DiagnosticRecord& record) const {
  if (!owner_->isTracing()) return;
  // The posted text is traced as it is; an empty message is traced empty, not as the standard
  // text.
  owner_->traceStream().writeLine("// diagnostic: state: " + record.sqlState() +
                                  "  code: " + std::to_string(record.nativeError()) +
                                  "  msg: " + record.messageText());
}
