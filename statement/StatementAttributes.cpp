// Statement attributes: the routing of SQLSetStmtAttr and SQLGetStmtAttr, the per-attribute
// setters and getters, and the cursor negotiation against what the connection reports.
#include <cstdint>

#include "core/AppBuffer.h"
#include "core/Connection.h"
#include "statement/Descriptor.h"
#include "statement/Statement.h"

namespace {

// SQL_SCROLL_OPTIONS bits.
constexpr SQLUINTEGER scrollKeyset = SQL_SO_KEYSET_DRIVEN;
constexpr SQLUINTEGER scrollDynamic = SQL_SO_DYNAMIC;
constexpr SQLUINTEGER scrollMixed = SQL_SO_MIXED;
constexpr SQLUINTEGER scrollStatic = SQL_SO_STATIC;

SQLUINTEGER low32(SQLPOINTER value) {
  return static_cast<SQLUINTEGER>(reinterpret_cast<std::uintptr_t>(value));
}

SQLULEN whole(SQLPOINTER value) {
  return static_cast<SQLULEN>(reinterpret_cast<std::uintptr_t>(value));
}

// The setters that change the cursor's kind act only on a closed statement: the state they
// refuse in others, null when closed.
const char* kindChangeRefusal(SQLUINTEGER state) {
  if (state == Statement::stateClosed) return nullptr;
  return state == Statement::stateFetched ? "24000" : "HY011";
}

// Brings a value within the limits (0 is no limit); true when it changed.
template <typename Value>
bool clamp(Value& value, Value lower, Value upper) {
  // Zero is never moved, so a value of 0 keeps meaning "no limit" even when limits exist. With
  // lower 5 and upper 100: 3 becomes 5, 200 becomes 100 (both return true), and 0 or 50 stay as
  // they are (false).
  if (lower > 0 && value > 0 && value < lower) {
    value = lower;
    return true;
  }
  // This is checked only after the lower limit, so a value below the lower limit never reaches
  // here. A lower limit above the upper limit would leave a raised value untouched by this test.
  if (upper > 0 && value > 0 && value > upper) {
    value = upper;
    return true;
  }
  return false;
}

// Whether the value is one ODBC defines for an attribute that takes one of a few: any other would
// be stored and acted on as something it is not.
bool isDefinedValue(SQLINTEGER attribute, SQLULEN value) {
  // The bounds are the standard ODBC constant ranges: sensitivity 0..2 (unspecified, insensitive,
  // sensitive), cursor type 0..3, concurrency 1..4, simulate cursor and bookmarks 0..2, and the
  // on/off attributes 0..1.
  switch (attribute) {
    case SQL_ATTR_CURSOR_SENSITIVITY:
      return value <= SQL_SENSITIVE;
    case SQL_ATTR_CURSOR_TYPE:
      return value <= SQL_CURSOR_STATIC;
    case SQL_ATTR_CONCURRENCY:
      return value >= SQL_CONCUR_READ_ONLY && value <= SQL_CONCUR_VALUES;
    case SQL_ATTR_SIMULATE_CURSOR:
      return value <= SQL_SC_UNIQUE;
    case SQL_ATTR_USE_BOOKMARKS:
      return value <= SQL_UB_VARIABLE;
    case SQL_ATTR_CURSOR_SCROLLABLE:
    case SQL_ATTR_NOSCAN:
    case SQL_ATTR_ASYNC_ENABLE:
    case SQL_ATTR_RETRIEVE_DATA:
    case SQL_ATTR_ENABLE_AUTO_IPD:
    case SQL_ATTR_METADATA_ID:
      return value <= 1;
    // Attributes without a fixed set of values pass here. Unknown attributes are then answered by
    // the dispatcher's default case.
    default:
      return true;
  }
}

}  // namespace

// The third argument, the value's string length, is ignored because every attribute routed here
// takes an integer or a pointer.
SQLRETURN Statement::setStmtAttr(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER) {
  // Clearing first means the statement's diagnostics after this call describe only this call,
  // including records copied in from descriptors.
  diagnostics_.clear();
  // The check uses the full pointer-sized value before any narrowing by low32. On a 64-bit build,
  // 0x100000001 for an on/off attribute is refused with HY024 rather than truncated to 1.
  if (!isDefinedValue(attribute, whole(value))) return post("HY024");
  switch (attribute) {
    case SQL_ATTR_CURSOR_SENSITIVITY:
      return setCursorSensitivity(low32(value));
    case SQL_ATTR_CURSOR_SCROLLABLE:
      return setCursorScrollable(low32(value));
    case SQL_ATTR_QUERY_TIMEOUT:
      return setQueryTimeout(low32(value));
    case SQL_ATTR_MAX_ROWS:
      return setMaxRows(whole(value));
    case SQL_ATTR_NOSCAN:
      return setNoscan(low32(value));
    case SQL_ATTR_MAX_LENGTH:
      return setMaxLength(whole(value));
    case SQL_ATTR_ASYNC_ENABLE:
      return setAsyncEnable(low32(value));
    case SQL_ATTR_ROW_BIND_TYPE:
      return setRowBindType(low32(value));
    case SQL_ATTR_CURSOR_TYPE:
      return setCursorType(low32(value));
    case SQL_ATTR_CONCURRENCY:
      return setConcurrency(low32(value));
    case SQL_ATTR_KEYSET_SIZE:
      return setKeysetSize(whole(value));
    // The ODBC 2 rowset size and the row array size share one store, the ARD array size, so
    // setting either one changes what both read back.
    case SQL_ROWSET_SIZE:
    case SQL_ATTR_ROW_ARRAY_SIZE:
      return setRowArraySize(whole(value));
    case SQL_ATTR_SIMULATE_CURSOR:
      return setSimulateCursor(low32(value));
    case SQL_ATTR_RETRIEVE_DATA:
      return setRetrieveData(low32(value));
    case SQL_ATTR_USE_BOOKMARKS:
      return setUseBookmarks(low32(value));
    // These are read-only attributes. The row number is derived from the fetch position, and the
    // implementation descriptors belong to the statement.
    case SQL_ATTR_ROW_NUMBER:
    case SQL_ATTR_IMP_ROW_DESC:
    case SQL_ATTR_IMP_PARAM_DESC:
      return post("HY017");
    case SQL_ATTR_ENABLE_AUTO_IPD:
      return setEnableAutoIpd(low32(value));
    case SQL_ATTR_FETCH_BOOKMARK_PTR:
      return setFetchBookmarkPtr(value);
    case SQL_ATTR_PARAM_BIND_OFFSET_PTR:
      return setParamBindOffsetPtr(static_cast<SQLLEN*>(value));
    case SQL_ATTR_PARAM_BIND_TYPE:
      return setParamBindType(low32(value));
    case SQL_ATTR_PARAM_OPERATION_PTR:
      return setParamOperationPtr(static_cast<SQLUSMALLINT*>(value));
    case SQL_ATTR_PARAM_STATUS_PTR:
      return setParamStatusPtr(static_cast<SQLUSMALLINT*>(value));
    case SQL_ATTR_PARAMS_PROCESSED_PTR:
      return setParamsProcessedPtr(static_cast<SQLULEN*>(value));
    case SQL_ATTR_PARAMSET_SIZE:
      return setParamsetSize(whole(value));
    case SQL_ATTR_ROW_BIND_OFFSET_PTR:
      return setRowBindOffsetPtr(static_cast<SQLLEN*>(value));
    case SQL_ATTR_ROW_OPERATION_PTR:
      return setRowOperationPtr(static_cast<SQLUSMALLINT*>(value));
    case SQL_ATTR_ROW_STATUS_PTR:
      return setRowStatusPtr(static_cast<SQLUSMALLINT*>(value));
    case SQL_ATTR_ROWS_FETCHED_PTR:
      return setRowsFetchedPtr(static_cast<SQLULEN*>(value));
    case SQL_ATTR_APP_ROW_DESC:
      return setAppRowDesc(static_cast<Descriptor*>(value));
    case SQL_ATTR_APP_PARAM_DESC:
      return setAppParamDesc(static_cast<Descriptor*>(value));
    case SQL_ATTR_METADATA_ID:
      return setMetadataId(low32(value));
    // The bookmark attribute is accepted and ignored, with no diagnostic.
    case SQL_GET_BOOKMARK:
      return SQL_SUCCESS;
    default:
      return post("HY092");
  }
}

// The buffer length argument is ignored, and the value is written through storeAppValue with the
// type of each getter's result.
SQLRETURN Statement::getStmtAttr(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER,
                                 SQLINTEGER* stringLength) {
  diagnostics_.clear();
  // Only the four descriptor-handle attributes report a length, sizeof(SQLHDESC). Every other
  // attribute reports 0.
  SQLINTEGER length = 0;
  switch (attribute) {
    case SQL_ATTR_CURSOR_SENSITIVITY:
      storeAppValue(value, cursorSensitivity());
      break;
    case SQL_ATTR_CURSOR_SCROLLABLE:
      storeAppValue(value, cursorScrollable());
      break;
    case SQL_ATTR_QUERY_TIMEOUT:
      storeAppValue(value, queryTimeout());
      break;
    case SQL_ATTR_MAX_ROWS:
      storeAppValue(value, maxRows());
      break;
    case SQL_ATTR_NOSCAN:
      storeAppValue(value, noscan());
      break;
    case SQL_ATTR_MAX_LENGTH:
      storeAppValue(value, maxLength());
      break;
    case SQL_ATTR_ASYNC_ENABLE:
      storeAppValue(value, asyncEnable());
      break;
    case SQL_ATTR_ROW_BIND_TYPE:
      storeAppValue(value, rowBindType());
      break;
    case SQL_ATTR_CURSOR_TYPE:
      storeAppValue(value, cursorType());
      break;
    case SQL_ATTR_CONCURRENCY:
      storeAppValue(value, concurrency());
      break;
    case SQL_ATTR_KEYSET_SIZE:
      storeAppValue(value, keysetSize());
      break;
    case SQL_ROWSET_SIZE:
    case SQL_ATTR_ROW_ARRAY_SIZE:
      storeAppValue(value, rowArraySize());
      break;
    case SQL_ATTR_SIMULATE_CURSOR:
      storeAppValue(value, simulateCursor());
      break;
    case SQL_ATTR_RETRIEVE_DATA:
      storeAppValue(value, retrieveData());
      break;
    case SQL_ATTR_USE_BOOKMARKS:
      storeAppValue(value, useBookmarks());
      break;
    case SQL_ATTR_ROW_NUMBER:
      storeAppValue(value, rowNumber());
      break;
    case SQL_ATTR_ENABLE_AUTO_IPD:
      storeAppValue(value, enableAutoIpd());
      break;
    case SQL_ATTR_FETCH_BOOKMARK_PTR:
      storeAppValue(value, fetchBookmarkPtr());
      break;
    case SQL_ATTR_PARAM_BIND_OFFSET_PTR:
      storeAppValue(value, paramBindOffsetPtr());
      break;
    case SQL_ATTR_PARAM_BIND_TYPE:
      storeAppValue(value, paramBindType());
      break;
    case SQL_ATTR_PARAM_OPERATION_PTR:
      storeAppValue(value, paramOperationPtr());
      break;
    case SQL_ATTR_PARAM_STATUS_PTR:
      storeAppValue(value, paramStatusPtr());
      break;
    case SQL_ATTR_PARAMS_PROCESSED_PTR:
      storeAppValue(value, paramsProcessedPtr());
      break;
    case SQL_ATTR_PARAMSET_SIZE:
      storeAppValue(value, paramsetSize());
      break;
    case SQL_ATTR_ROW_BIND_OFFSET_PTR:
      storeAppValue(value, rowBindOffsetPtr());
      break;
    case SQL_ATTR_ROW_OPERATION_PTR:
      storeAppValue(value, rowOperationPtr());
      break;
    case SQL_ATTR_ROW_STATUS_PTR:
      storeAppValue(value, rowStatusPtr());
      break;
    case SQL_ATTR_ROWS_FETCHED_PTR:
      storeAppValue(value, rowsFetchedPtr());
      break;
    case SQL_ATTR_APP_ROW_DESC:
      storeAppValue(value, static_cast<SQLHDESC>(appRowDesc()));
      length = sizeof(SQLHDESC);
      break;
    case SQL_ATTR_APP_PARAM_DESC:
      storeAppValue(value, static_cast<SQLHDESC>(appParamDesc()));
      length = sizeof(SQLHDESC);
      break;
    case SQL_ATTR_IMP_ROW_DESC:
      storeAppValue(value, static_cast<SQLHDESC>(impRowDesc()));
      length = sizeof(SQLHDESC);
      break;
    case SQL_ATTR_IMP_PARAM_DESC:
      storeAppValue(value, static_cast<SQLHDESC>(impParamDesc()));
      length = sizeof(SQLHDESC);
      break;
    case SQL_ATTR_METADATA_ID:
      storeAppValue(value, metadataId());
      break;
    // Returns before touching stringLength, so the caller's length is left as it was.
    case SQL_GET_BOOKMARK:
      return SQL_SUCCESS;
    default:
      return post("HY092");
  }
  // stringLength is optional; it is written only when the caller passes a non-null pointer.
  if (stringLength != nullptr) *stringLength = length;
  return SQL_SUCCESS;
}

SQLRETURN Statement::getDiagRec(SQLSMALLINT recordNumber, char* sqlState, SQLINTEGER* nativeError,
                                char* messageText, SQLSMALLINT bufferLength,
                                SQLSMALLINT* textLength) {
  // Formatting of diagnostic records is done by the connection, applied to this statement's own
  // list, so a statement's records come back with the same rules as the connection's.
  return connection_->getDiagRecOf(diagnostics_, recordNumber, sqlState, nativeError, messageText,
                                   bufferLength, textLength);
}

SQLRETURN Statement::getDiagField(SQLSMALLINT recordNumber, SQLSMALLINT identifier,
                                  SQLPOINTER value, SQLSMALLINT bufferLength,
                                  SQLSMALLINT* stringLength) {
  return connection_->getDiagFieldOf(diagnostics_, recordNumber, identifier, value, bufferLength,
                                     stringLength);
}

// A requested type the connection's scroll options lack falls down the chain dynamic, keyset,
// static, forward-only. Scrollability and sensitivity are then brought in line with the type that
// was stored.
SQLRETURN Statement::setCursorType(SQLUINTEGER value) {
  if (const char* refusal = kindChangeRefusal(state_)) return post(refusal);
  const SQLUINTEGER scroll = connection_->getInfoScrollOptions();
  SQLUINTEGER type = value;
  // The chain is ordered so each step can feed the next. With only the static bit set, DYNAMIC
  // becomes KEYSET, then STATIC, and stays there, and the call answers 01S02.
  if (type == SQL_CURSOR_DYNAMIC && (scroll & scrollDynamic) == 0) type = SQL_CURSOR_KEYSET_DRIVEN;
  if (type == SQL_CURSOR_KEYSET_DRIVEN && (scroll & scrollKeyset) == 0) type = SQL_CURSOR_STATIC;
  if (type == SQL_CURSOR_STATIC && (scroll & scrollStatic) == 0) type = SQL_CURSOR_FORWARD_ONLY;
  // The type is stored before the follow-up calls. That way setCursorScrollable sees the new type
  // and does not call back into this method for the same change.
  cursorType_ = type;
  // This is SQL_SENSITIVE when the connection reports that bit, otherwise 0 (SQL_UNSPECIFIED).
  const SQLUINTEGER sensitive =
      (connection_->getInfoCursorSensitivity() & SQL_SENSITIVE) != 0 ? SQL_SENSITIVE : 0;
  // Read-only is captured before the follow-up calls, which can themselves change concurrency_.
  const bool readOnly = concurrency_ == SQL_CONCUR_READ_ONLY;
  if (type == SQL_CURSOR_FORWARD_ONLY) {
    if (cursorScrollable_ != SQL_NONSCROLLABLE) setCursorScrollable(SQL_NONSCROLLABLE);
  } else {
    if (cursorScrollable_ != SQL_SCROLLABLE) setCursorScrollable(SQL_SCROLLABLE);
    // For an updatable cursor, a dynamic type forces sensitive, while keyset and static types take
    // what the connection reports. A read-only keyset or dynamic cursor keeps its current
    // sensitivity.
    if (type == SQL_CURSOR_DYNAMIC) {
      if (!readOnly && cursorSensitivity_ != SQL_SENSITIVE) setCursorSensitivity(SQL_SENSITIVE);
    } else if (!readOnly) {
      if (cursorSensitivity_ != sensitive) setCursorSensitivity(sensitive);
    } else if (type == SQL_CURSOR_STATIC) {
      // This is set directly rather than through setCursorSensitivity. That setter would also
      // reset concurrency and cursor type, which are already in the state it wants.
      cursorSensitivity_ = SQL_INSENSITIVE;
    }
  }
  // The calls above may have changed the type again: the answer says what it became.
  if (cursorType_ != value) {
    // 01S02 may also have been posted by a nested call, so the diagnostics can hold more than one
    // record.
    post("01S02");
    return SQL_SUCCESS_WITH_INFO;
  }
  return SQL_SUCCESS;
}

SQLRETURN Statement::setConcurrency(SQLUINTEGER value) {
  // Reads the capabilities of the cursor type currently stored, so the same concurrency can be
  // accepted for a static cursor and substituted for a keyset one.
  if (const char* refusal = kindChangeRefusal(state_)) return post(refusal);
  const SQLUINTEGER capabilities = cursorAttributes2();
  SQLUINTEGER concurrency = value;
  // Substitution steps from LOCK to ROWVER to VALUES, and from VALUES back to ROWVER. With only
  // the VALUES bit set, LOCK ends as VALUES. With none of the three bits set, LOCK ends as ROWVER
  // and is refused below.
  if (concurrency == SQL_CONCUR_LOCK && (capabilities & SQL_CA2_LOCK_CONCURRENCY) == 0) {
    concurrency = SQL_CONCUR_ROWVER;
  }
  if (concurrency == SQL_CONCUR_ROWVER && (capabilities & SQL_CA2_OPT_ROWVER_CONCURRENCY) == 0) {
    concurrency = SQL_CONCUR_VALUES;
  }
  if (concurrency == SQL_CONCUR_VALUES && (capabilities & SQL_CA2_OPT_VALUES_CONCURRENCY) == 0) {
    concurrency = SQL_CONCUR_ROWVER;
  }
  // Each entry pairs a concurrency with the capability bit it needs and the text posted with
  // HYC00.
  struct Refusal {
    SQLUINTEGER concurrency;
    SQLUINTEGER bit;
    const char* message;
  };
  static const Refusal refusals[] = {
      {SQL_CONCUR_READ_ONLY, SQL_CA2_READ_ONLY_CONCURRENCY,
       "Read-only concurrency not supported for cursor"},
      {SQL_CONCUR_LOCK, SQL_CA2_LOCK_CONCURRENCY, "Lock concurrency not supported for cursor"},
      {SQL_CONCUR_ROWVER, SQL_CA2_OPT_ROWVER_CONCURRENCY,
       "Row version concurrency not supported for cursor"},
      {SQL_CONCUR_VALUES, SQL_CA2_OPT_VALUES_CONCURRENCY,
       "Value concurrency not supported for cursor"},
  };
  // This runs after substitution, so only the final choice is checked. Read-only is never
  // substituted and is refused outright when its bit is missing.
  for (const Refusal& refusal : refusals) {
    if (concurrency == refusal.concurrency && (capabilities & refusal.bit) == 0) {
      return post("HYC00", refusal.message);
    }
  }
  // Stored before the sensitivity and type calls, so those calls see the new concurrency when they
  // test it.
  concurrency_ = concurrency;
  SQLRETURN rc = SQL_SUCCESS;
  if (concurrency == SQL_CONCUR_READ_ONLY) {
    // Read-only concurrency sets insensitive directly, without the cross-checks of
    // setCursorSensitivity.
    cursorSensitivity_ = SQL_INSENSITIVE;
  } else if (concurrency == SQL_CONCUR_LOCK || concurrency == SQL_CONCUR_ROWVER ||
             concurrency == SQL_CONCUR_VALUES) {
    const SQLUINTEGER sensitive =
        (connection_->getInfoCursorSensitivity() & SQL_SENSITIVE) != 0 ? SQL_SENSITIVE : 0;
    // The return code of this call becomes the answer, unless the substitution below turns it into
    // SQL_SUCCESS_WITH_INFO.
    if (cursorSensitivity_ != sensitive) rc = setCursorSensitivity(sensitive);
    // Value concurrency moves the cursor to static whenever the connection offers static cursors.
    // The result of that call does not change this method's answer.
    if (concurrency == SQL_CONCUR_VALUES &&
        (connection_->getInfoScrollOptions() & scrollStatic) != 0 &&
        cursorType_ != SQL_CURSOR_STATIC) {
      setCursorType(SQL_CURSOR_STATIC);
    }
  }
  // This compares against the concurrency stored before the nested calls ran. A later change by
  // those calls to concurrency_ also triggers 01S02.
  if (concurrency_ != value) {
    post("01S02");
    return SQL_SUCCESS_WITH_INFO;
  }
  return rc;
}

SQLRETURN Statement::setCursorScrollable(SQLUINTEGER value) {
  // Scrollability is expressed through the cursor type. Nonscrollable forces forward-only, and
  // scrollable moves a forward-only cursor to the first scrolling type the connection offers.
  if (value == SQL_NONSCROLLABLE) {
    if (cursorType_ != SQL_CURSOR_FORWARD_ONLY) setCursorType(SQL_CURSOR_FORWARD_ONLY);
  } else if (value == SQL_SCROLLABLE && cursorType_ == SQL_CURSOR_FORWARD_ONLY) {
    const SQLUINTEGER scroll = connection_->getInfoScrollOptions();
    if ((scroll & scrollStatic) != 0) {
      setCursorType(SQL_CURSOR_STATIC);
    } else if ((scroll & scrollKeyset) != 0) {
      setCursorType(SQL_CURSOR_KEYSET_DRIVEN);
    } else if ((scroll & (scrollDynamic | scrollMixed)) != 0) {
      setCursorType(SQL_CURSOR_DYNAMIC);
    } else {
      // On refusal, cursorScrollable_ keeps its old value.
      return post("HYC00",
                  "Can't make cursor scrollable because only forward-only cursors are supported");
    }
  }
  cursorScrollable_ = value;
  return SQL_SUCCESS;
}

// This method has no closed-state check of its own. Only the cursor type and concurrency calls it
// makes carry that check.
SQLRETURN Statement::setCursorSensitivity(SQLUINTEGER value) {
  const SQLUINTEGER supported = connection_->getInfoCursorSensitivity();
  SQLRETURN rc = SQL_SUCCESS;
  if (value == SQL_INSENSITIVE) {
    if ((supported & SQL_INSENSITIVE) == 0)
      return post("HYC00", "Insensitive cursors not supported");
    // An insensitive cursor needs read-only concurrency and a static cursor. Without static
    // support the cursor drops to forward-only and the call warns with 01000 but still succeeds.
    if (concurrency_ != SQL_CONCUR_READ_ONLY) setConcurrency(SQL_CONCUR_READ_ONLY);
    if ((connection_->getInfoScrollOptions() & scrollStatic) == 0) {
      if (cursorType_ != SQL_CURSOR_FORWARD_ONLY) setCursorType(SQL_CURSOR_FORWARD_ONLY);
      post("01000", "Static cursors not supported, required for insensitive cursors");
      rc = SQL_SUCCESS_WITH_INFO;
    } else if (cursorType_ != SQL_CURSOR_STATIC) {
      setCursorType(SQL_CURSOR_STATIC);
    }
  } else if (value == SQL_SENSITIVE) {
    if ((supported & SQL_SENSITIVE) == 0) return post("HYC00", "Sensitive cursors not supported");
    // The VALUES capability is read for the current cursor type. When it is missing, concurrency
    // is forced to read-only directly, and the call still stores the sensitive value with a 01000
    // warning.
    if ((cursorAttributes2() & SQL_CA2_OPT_VALUES_CONCURRENCY) != 0) {
      if (concurrency_ != SQL_CONCUR_VALUES) setConcurrency(SQL_CONCUR_VALUES);
    } else {
      concurrency_ = SQL_CONCUR_READ_ONLY;
      post("01000", "Values concurrency not supported, required for sensitive cursors");
      rc = SQL_SUCCESS_WITH_INFO;
    }
  }
  // SQL_UNSPECIFIED reaches here without any of the checks or side effects above.
  cursorSensitivity_ = value;
  return rc;
}

SQLRETURN Statement::setSimulateCursor(SQLUINTEGER value) {
  if (const char* refusal = kindChangeRefusal(state_)) return post(refusal);
  simulateCursor_ = value;
  return SQL_SUCCESS;
}

SQLRETURN Statement::setUseBookmarks(SQLUINTEGER value) {
  if (const char* refusal = kindChangeRefusal(state_)) return post(refusal);
  // A bookmark setting is refused with HYC00 while a fetch bookmark pointer is set and the
  // connection reports a bookmark persistence of 0.
  if (fetchBookmarkPtr_ != nullptr && connection_->getInfoBookmarkPersistence() == 0) {
    return post("HYC00");
  }
  useBookmarks_ = value;
  return SQL_SUCCESS;
}

SQLRETURN Statement::setKeysetSize(SQLULEN value) {
  // The lower limit of 0 disables the lower bound, so only the connection's upper limit applies. 0
  // stays 0.
  const bool changed = clamp<SQLULEN>(value, 0, connection_->keysetSizeLimit());
  // The clamped value is stored even when it differs from the request; the 01S02 answer tells the
  // caller the value was changed.
  keysetSize_ = value;
  if (!changed) return SQL_SUCCESS;
  post("01S02");
  return SQL_SUCCESS_WITH_INFO;
}

SQLRETURN Statement::setMaxLength(SQLULEN value) {
  // Both limits come from the connection, and either may be 0 to disable that side.
  const bool changed =
      clamp<SQLULEN>(value, connection_->maxLengthLowerLimit(), connection_->maxLengthUpperLimit());
  maxLength_ = value;
  if (!changed) return SQL_SUCCESS;
  post("01S02");
  return SQL_SUCCESS_WITH_INFO;
}

SQLRETURN Statement::setQueryTimeout(SQLUINTEGER value) {
  const bool changed =
      clamp<SQLUINTEGER>(value, static_cast<SQLUINTEGER>(connection_->queryTimeoutLowerLimit()),
                         static_cast<SQLUINTEGER>(connection_->queryTimeoutUpperLimit()));
  queryTimeout_ = value;
  if (!changed) return SQL_SUCCESS;
  post("01S02");
  return SQL_SUCCESS_WITH_INFO;
}

SQLRETURN Statement::setAsyncEnable(SQLUINTEGER value) {
  // Only turning async on is checked. The connection must report statement-level async, not none
  // or connection-level async. Turning it off is always stored.
  if (value == SQL_ASYNC_ENABLE_ON) {
    const SQLUINTEGER mode = connection_->getInfoAsyncMode();
    if (mode == SQL_AM_NONE || mode == SQL_AM_CONNECTION) return post("HYC00");
  }
  asyncEnable_ = value;
  return SQL_SUCCESS;
}

SQLRETURN Statement::setFetchBookmarkPtr(SQLPOINTER value) {
  // The first assignment, while the stored pointer is still null, is always accepted. The
  // persistence check applies only to replacing an existing pointer.
  if (fetchBookmarkPtr_ != nullptr && connection_->getInfoBookmarkPersistence() == 0) {
    return post("HYC00");
  }
  fetchBookmarkPtr_ = value;
  return SQL_SUCCESS;
}

SQLRETURN Statement::setAppParamDesc(Descriptor* descriptor) {
  // Null restores the statement's own implicit descriptor, whose storage implicitApd_ owns. apd_
  // only points at whichever descriptor is current.
  if (descriptor == nullptr) descriptor = implicitApd_.get();
  // An auto-allocated descriptor other than this statement's implicit one is refused with HY017.
  // Only explicitly allocated descriptors, or this statement's own, can be attached.
  if (descriptor->getAllocType() == SQL_DESC_ALLOC_AUTO && descriptor != implicitApd_.get()) {
    return post("HY017");
  }
  apd_ = descriptor;
  return SQL_SUCCESS;
}

SQLRETURN Statement::setAppRowDesc(Descriptor* descriptor) {
  // Null restores the statement's implicit ARD in the same way as the APD above.
  if (descriptor == nullptr) descriptor = implicitArd_.get();
  if (descriptor->getAllocType() == SQL_DESC_ALLOC_AUTO && descriptor != implicitArd_.get()) {
    return post("HY017");
  }
  ard_ = descriptor;
  return SQL_SUCCESS;
}

SQLRETURN Statement::setEnableAutoIpd(SQLUINTEGER value) {
  enableAutoIpd_ = value;
  return SQL_SUCCESS;
}

SQLRETURN Statement::setMaxRows(SQLULEN value) {
  maxRows_ = value;
  return SQL_SUCCESS;
}

SQLRETURN Statement::setMetadataId(SQLUINTEGER value) {
  metadataId_ = value;
  return SQL_SUCCESS;
}

SQLRETURN Statement::setNoscan(SQLUINTEGER value) {
  noscan_ = value;
  return SQL_SUCCESS;
}

SQLRETURN Statement::setRetrieveData(SQLUINTEGER value) {
  retrieveData_ = value;
  return SQL_SUCCESS;
}

// The attributes a descriptor holds answer what its setField answers, its records taken over.
namespace {

// Record 0 addresses the descriptor header. Any answer other than SQL_SUCCESS, including success
// with info, copies the descriptor's records into the statement's list so the application finds
// them on the statement handle.
SQLRETURN setHeaderField(Descriptor& descriptor, SQLSMALLINT field, SQLPOINTER value,
                         DiagnosticHeader& diagnostics) {
  const SQLRETURN rc = descriptor.setField(0, field, value, 0);
  if (rc != SQL_SUCCESS) diagnostics.copyRecords(descriptor.diagnostics());
  return rc;
}

// Integer header values travel through setField's pointer argument, so they are widened back into
// a pointer here.
SQLPOINTER asPointer(SQLULEN value) { return reinterpret_cast<SQLPOINTER>(value); }

}  // namespace

// These setters follow the standard ODBC mapping. Parameter offset, type, operation array and set
// size go to the APD header; parameter status and processed count go to the IPD; row offset, type,
// operation array and array size go to the ARD; row status and rows fetched go to the IRD.
SQLRETURN Statement::setParamBindOffsetPtr(SQLLEN* value) {
  return setHeaderField(*apd_, SQL_DESC_BIND_OFFSET_PTR, value, diagnostics_);
}

SQLRETURN Statement::setParamBindType(SQLUINTEGER value) {
  return setHeaderField(*apd_, SQL_DESC_BIND_TYPE, asPointer(value), diagnostics_);
}

SQLRETURN Statement::setParamOperationPtr(SQLUSMALLINT* value) {
  return setHeaderField(*apd_, SQL_DESC_ARRAY_STATUS_PTR, value, diagnostics_);
}

SQLRETURN Statement::setParamStatusPtr(SQLUSMALLINT* value) {
  // Writes the IPD header, so the status array belongs to the implementation descriptor rather
  // than to whichever APD is attached.
  return setHeaderField(*ipd_, SQL_DESC_ARRAY_STATUS_PTR, value, diagnostics_);
}

SQLRETURN Statement::setParamsProcessedPtr(SQLULEN* value) {
  return setHeaderField(*ipd_, SQL_DESC_ROWS_PROCESSED_PTR, value, diagnostics_);
}

SQLRETURN Statement::setParamsetSize(SQLULEN value) {
  return setHeaderField(*apd_, SQL_DESC_ARRAY_SIZE, asPointer(value), diagnostics_);
}

SQLRETURN Statement::setRowArraySize(SQLULEN value) {
  // Writes through ard_, so after setAppRowDesc attaches another descriptor, the array size lands
  // on that descriptor.
  return setHeaderField(*ard_, SQL_DESC_ARRAY_SIZE, asPointer(value), diagnostics_);
}

SQLRETURN Statement::setRowBindOffsetPtr(SQLLEN* value) {
  return setHeaderField(*ard_, SQL_DESC_BIND_OFFSET_PTR, value, diagnostics_);
}

SQLRETURN Statement::setRowBindType(SQLUINTEGER value) {
  return setHeaderField(*ard_, SQL_DESC_BIND_TYPE, asPointer(value), diagnostics_);
}

SQLRETURN Statement::setRowOperationPtr(SQLUSMALLINT* value) {
  return setHeaderField(*ard_, SQL_DESC_ARRAY_STATUS_PTR, value, diagnostics_);
}

SQLRETURN Statement::setRowStatusPtr(SQLUSMALLINT* value) {
  // The row status array lives in the IRD header, which the fetch path writes and the application
  // reads.
  return setHeaderField(*ird_, SQL_DESC_ARRAY_STATUS_PTR, value, diagnostics_);
}

SQLRETURN Statement::setRowsFetchedPtr(SQLULEN* value) {
  return setHeaderField(*ird_, SQL_DESC_ROWS_PROCESSED_PTR, value, diagnostics_);
}

Descriptor* Statement::appParamDesc() const { return apd_; }
Descriptor* Statement::appRowDesc() const { return ard_; }
SQLUINTEGER Statement::asyncEnable() const { return asyncEnable_; }
SQLUINTEGER Statement::concurrency() const { return concurrency_; }
SQLUINTEGER Statement::cursorScrollable() const { return cursorScrollable_; }
SQLUINTEGER Statement::cursorSensitivity() const { return cursorSensitivity_; }
SQLUINTEGER Statement::cursorType() const { return cursorType_; }
SQLUINTEGER Statement::enableAutoIpd() const { return enableAutoIpd_; }
SQLPOINTER Statement::fetchBookmarkPtr() const { return fetchBookmarkPtr_; }
Descriptor* Statement::impParamDesc() const { return ipd_.get(); }
Descriptor* Statement::impRowDesc() const { return ird_.get(); }
SQLULEN Statement::keysetSize() const { return keysetSize_; }
SQLULEN Statement::maxLength() const { return maxLength_; }
SQLULEN Statement::maxRows() const { return maxRows_; }
SQLUINTEGER Statement::metadataId() const { return metadataId_; }
SQLUINTEGER Statement::noscan() const { return noscan_; }
// Descriptor-backed getters read the current descriptor each time, so attaching another APD or ARD
// changes their answers with no copy kept here.
SQLLEN* Statement::paramBindOffsetPtr() const { return apd_->getBindOffsetPtr(); }
SQLUINTEGER Statement::paramBindType() const {
  return static_cast<SQLUINTEGER>(apd_->getBindType());
}
SQLUSMALLINT* Statement::paramOperationPtr() const { return apd_->getArrayStatusPtr(); }
SQLUSMALLINT* Statement::paramStatusPtr() const { return ipd_->getArrayStatusPtr(); }
SQLULEN* Statement::paramsProcessedPtr() const { return ipd_->getRowsProcessedPtr(); }
SQLULEN Statement::paramsetSize() const { return apd_->getArraySize(); }
SQLUINTEGER Statement::queryTimeout() const { return queryTimeout_; }
SQLUINTEGER Statement::retrieveData() const { return retrieveData_; }
SQLULEN Statement::rowArraySize() const { return ard_->getArraySize(); }
SQLLEN* Statement::rowBindOffsetPtr() const { return ard_->getBindOffsetPtr(); }
SQLUINTEGER Statement::rowBindType() const { return static_cast<SQLUINTEGER>(ard_->getBindType()); }
// Gives 0 unless a fetched rowset is delivered and the cursor sits on a row. positionedRow_ counts
// from 1 within the rowset, with 0 taken as the first row. For example, rowsetFirst_ 11 with
// positionedRow_ 3 gives 13, and positionedRow_ 0 gives 11.
SQLULEN Statement::rowNumber() const {
  if (state_ != stateFetched || rowsetDelivered_ == 0 || beforeStart_ || afterEnd_) return 0;
  return rowsetFirst_ + (positionedRow_ == 0 ? 0 : positionedRow_ - 1);
}
SQLUSMALLINT* Statement::rowOperationPtr() const { return ard_->getArrayStatusPtr(); }
SQLUSMALLINT* Statement::rowStatusPtr() const { return ird_->getArrayStatusPtr(); }
SQLULEN* Statement::rowsFetchedPtr() const { return ird_->getRowsProcessedPtr(); }
SQLUINTEGER Statement::simulateCursor() const { return simulateCursor_; }
SQLUINTEGER Statement::useBookmarks() const { return useBookmarks_; }

// Not const because an unknown cursor type posts a 01000 warning. The 0 it then returns makes
// every capability bit test fail.
SQLUINTEGER Statement::cursorAttributes1() {
  switch (cursorType_) {
    case SQL_CURSOR_FORWARD_ONLY:
      return connection_->getInfoForwardOnlyCursorAttributes1();
    case SQL_CURSOR_KEYSET_DRIVEN:
      return connection_->getInfoKeysetCursorAttributes1();
    case SQL_CURSOR_DYNAMIC:
      return connection_->getInfoDynamicCursorAttributes1();
    case SQL_CURSOR_STATIC:
      return connection_->getInfoStaticCursorAttributes1();
    default:
      post("01000", "Unknown cursor type");
      return 0;
  }
}

// setConcurrency and setCursorSensitivity read this, so their decisions depend on the cursor type
// stored at the moment they run.
SQLUINTEGER Statement::cursorAttributes2() {
  switch (cursorType_) {
    case SQL_CURSOR_FORWARD_ONLY:
      return connection_->getInfoForwardOnlyCursorAttributes2();
    case SQL_CURSOR_KEYSET_DRIVEN:
      return connection_->getInfoKeysetCursorAttributes2();
    case SQL_CURSOR_DYNAMIC:
      return connection_->getInfoDynamicCursorAttributes2();
    case SQL_CURSOR_STATIC:
      return connection_->getInfoStaticCursorAttributes2();
    default:
      post("01000", "Unknown cursor type");
      return 0;
  }
}

SQLULEN Statement::rowsFetchedTotal() const { return rowsFetched_; }

// The count is also written to the IRD rows-processed pointer when the application has set one.
// The unsigned cast turns a negative count such as -1 into the largest SQLULEN.
void Statement::setRowCount(SQLLEN count) {
  rowCount_ = count;
  if (SQLULEN* fetched = ird_->getRowsProcessedPtr()) *fetched = static_cast<SQLULEN>(count);
}
