// Result and parameter description, SQLGetData and binding.
#include <string>

#include "core/Connection.h"
#include "core/SqlTypeClass.h"
#include "core/StringAnswer.h"
#include "core/TraceWriter.h"
#include "statement/Descriptor.h"
#include "statement/Statement.h"

namespace {

// The largest column or parameter number a descriptor holds.
constexpr SQLUSMALLINT maxRecordNumber = 32767;

// Matches the variable-length C types, whose buffer length must not be negative; the bind calls
// answer "HY090" for such a type with a length below zero, while fixed-size types ignore the
// length.
bool isCharacterOrBinaryCType(SQLSMALLINT cType) {
  return cType == SQL_C_CHAR || cType == SQL_C_WCHAR || cType == SQL_C_BINARY;
}

// Descriptor fields take integers through the same pointer argument as pointer fields, so an
// integer is carried in the pointer's bits, not as an address.
SQLPOINTER integerValue(SQLLEN value) { return reinterpret_cast<SQLPOINTER>(value); }

// Sets descriptor fields in order, stopping at the first refusal; the statement takes over the
// records of a descriptor that refused or warned (each set clears the descriptor's own).
class FieldSetter {
 public:
  explicit FieldSetter(DiagnosticHeader& diagnostics) : diagnostics_(diagnostics) {}

  // After an error, every later set is skipped. A warning becomes the result only while the result
  // is still success, and an error always replaces it. For example, success, then
  // SQL_SUCCESS_WITH_INFO, then SQL_ERROR gives SQL_SUCCESS_WITH_INFO after the second set and
  // SQL_ERROR after the third, and later fields are never written.
  void set(Descriptor& descriptor, SQLSMALLINT record, SQLSMALLINT field, SQLPOINTER value) {
    if (rc_ == SQL_ERROR) return;
    const SQLRETURN rc = descriptor.setField(record, field, value, 0);
    if (rc == SQL_SUCCESS) return;
    diagnostics_.copyRecords(descriptor.diagnostics());
    if (rc == SQL_ERROR || rc_ == SQL_SUCCESS) rc_ = rc;
  }
  SQLRETURN result() const { return rc_; }

 private:
  DiagnosticHeader& diagnostics_;
  // Combined result of the sets so far; it starts as success so that the first warning or error
  // takes its place.
  SQLRETURN rc_ = SQL_SUCCESS;
};

}  // namespace

// Reports success without touching the implementation row descriptor, so that descriptor keeps
// whatever count and records it already holds.
SQLRETURN Statement::describePrepared() { return SQL_SUCCESS; }

// Describes once per prepared statement and only in the prepared state; after execution the
// descriptors are taken as they stand. The flag is set only on success, so a failed describe is
// tried again on the next call.
SQLRETURN Statement::describeBeforeExecution() {
  if (state_ != statePrepared || preparedDescribed_) return SQL_SUCCESS;
  const SQLRETURN rc = describePrepared();
  preparedDescribed_ = SQL_SUCCEEDED(rc);
  return rc;
}

// Only an error from describing stops the call; otherwise the count is the implementation row
// descriptor's record count.
SQLRETURN Statement::numResultCols(SQLSMALLINT* count) {
  diagnostics_.clear();
  const SQLRETURN described = describeBeforeExecution();
  if (described == SQL_ERROR) return described;
  if (count != nullptr) *count = ird_->getCount();
  return SQL_SUCCESS;
}

// The count is whatever preparation set, raised by bindParameter when a higher marker is bound.
SQLRETURN Statement::numParams(SQLSMALLINT* count) {
  diagnostics_.clear();
  if (count != nullptr) *count = ipd_->getCount();
  return SQL_SUCCESS;
}

SQLRETURN Statement::rowCount(SQLLEN* count) {
  diagnostics_.clear();
  if (count != nullptr) *count = rowCount_;
  return SQL_SUCCESS;
}

SQLRETURN Statement::describeCol(SQLUSMALLINT column, char* name, SQLSMALLINT bufferLength,
                                 SQLSMALLINT* nameLength, SQLSMALLINT* dataType,
                                 SQLULEN* columnSize, SQLSMALLINT* decimalDigits,
                                 SQLSMALLINT* nullable) {
  diagnostics_.clear();
  const SQLRETURN described = describeBeforeExecution();
  if (described == SQL_ERROR) return described;
  // The bound check must come before the cast: a column such as 40000 would otherwise wrap to a
  // negative SQLSMALLINT and pass the count test. Column 0 passes both tests and reads the
  // bookmark record.
  if (column > maxRecordNumber || static_cast<SQLSMALLINT>(column) > ird_->getCount()) {
    return post("07009");
  }
  const DescriptorRecord& record = *ird_->getRecord(static_cast<SQLSMALLINT>(column));
  // A truncated name yields a warning that is kept as the final result; an error returns before
  // any other output is written.
  const SQLRETURN rc = answerString(diagnostics_, record.getName(), name, bufferLength, nameLength);
  if (rc == SQL_ERROR) return rc;
  if (dataType != nullptr) *dataType = record.getConciseType();
  record.getColumnSizeAndDigits(columnSize, decimalDigits);
  if (nullable != nullptr) *nullable = record.getNullable();
  return rc;
}

// Unlike columns, parameters start at 1, and nothing is described here, so the answers are
// whatever preparation and binding stored in the implementation parameter descriptor.
SQLRETURN Statement::describeParam(SQLUSMALLINT parameter, SQLSMALLINT* dataType, SQLULEN* size,
                                   SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable) {
  diagnostics_.clear();
  if (parameter == 0 || parameter > maxRecordNumber ||
      static_cast<SQLSMALLINT>(parameter) > ipd_->getCount()) {
    return post("07009");
  }
  const DescriptorRecord& record = *ipd_->getRecord(static_cast<SQLSMALLINT>(parameter));
  if (dataType != nullptr) *dataType = record.getConciseType();
  record.getColumnSizeAndDigits(size, decimalDigits);
  if (nullable != nullptr) *nullable = record.getNullable();
  return SQL_SUCCESS;
}

SQLRETURN Statement::colAttribute(SQLUSMALLINT column, SQLUSMALLINT field,
                                  SQLPOINTER characterAttribute, SQLSMALLINT bufferLength,
                                  SQLSMALLINT* stringLength, SQLLEN* numericAttribute) {
  diagnostics_.clear();
  const SQLRETURN described = describeBeforeExecution();
  if (described == SQL_ERROR) return described;
  if (column > maxRecordNumber || static_cast<SQLSMALLINT>(column) > ird_->getCount()) {
    return post("07009");
  }
  const DescriptorRecord& record = *ird_->getRecord(static_cast<SQLSMALLINT>(column));
  // Character attributes go through the same truncating copy as names. Numeric ones write only
  // when a target was given and always report success.
  const auto text = [&](const std::string& value) {
    return answerString(diagnostics_, value, characterAttribute, bufferLength, stringLength);
  };
  const auto number = [&](SQLLEN value) {
    if (numericAttribute != nullptr) *numericAttribute = value;
    return SQL_SUCCESS;
  };
  switch (field) {
    case SQL_COLUMN_COUNT:
    case SQL_DESC_COUNT:
      return number(ird_->getCount());
    case SQL_COLUMN_NAME:
    case SQL_DESC_NAME:
      return text(record.getName());
    case SQL_DESC_CONCISE_TYPE:
      return number(record.getConciseType());
    case SQL_COLUMN_LENGTH:
    case SQL_DESC_LENGTH:
      return number(static_cast<SQLLEN>(record.getLength()));
    case SQL_COLUMN_PRECISION:
      // Numeric types answer with their precision, every other type with its length, so a column
      // described with length 20 answers 20.
      return number(isNumericType(record.getType()) ? record.getPrecision()
                                                    : static_cast<SQLLEN>(record.getLength()));
    case SQL_COLUMN_SCALE:
    case SQL_DESC_SCALE:
      return number(record.getScale());
    case SQL_DESC_DISPLAY_SIZE:
      return number(record.getDisplaySize());
    case SQL_COLUMN_NULLABLE:
    case SQL_DESC_NULLABLE:
      return number(record.getNullable());
    case SQL_DESC_UNSIGNED:
      return number(record.getUnsigned());
    case SQL_DESC_FIXED_PREC_SCALE:
      return number(record.getFixedPrecScale());
    case SQL_DESC_UPDATABLE:
      return number(record.getUpdatable());
    case SQL_DESC_AUTO_UNIQUE_VALUE:
      return number(record.getAutoUniqueValue());
    case SQL_DESC_CASE_SENSITIVE:
      return number(record.getCaseSensitive());
    case SQL_DESC_SEARCHABLE:
      return number(record.getSearchable());
    case SQL_DESC_TYPE_NAME:
      return text(record.getTypeName());
    case SQL_DESC_TABLE_NAME:
      return text(record.getTableName());
    case SQL_DESC_SCHEMA_NAME:
      return text(record.getSchemaName());
    case SQL_DESC_CATALOG_NAME:
      return text(record.getCatalogName());
    case SQL_DESC_LABEL:
      return text(record.getLabel());
    case SQL_DESC_BASE_COLUMN_NAME:
      return text(record.getBaseColumnName());
    case SQL_DESC_BASE_TABLE_NAME:
      return text(record.getBaseTableName());
    case SQL_DESC_LITERAL_PREFIX:
      return text(record.getLiteralPrefix());
    case SQL_DESC_LITERAL_SUFFIX:
      return text(record.getLiteralSuffix());
    case SQL_DESC_LOCAL_TYPE_NAME:
      return text(record.getLocalTypeName());
    case SQL_DESC_NUM_PREC_RADIX:
      return number(record.getNumPrecRadix());
    case SQL_DESC_TYPE:
      return number(record.getType());
    case SQL_DESC_PRECISION:
      return number(record.getPrecision());
    case SQL_DESC_UNNAMED:
      return number(record.getUnnamed());
    case SQL_DESC_OCTET_LENGTH:
      return number(record.getOctetLength());
    default:
      // Nothing is answered, and an application must not read its buffer as if it were.
      return post("HY091");
  }
}

SQLRETURN Statement::getData(SQLUSMALLINT column, SQLSMALLINT targetType, SQLPOINTER target,
                             SQLLEN bufferLength, SQLLEN* lengthOrIndicator) {
  diagnostics_.clear();
  // Column 0 is the bookmark and is allowed only when bookmarks are on; as in describeCol, the
  // range test runs before the narrowing cast.
  if ((column == 0 && useBookmarks_ == SQL_UB_OFF) || column > maxRecordNumber ||
      static_cast<SQLSMALLINT>(column) > ird_->getCount()) {
    return post("07009");
  }
  // The cursor must stand on a row; before the first fetch or after the last, no data exists to
  // return.
  if (beforeStart_ || afterEnd_) return post("24000");
  // A rowset's current row is its first until SQLSetPos chooses another, while the row source
  // stands on its last: a cursor that cannot go back to the first answers "HYC00".
  if (positionedRow_ == 0 && rowsetDelivered_ > 1) {
    // Any answer other than plain success, a warning included, is returned before the column is
    // read.
    const SQLRETURN positioned = bindRowsetRow(0);
    if (positioned != SQL_SUCCESS) return positioned;
  }
  const auto number = static_cast<SQLSMALLINT>(column);
  DescriptorRecord& record = *ird_->getRecord(number);
  // The read resumes where the previous call on this column stopped, so long values can be fetched
  // in pieces; the position the conversion advances is stored back for the next call.
  SQLULEN position = record.nextByte();
  // The bound record matters only to a target type that defers to it.
  const ConversionSite site{diagnostics_, number, SQL_NO_ROW_NUMBER,
                            targetType == SQL_ARD_TYPE ? ard_->getRecord(number) : nullptr,
                            maxLength_};
  // One pointer serves as both length and indicator, because SQLGetData has a single output for
  // both.
  const SQLRETURN rc = record.convertImpToAppValue(
      0, targetType, target, bufferLength, lengthOrIndicator, lengthOrIndicator, &position, site);
  record.setNextByte(position);
  // The trace line only records how the target type is classified, and the returned result does
  // not change.
  if (isTracing()) {
    traceStream().writeLine("// isTextType 2: " + std::to_string(isTextType(targetType)) +
                            "  isBinaryType: " + std::to_string(isBinaryType(targetType)));
  }
  return rc;
}

SQLRETURN Statement::bindCol(SQLUSMALLINT column, SQLSMALLINT targetType, SQLPOINTER target,
                             SQLLEN bufferLength, SQLLEN* lengthPtr) {
  diagnostics_.clear();
  // The checks run before any descriptor field changes, so a rejected call leaves the bound record
  // as it was.
  if (column > maxRecordNumber || (column == 0 && useBookmarks() == SQL_UB_OFF))
    return post("07009");
  if (bufferLength < 0 && isCharacterOrBinaryCType(targetType)) return post("HY090");
  const auto number = static_cast<SQLSMALLINT>(column);
  FieldSetter setter(diagnostics_);
  // DATA_PTR last: setting any other field unbinds the record.
  setter.set(*ard_, number, SQL_DESC_CONCISE_TYPE, integerValue(targetType));
  // The one buffer length fills both the length and the octet length fields of the application row
  // descriptor.
  setter.set(*ard_, number, SQL_DESC_LENGTH, integerValue(bufferLength));
  setter.set(*ard_, number, SQL_DESC_OCTET_LENGTH, integerValue(bufferLength));
  // The indicator and length fields share one pointer, the single output SQLBindCol offers.
  setter.set(*ard_, number, SQL_DESC_INDICATOR_PTR, lengthPtr);
  setter.set(*ard_, number, SQL_DESC_OCTET_LENGTH_PTR, lengthPtr);
  // If an earlier set was refused, FieldSetter skips this one too and the column is left without a
  // data pointer.
  setter.set(*ard_, number, SQL_DESC_DATA_PTR, target);
  return setter.result();
}

SQLRETURN Statement::bindParameter(SQLUSMALLINT parameter, SQLSMALLINT ioType,
                                   SQLSMALLINT valueType, SQLSMALLINT parameterType,
                                   SQLULEN columnSize, SQLSMALLINT decimalDigits, SQLPOINTER value,
                                   SQLLEN bufferLength, SQLLEN* lengthPtr) {
  diagnostics_.clear();
  // All three checks come before any descriptor changes, so a rejected bind leaves both parameter
  // descriptors and their counts as they were.
  if (parameter == 0 || parameter > maxRecordNumber) return post("07009");
  if (bufferLength < 0 && isCharacterOrBinaryCType(valueType)) return post("HY090");
  if (!isSqlType(parameterType)) return post("HY004");
  const auto number = static_cast<SQLSMALLINT>(parameter);
  // Raised only: prepare counted the markers, and binding one of them keeps the others.
  if (ipd_->getCount() < number) ipd_->setCount(number);
  if (apd_->getCount() < number) apd_->setCount(number);
  FieldSetter setter(diagnostics_);
  // Direction and SQL type go to the implementation descriptor, while the C type and buffer fields
  // go to the application descriptor.
  setter.set(*ipd_, number, SQL_DESC_PARAMETER_TYPE, integerValue(ioType));
  setter.set(*apd_, number, SQL_DESC_CONCISE_TYPE, integerValue(valueType));
  setter.set(*ipd_, number, SQL_DESC_CONCISE_TYPE, integerValue(parameterType));
  // The column size is stored as precision for types that isNumericType accepts and as length for
  // text, binary, date-time and interval types; for any other SQL type it is ignored.
  if (isNumericType(parameterType)) {
    setter.set(*ipd_, number, SQL_DESC_PRECISION, integerValue(static_cast<SQLLEN>(columnSize)));
  } else if (isTextType(parameterType) || isBinaryType(parameterType) ||
             isDateTimeType(parameterType) || isIntervalType(parameterType)) {
    setter.set(*ipd_, number, SQL_DESC_LENGTH, integerValue(static_cast<SQLLEN>(columnSize)));
  }
  // The decimal digits become the scale for NUMERIC and DECIMAL and the precision for time-bearing
  // types. For example, DECIMAL with column size 10 and 2 digits, if accepted as numeric, sets
  // precision 10 and then scale 2.
  switch (parameterType) {
    case SQL_NUMERIC:
    case SQL_DECIMAL:
      setter.set(*ipd_, number, SQL_DESC_SCALE, integerValue(decimalDigits));
      break;
    case SQL_TYPE_TIME:
    case SQL_TYPE_TIMESTAMP:
    case SQL_INTERVAL_SECOND:
    case SQL_INTERVAL_DAY_TO_SECOND:
    case SQL_INTERVAL_HOUR_TO_SECOND:
    case SQL_INTERVAL_MINUTE_TO_SECOND:
      setter.set(*ipd_, number, SQL_DESC_PRECISION, integerValue(decimalDigits));
      break;
    default:
      break;
  }
  // Only the octet length records the buffer size here; the application descriptor's length field
  // is left untouched.
  setter.set(*apd_, number, SQL_DESC_OCTET_LENGTH, integerValue(bufferLength));
  // One word for both: it is read when the statement executes, so an application may change it
  // between binding and executing (SQL_NULL_DATA, SQL_DATA_AT_EXEC or a length).
  setter.set(*apd_, number, SQL_DESC_OCTET_LENGTH_PTR, lengthPtr);
  setter.set(*apd_, number, SQL_DESC_INDICATOR_PTR, lengthPtr);
  // Set last, as in bindCol, so that setting any other field cannot unbind the parameter
  // afterwards.
  setter.set(*apd_, number, SQL_DESC_DATA_PTR, value);
  return setter.result();
}
