/*
 * Holds the server-independent half of an ODBC connection: attribute setting and reading,
 * SQLGetFunctions from a fixed table, SQLNativeSql, diagnostics lookup, the slow-query log and a
 * registry of child statements and descriptors. Each ODBC entry first clears this connection's
 * diagnostics and then dispatches to a virtual setter, getter or answer operation. Failures are
 * reported by posting a SQLSTATE through post before returning SQL_ERROR or SQL_SUCCESS_WITH_INFO.
 * Setters consult virtual hooks (limits, SQLGetInfo answers, isConnected, isTransactionOpen) whose
 * base answers are permissive, so a back end tightens a rule by overriding the hook rather than
 * the setter. The children registry is shared state guarded by childrenMutex_; children add and
 * remove themselves, and a child taken out by freeChildren may still call removeChild harmlessly.
 */
#include "core/Connection.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/AppBuffer.h"
#include "core/Charset.h"
#include "core/ConnectionChild.h"
#include "core/Environment.h"
#include "core/StringAnswer.h"
#include "core/TraceFormatter.h"
#include "platform/ModuleInfo.h"
#include "platform/OsVersion.h"

namespace {

// The base function list of SQLGetFunctions. SQLColAttribute and SQLColAttributes share id 6.
const SQLUSMALLINT supportedFunctions[] = {
    SQL_API_SQLALLOCCONNECT,     SQL_API_SQLALLOCENV,        SQL_API_SQLALLOCHANDLE,
    SQL_API_SQLALLOCSTMT,        SQL_API_SQLBINDCOL,         SQL_API_SQLBINDPARAMETER,
    SQL_API_SQLBULKOPERATIONS,   SQL_API_SQLCANCEL,          SQL_API_SQLCLOSECURSOR,
    SQL_API_SQLCOLATTRIBUTE,     SQL_API_SQLCOLATTRIBUTES,   SQL_API_SQLCOLUMNPRIVILEGES,
    SQL_API_SQLCOLUMNS,          SQL_API_SQLCONNECT,         SQL_API_SQLCOPYDESC,
    SQL_API_SQLDESCRIBECOL,      SQL_API_SQLDESCRIBEPARAM,   SQL_API_SQLDISCONNECT,
    SQL_API_SQLDRIVERCONNECT,    SQL_API_SQLENDTRAN,         SQL_API_SQLERROR,
    SQL_API_SQLEXECDIRECT,       SQL_API_SQLEXECUTE,         SQL_API_SQLEXTENDEDFETCH,
    SQL_API_SQLFETCH,            SQL_API_SQLFETCHSCROLL,     SQL_API_SQLFOREIGNKEYS,
    SQL_API_SQLFREECONNECT,      SQL_API_SQLFREEENV,         SQL_API_SQLFREEHANDLE,
    SQL_API_SQLFREESTMT,         SQL_API_SQLGETCONNECTATTR,  SQL_API_SQLGETCONNECTOPTION,
    SQL_API_SQLGETCURSORNAME,    SQL_API_SQLGETDATA,         SQL_API_SQLGETDESCFIELD,
    SQL_API_SQLGETDESCREC,       SQL_API_SQLGETDIAGFIELD,    SQL_API_SQLGETDIAGREC,
    SQL_API_SQLGETENVATTR,       SQL_API_SQLGETFUNCTIONS,    SQL_API_SQLGETINFO,
    SQL_API_SQLGETSTMTATTR,      SQL_API_SQLGETSTMTOPTION,   SQL_API_SQLGETTYPEINFO,
    SQL_API_SQLMORERESULTS,      SQL_API_SQLNATIVESQL,       SQL_API_SQLNUMPARAMS,
    SQL_API_SQLNUMRESULTCOLS,    SQL_API_SQLPARAMDATA,       SQL_API_SQLPARAMOPTIONS,
    SQL_API_SQLPREPARE,          SQL_API_SQLPRIMARYKEYS,     SQL_API_SQLPROCEDURECOLUMNS,
    SQL_API_SQLPROCEDURES,       SQL_API_SQLPUTDATA,         SQL_API_SQLROWCOUNT,
    SQL_API_SQLSETCONNECTATTR,   SQL_API_SQLSETCONNECTOPTION, SQL_API_SQLSETCURSORNAME,
    SQL_API_SQLSETDESCFIELD,     SQL_API_SQLSETDESCREC,      SQL_API_SQLSETENVATTR,
    SQL_API_SQLSETPOS,           SQL_API_SQLSETSTMTATTR,     SQL_API_SQLSETSTMTOPTION,
    SQL_API_SQLSPECIALCOLUMNS,   SQL_API_SQLSTATISTICS,      SQL_API_SQLTABLEPRIVILEGES,
    SQL_API_SQLTABLES,           SQL_API_SQLTRANSACT,
};
// Guards the table's length at compile time, so an entry added or lost without updating the count
// fails the build instead of silently changing what SQLGetFunctions reports.
static_assert(std::size(supportedFunctions) == 71, "the base function list has 71 entries");

// SQL_API_ALL_FUNCTIONS answers ids below 100, one entry each.
constexpr SQLUSMALLINT odbc2FunctionCount = 100;

// Integer attributes arrive in the pointer argument itself, so the pointer's bits are read as a
// number and cut to 32 bits; for example, a value of SQL_AUTOCOMMIT_OFF passed as a pointer comes
// back as 0.
SQLUINTEGER integerValue(SQLPOINTER value) {
  return static_cast<SQLUINTEGER>(reinterpret_cast<std::uintptr_t>(value));
}

// Builds a trace comment line whose code is written in lowercase hex without padding; for example,
// label "sendEncoding", name "X" and code 26 give "// sendEncoding: X (0x1a)".
std::string encodingLine(const char* label, const std::string& name, std::uint32_t code) {
  std::ostringstream line;
  line << "// " << label << ": " << name << " (0x" << std::hex << code << ")";
  return line.str();
}

}  // namespace

// All three encodings start as UTF-8 until a setter replaces them with the code that charsetCode
// gives for a name.
Connection::Connection(Environment* environment)
    : environment_(environment),
      diagnostics_(environment),
      encoding_(utf8Charset),
      sendEncoding_(utf8Charset),
      receiveEncoding_(utf8Charset) {
  // Registration happens before the early return, so a connection is known to its environment
  // whether or not tracing is on.
  environment_->addConnection(this);
  if (!isTracing()) return;
  TraceWriter& trace = traceStream();
  trace.writeLine("// App: " + environment_->applicationName() + " " +
                  environment_->applicationVersion());
  trace.writeLine("// OS: " + platform::osVersionText() + " (" + platform::platformName() + ")");
  trace.writeLine("// Driver: " + platform::driverVersionText());
}

// Children are freed before leaving the environment, so their destructors still see a live
// connection registry.
Connection::~Connection() {
  freeChildren();
  environment_->removeConnection(this);
}

void Connection::enableQueryLog(SQLUINTEGER thresholdMilliseconds, const std::string& path) {
  queryLogOn_ = true;
  queryLogThreshold_ = thresholdMilliseconds;
  queryLogPath_ = path;
}

bool Connection::isQueryLogEnabled() const { return queryLogOn_; }

void Connection::logQuery(SQLUINTEGER elapsedMilliseconds, const std::string& sql) {
  // Fields are separated by tabs and the line ends in a newline, for example timestamp,
  // "\t250\tSELECT 1\n" for a 250 ms query.
  std::string line = traceTimestamp() + "\t" + std::to_string(elapsedMilliseconds) + "\t" + sql;
  line += '\n';
  // Opened for each line, so that several connections (and processes) can share one log; the
  // whole line goes out in one write. The path is UTF-8 on every system. Windows' C runtime
  // appends by moving to the end and then writing, so two threads appending at once can write
  // over each other's line: one line at a time goes out of this process.
  static platform::Mutex appendMutex;
  platform::MutexLock lock(appendMutex);
  // Opened in append mode each time; if the open fails, the write on the failed stream does
  // nothing and the line is lost without a diagnostic.
  std::ofstream log(std::filesystem::u8path(queryLogPath_), std::ios::out | std::ios::app);
  log.write(line.data(), static_cast<std::streamsize>(line.size()));
}

SQLUINTEGER Connection::queryLogThreshold() const { return queryLogThreshold_; }

Statement* Connection::createStatement() { return nullptr; }

Descriptor* Connection::createDescriptor() { return nullptr; }

SQLRETURN Connection::connect(const char* dsn, SQLINTEGER dsnLength, const char* user,
                              SQLINTEGER userLength, const char* password,
                              SQLINTEGER passwordLength) {
  // Each text is turned into a std::string by stringFromSqlChars before the subclass's
  // connectToDsn does the actual connecting.
  return connectToDsn(stringFromSqlChars(dsn, dsnLength), stringFromSqlChars(user, userLength),
                      stringFromSqlChars(password, passwordLength));
}

SQLRETURN Connection::driverConnect(SQLHWND window, const char* inString, SQLINTEGER inLength,
                                    char* outString, SQLSMALLINT bufferLength,
                                    SQLSMALLINT* outLength, SQLUSMALLINT completion) {
  std::string completed;
  const SQLRETURN rc =
      driverConnect(window, stringFromSqlChars(inString, inLength), completed, completion);
  // A failed connect returns its own code without touching the output buffer.
  if (!SQL_SUCCEEDED(rc)) return rc;
  const SQLRETURN copied = answerString(diagnostics_, completed, outString, bufferLength,
                                        outLength);
  // If the copy came back as anything other than SQL_SUCCESS (for example SQL_SUCCESS_WITH_INFO
  // for a cut string), its code replaces the connect's; otherwise the connect's own code, which
  // may itself carry info, is kept.
  return copied == SQL_SUCCESS ? rc : copied;
}

SQLRETURN Connection::setConnectAttr(SQLINTEGER attribute, SQLPOINTER value,
                                     SQLINTEGER stringLength) {
  // Clearing first leaves only this call's records for SQLGetDiagRec to find afterwards.
  diagnostics_.clear();
  // Computed for every attribute; the string and window cases ignore it and read the pointer
  // instead.
  const SQLUINTEGER number = integerValue(value);
  switch (attribute) {
    case SQL_ATTR_ASYNC_ENABLE:
      return setAsyncEnable(number);
    case SQL_ATTR_ACCESS_MODE:
      return setAccessMode(number);
    case SQL_ATTR_AUTOCOMMIT:
      return setAutocommit(number);
    case SQL_ATTR_LOGIN_TIMEOUT:
      return setLoginTimeout(number);
    case SQL_ATTR_TRACEFILE:
      return setTraceFile(stringFromSqlChars(value, stringLength));
    case SQL_ATTR_TRANSLATE_LIB:
      return setTranslateLib(stringFromSqlChars(value, stringLength));
    case SQL_ATTR_TRANSLATE_OPTION:
      return setTranslateOption(number);
    case SQL_ATTR_TXN_ISOLATION:
      return setTxnIsolation(number);
    case SQL_ATTR_CURRENT_CATALOG:
      return setCurrentCatalog(stringFromSqlChars(value, stringLength));
    case SQL_ATTR_QUIET_MODE:
      return setQuietMode(static_cast<SQLHWND>(value));
    case SQL_ATTR_PACKET_SIZE:
      return setPacketSize(number);
    case SQL_ATTR_CONNECTION_TIMEOUT:
      return setConnectionTimeout(number);
    case SQL_ATTR_METADATA_ID:
      return setMetadataId(number);
    // Exactly 1 turns on both the wide entry points and the wide character types; 0, 2 or any
    // other value turns both off.
    case wideApiAttribute:
      setWideAPI(number == 1);
      setUnicodeTextTypes(number == 1);
      return SQL_SUCCESS;
    case ignoredAttribute:
      return SQL_SUCCESS;
    default:
      // Reached for unknown attributes and also for read-only ones such as
      // SQL_ATTR_CONNECTION_DEAD and SQL_ATTR_AUTO_IPD, which have no case here.
      post("HY092");
      return SQL_ERROR;
  }
}

SQLRETURN Connection::getConnectAttr(SQLINTEGER attribute, SQLPOINTER value,
                                     SQLINTEGER bufferLength, SQLINTEGER* stringLength) {
  // Only records from this call remain afterwards, including an "01004" posted by answerString for
  // a cut string.
  diagnostics_.clear();
  SQLUINTEGER number = 0;
  switch (attribute) {
    case SQL_ATTR_ASYNC_ENABLE:
      number = getAsyncEnable();
      break;
    case SQL_ATTR_ACCESS_MODE:
      number = getAccessMode();
      break;
    case SQL_ATTR_AUTOCOMMIT:
      number = getAutocommit();
      break;
    case SQL_ATTR_LOGIN_TIMEOUT:
      number = getLoginTimeout();
      break;
    case SQL_ATTR_TRANSLATE_OPTION:
      number = getTranslateOption();
      break;
    case SQL_ATTR_TXN_ISOLATION:
      number = getTxnIsolation();
      break;
    case SQL_ATTR_PACKET_SIZE:
      number = getPacketSize();
      break;
    case SQL_ATTR_CONNECTION_TIMEOUT:
      number = getConnectionTimeout();
      break;
    case SQL_ATTR_CONNECTION_DEAD:
      number = getConnectionDead();
      break;
    case SQL_ATTR_AUTO_IPD:
      number = getAutoIpd();
      break;
    case SQL_ATTR_METADATA_ID:
      number = getMetadataId();
      break;
    case wideApiAttribute:
      number = isWideAPI() ? 1 : 0;
      break;
    case SQL_ATTR_QUIET_MODE:
      // The window is written at pointer width, unlike the numeric attributes written below, and
      // its length is reported as 0.
      if (value != nullptr) *static_cast<SQLHWND*>(value) = getQuietMode();
      if (stringLength != nullptr) *stringLength = 0;
      return SQL_SUCCESS;
    case SQL_ATTR_TRACEFILE:
      // String attributes return straight from answerString, which handles the buffer length,
      // truncation and the reported full length.
      return answerString(diagnostics_, getTraceFile(), value, bufferLength, stringLength);
    case SQL_ATTR_TRANSLATE_LIB:
      return answerString(diagnostics_, getTranslateLib(), value, bufferLength, stringLength);
    case SQL_ATTR_CURRENT_CATALOG:
      return answerString(diagnostics_, getCurrentCatalog(), value, bufferLength, stringLength);
    default:
      post("HY092");
      return SQL_ERROR;
  }
  // Every numeric case breaks to here: the value is stored as 32 bits whatever bufferLength says,
  // and the length is reported as 0, as for a fixed-length attribute.
  if (value != nullptr) *static_cast<SQLUINTEGER*>(value) = number;
  if (stringLength != nullptr) *stringLength = 0;
  return SQL_SUCCESS;
}

SQLRETURN Connection::getDiagRec(SQLSMALLINT recordNumber, char* sqlState,
                                 SQLINTEGER* nativeError, char* messageText,
                                 SQLSMALLINT bufferLength, SQLSMALLINT* textLength) {
  return getDiagRecOf(diagnostics_, recordNumber, sqlState, nativeError, messageText, bufferLength,
                      textLength);
}

SQLRETURN Connection::getDiagRecOf(const DiagnosticHeader& diagnostics, SQLSMALLINT recordNumber,
                                   char* sqlState, SQLINTEGER* nativeError, char* messageText,
                                   SQLSMALLINT bufferLength, SQLSMALLINT* textLength) {
  // The component name passed in is the answer of getInfoDbmsName, so a back end that overrides it
  // changes the component name in every message text.
  return diagnostics.getDiagRecWithComponent(getInfoDbmsName().c_str(), recordNumber, sqlState,
                                             nativeError, messageText, bufferLength, textLength);
}

SQLRETURN Connection::getDiagFieldOf(const DiagnosticHeader& diagnostics, SQLSMALLINT recordNumber,
                                     SQLSMALLINT identifier, SQLPOINTER value,
                                     SQLSMALLINT bufferLength, SQLSMALLINT* stringLength) {
  // The connection and server names come from the connection even when the header belongs to a
  // statement or descriptor.
  if (identifier == SQL_DIAG_CONNECTION_NAME || identifier == SQL_DIAG_SERVER_NAME) {
    return getDiagField(recordNumber, identifier, value, bufferLength, stringLength);
  }
  return diagnostics.getDiagField(recordNumber, identifier, value, bufferLength, stringLength);
}

SQLRETURN Connection::getDiagField(SQLSMALLINT recordNumber, SQLSMALLINT identifier,
                                   SQLPOINTER value, SQLSMALLINT bufferLength,
                                   SQLSMALLINT* stringLength) {
  if (identifier == SQL_DIAG_CONNECTION_NAME || identifier == SQL_DIAG_SERVER_NAME) {
    // A negative buffer length fails without posting a record.
    if (bufferLength < 0) return SQL_ERROR;
    // Both identifiers answer the data source name; the last argument passes the environment's
    // outputNts setting as a flag.
    return copyStringToAppBufferSmallInt(value, stringLength, getInfoDataSourceName(),
                                         bufferLength, environment_->outputNts() != 0);
  }
  return diagnostics_.getDiagField(recordNumber, identifier, value, bufferLength, stringLength);
}

SQLRETURN Connection::error(char* sqlState, SQLINTEGER* nativeError, char* messageText,
                            SQLSMALLINT bufferLength, SQLSMALLINT* textLength) {
  // Always reads record 1.
  const SQLRETURN rc =
      diagnostics_.getDiagRec(1, sqlState, nativeError, messageText, bufferLength, textLength);
  // A record handed out, even with its message cut, is gone, so that a loop over SQLError ends.
  if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) diagnostics_.clear();
  return rc;
}

SQLRETURN Connection::getFunctions(SQLUSMALLINT functionId, SQLUSMALLINT* supported) {
  diagnostics_.clear();
  if (supported == nullptr) {
    post("HY009");
    return SQL_ERROR;
  }
  // Taken through the virtual count and id hooks, so a subclass can change the list without
  // touching this routine.
  const std::size_t count = supportedFunctionCount();
  if (functionId == SQL_API_ODBC3_ALL_FUNCTIONS) {
    // Clears all 250 words first so that ids absent from the list read as unsupported.
    std::fill_n(supported, SQL_API_ODBC3_ALL_FUNCTIONS_SIZE, 0);
    for (std::size_t i = 0; i < count; ++i) {
      const SQLUSMALLINT id = supportedFunctionId(i);
      // The bitmap holds 250 × 16 = 4000 bits; for example, SQL_API_SQLFETCHSCROLL (1021) sets bit
      // 13 of word 63, since 1021 = 63 × 16 + 13.
      if (id < SQL_API_ODBC3_ALL_FUNCTIONS_SIZE * 16) {
        supported[id >> 4] = static_cast<SQLUSMALLINT>(supported[id >> 4] | (1u << (id & 15)));
      }
    }
  } else if (functionId == SQL_API_ALL_FUNCTIONS) {
    std::fill_n(supported, odbc2FunctionCount, 0);
    for (std::size_t i = 0; i < count; ++i) {
      const SQLUSMALLINT id = supportedFunctionId(i);
      // Ids of 100 or more, such as SQL_API_SQLALLOCHANDLE (1001), have no slot in the 100-entry
      // array and are skipped.
      if (id < odbc2FunctionCount) supported[id] = SQL_TRUE;
    }
  } else {
    *supported = SQL_FALSE;
    // A linear scan over the list; an id absent from it leaves SQL_FALSE.
    for (std::size_t i = 0; i < count; ++i) {
      if (supportedFunctionId(i) == functionId) *supported = SQL_TRUE;
    }
  }
  return SQL_SUCCESS;
}

SQLRETURN Connection::nativeSql(const char* inText, SQLINTEGER inLength, char* outText,
                                SQLINTEGER bufferLength, SQLINTEGER* outLength) {
  diagnostics_.clear();
  // Rejects the input before conversion, so toNativeSql only ever sees well-formed counted text.
  if (!isCountedText(inText, inLength)) {
    post("HY090");
    return SQL_ERROR;
  }
  // The base translation returns the text unchanged; a back end can override toNativeSql to
  // rewrite it.
  return answerString(diagnostics_, toNativeSql(stringFromSqlChars(inText, inLength)), outText,
                      bufferLength, outLength);
}

std::string Connection::toNativeSql(const std::string& sql) { return sql; }

// Commits and rollbacks succeed without doing anything here; the back end overrides this.
SQLRETURN Connection::endTran(SQLSMALLINT) { return SQL_SUCCESS; }

DiagnosticHeader& Connection::diagnostics() { return diagnostics_; }

bool Connection::isConnected() const { return connected_; }

void Connection::setConnected(bool connected) { connected_ = connected; }

// With this base answer setTxnIsolation never refuses a level with "HY011".
bool Connection::isTransactionOpen() { return false; }

SQLRETURN Connection::beforeAutocommitChange() { return SQL_SUCCESS; }

SQLSMALLINT Connection::defaultCType(SQLSMALLINT sqlType) {
  switch (sqlType) {
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
      return SQL_C_WCHAR;
    case SQL_BIT:
      return SQL_C_BIT;
    case SQL_TINYINT:
      return SQL_C_STINYINT;
    case SQL_BIGINT:
      return SQL_C_SBIGINT;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
      return SQL_C_BINARY;
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_NUMERIC:
    case SQL_DECIMAL:
      return SQL_C_CHAR;
    case SQL_INTEGER:
      return SQL_C_SLONG;
    case SQL_SMALLINT:
      return SQL_C_SSHORT;
    case SQL_FLOAT:
    case SQL_DOUBLE:
      return SQL_C_DOUBLE;
    case SQL_REAL:
      return SQL_C_FLOAT;
    // For example, SQL_TYPE_DATE and SQL_C_TYPE_DATE are both 91, so returning the SQL type
    // unchanged gives the right C type; any other unlisted type is also passed through as it is.
    default:
      // The typed date, time and timestamp types share their numbers with their C types.
      return sqlType;
  }
}

bool Connection::isWideAPI() const { return wideAPI_; }

void Connection::setWideAPI(bool wide) { wideAPI_ = wide; }

void Connection::setSendEncoding(const std::string& name) {
  // charsetCode converts the name into the numeric code that the trace line below prints in hex.
  sendEncoding_ = charsetCode(name);
  if (isTracing()) traceStream().writeLine(encodingLine("sendEncoding", name, sendEncoding_));
}

void Connection::setReceiveEncoding(const std::string& name) {
  receiveEncoding_ = charsetCode(name);
  if (isTracing()) {
    traceStream().writeLine(encodingLine("receiveEncoding", name, receiveEncoding_));
  }
}

// Unlike the send and receive encodings, this one writes no trace line.
void Connection::setEncoding(const std::string& name) { encoding_ = charsetCode(name); }

void Connection::setUnicodeTextTypes(bool unicode) { unicodeTextTypes_ = unicode; }

std::uint32_t Connection::encoding() const { return encoding_; }

std::uint32_t Connection::sendEncoding() const { return sendEncoding_; }

std::uint32_t Connection::receiveEncoding() const { return receiveEncoding_; }

bool Connection::isUnicodeTextTypes() const { return unicodeTextTypes_; }

bool Connection::suppressDeclareCursor() { return true; }

std::size_t Connection::supportedFunctionCount() { return std::size(supportedFunctions); }

SQLUSMALLINT Connection::supportedFunctionId(std::size_t index) {
  // An index past the end answers 0 rather than reading beyond the table.
  return index < std::size(supportedFunctions) ? supportedFunctions[index] : 0;
}

SQLRETURN Connection::setAccessMode(SQLUINTEGER mode) {
  // Only the two defined modes are stored; any other number posts "HY024" and leaves the mode
  // unchanged.
  if (mode != SQL_MODE_READ_WRITE && mode != SQL_MODE_READ_ONLY) return refuseValue();
  accessMode_ = mode;
  return SQL_SUCCESS;
}

SQLRETURN Connection::setAsyncEnable(SQLUINTEGER enable) {
  if (enable != SQL_ASYNC_ENABLE_OFF && enable != SQL_ASYNC_ENABLE_ON) return refuseValue();
  // Switching asynchronous execution on is refused with "HYC00" when SQL_ASYNC_MODE answers
  // SQL_AM_NONE; switching it off is always accepted.
  if (enable == SQL_ASYNC_ENABLE_ON && getInfoAsyncMode() == SQL_AM_NONE) {
    post("HYC00");
    return SQL_ERROR;
  }
  asyncEnable_ = enable;
  return SQL_SUCCESS;
}

SQLRETURN Connection::setAutocommit(SQLUINTEGER autocommit) {
  if (autocommit != SQL_AUTOCOMMIT_OFF && autocommit != SQL_AUTOCOMMIT_ON) return refuseValue();
  // Without transactions every statement commits by itself: manual commit cannot be had.
  if (autocommit == SQL_AUTOCOMMIT_OFF && getInfoTxnCapable() == SQL_TC_NONE) {
    post("HYC00");
    return SQL_ERROR;
  }
  // The hook runs only after validation, so a refused value never reaches it; its info code is
  // passed through along with the new mode.
  const SQLRETURN rc = beforeAutocommitChange();
  if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) return rc;
  autocommit_ = autocommit;
  return rc;
}

SQLRETURN Connection::setConnectionTimeout(SQLUINTEGER seconds) {
  // The limit hook returns 0 here, which clampTimeout treats as no limit.
  return clampTimeout(seconds, connectionTimeoutLimit(), connectionTimeout_);
}

SQLRETURN Connection::setCurrentCatalog(const std::string& catalog) {
  currentCatalog_ = catalog;
  return SQL_SUCCESS;
}

SQLRETURN Connection::setLoginTimeout(SQLUINTEGER seconds) {
  return clampTimeout(seconds, loginTimeoutLimit(), loginTimeout_);
}

SQLRETURN Connection::setMetadataId(SQLUINTEGER metadataId) {
  if (metadataId != SQL_FALSE && metadataId != SQL_TRUE) return refuseValue();
  metadataId_ = metadataId;
  return SQL_SUCCESS;
}

SQLRETURN Connection::setPacketSize(SQLUINTEGER bytes) {
  // The packet size must be set before connecting; afterwards it is refused with "HY011".
  if (isConnected()) {
    post("HY011");
    return SQL_ERROR;
  }
  const SQLUINTEGER lower = packetSizeLowerLimit();
  const SQLUINTEGER upper = packetSizeUpperLimit();
  SQLUINTEGER stored = bytes;
  // 0 is stored as given, and a limit of 0 means no bound; for example, with limits 512 and 32768,
  // 100 becomes 512 and 65536 becomes 32768, each with "01S02", while 4096 is stored as is.
  if (bytes != 0 && lower != 0 && bytes < lower) stored = lower;
  if (bytes != 0 && upper != 0 && bytes > upper) stored = upper;
  packetSize_ = stored;
  // A value that was changed is still stored, but the caller is told with "01S02".
  if (stored == bytes) return SQL_SUCCESS;
  post("01S02");
  return SQL_SUCCESS_WITH_INFO;
}

SQLRETURN Connection::setQuietMode(SQLHWND window) {
  quietMode_ = window;
  return SQL_SUCCESS;
}

SQLRETURN Connection::setTraceFile(const std::string& path) {
  traceFile_ = path;
  return SQL_SUCCESS;
}

SQLRETURN Connection::setTranslateLib(const std::string&) { return refuseTranslation(); }

SQLRETURN Connection::setTranslateOption(SQLUINTEGER) { return refuseTranslation(); }

SQLRETURN Connection::setTxnIsolation(SQLUINTEGER isolation) {
  // The level is checked before the transaction state, so a bad value answers "HY024" even while a
  // transaction is open.
  if (!isTxnIsolationLevel(isolation)) return refuseValue();
  if (isTransactionOpen()) {
    post("HY011");
    return SQL_ERROR;
  }
  txnIsolation_ = isolation;
  return SQL_SUCCESS;
}

SQLUINTEGER Connection::getAccessMode() { return accessMode_; }

SQLUINTEGER Connection::getAsyncEnable() { return asyncEnable_; }

// SQL_TRUE is reported without any stored state behind it.
SQLUINTEGER Connection::getAutoIpd() { return SQL_TRUE; }

SQLUINTEGER Connection::getAutocommit() { return autocommit_; }

// Derived from the connected flag alone; the server is not probed.
SQLUINTEGER Connection::getConnectionDead() { return isConnected() ? SQL_CD_FALSE : SQL_CD_TRUE; }

SQLUINTEGER Connection::getConnectionTimeout() { return connectionTimeout_; }

std::string Connection::getCurrentCatalog() { return currentCatalog_; }

SQLUINTEGER Connection::getLoginTimeout() { return loginTimeout_; }

SQLUINTEGER Connection::getMetadataId() { return metadataId_; }

SQLUINTEGER Connection::getPacketSize() { return packetSize_; }

SQLHWND Connection::getQuietMode() { return quietMode_; }

std::string Connection::getTraceFile() { return traceFile_; }

// Both translate getters answer empty values, which agrees with the setters refusing every value.
std::string Connection::getTranslateLib() { return std::string(); }

SQLUINTEGER Connection::getTranslateOption() { return 0; }

SQLUINTEGER Connection::getTxnIsolation() {
  // For example, before the application sets a level, this returns whatever
  // getInfoDefaultTxnIsolation answers.
  return txnIsolation_ != 0 ? txnIsolation_ : getInfoDefaultTxnIsolation();
}

// Each limit below answers 0, which the setters read as no limit; a back end overrides the ones it
// enforces.
SQLULEN Connection::keysetSizeLimit() { return 0; }

SQLULEN Connection::maxLengthLowerLimit() { return 0; }

SQLULEN Connection::maxLengthUpperLimit() { return 0; }

SQLULEN Connection::queryTimeoutLowerLimit() { return 0; }

SQLULEN Connection::queryTimeoutUpperLimit() { return 0; }

SQLUINTEGER Connection::connectionTimeoutLimit() { return 0; }

SQLUINTEGER Connection::loginTimeoutLimit() { return 0; }

SQLUINTEGER Connection::packetSizeLowerLimit() { return 0; }

SQLUINTEGER Connection::packetSizeUpperLimit() { return 0; }

// Tracing is decided by the environment alone; the connection has no trace switch of its own.
bool Connection::isTracing() const { return environment_->isTracing(); }

TraceWriter& Connection::traceStream() const { return environment_->traceStream(); }

Environment* Connection::environment() const { return environment_; }

void Connection::freeChildren() {
  // One at a time, so that the children still registered hear of a descriptor that goes; each
  // is deleted outside the lock, since its destructor leaves the registry.
  for (;;) {
    ConnectionChild* child = nullptr;
    {
      platform::MutexLock lock(childrenMutex_);
      // The lock is held only to take one child out, so a child's destructor can lock the same
      // mutex in removeChild without deadlock.
      if (children_.empty()) return;
      child = children_.back();
      children_.pop_back();
    }
    delete child;
  }
}

void Connection::addChild(ConnectionChild* child) {
  platform::MutexLock lock(childrenMutex_);
  // The stored index is the slot the child is about to occupy, which lets removeChild find it
  // without a search.
  child->registryIndex_ = children_.size();
  children_.push_back(child);
}

void Connection::removeChild(ConnectionChild* child) {
  platform::MutexLock lock(childrenMutex_);
  // freeChildren takes a child out before deleting it.
  const std::size_t index = child->registryIndex_;
  // A child already taken out by freeChildren no longer sits at its recorded index, so its
  // destructor's call ends here and nothing else is moved.
  if (index >= children_.size() || children_[index] != child) return;
  // The last child takes the freed place: freeing any number of children costs one step each.
  children_[index] = children_.back();
  children_[index]->registryIndex_ = index;
  children_.pop_back();
}

void Connection::descriptorFreed(const Descriptor* descriptor) {
  platform::MutexLock lock(childrenMutex_);
  // The lock is held for the whole loop, so children cannot be added or removed while the notice
  // goes round.
  for (ConnectionChild* child : children_) child->descriptorFreed(descriptor);
}

bool Connection::cursorNameTaken(const ConnectionChild* asking, const std::string& name) {
  platform::MutexLock lock(childrenMutex_);
  return std::any_of(children_.begin(), children_.end(), [&](const ConnectionChild* child) {
    // The asking child is skipped, so a statement can set again the name it already holds without
    // a clash.
    return child != asking && child->hasCursorName(name);
  });
}

void Connection::post(const char* sqlState) {
  // Records carry native error 0, an empty message argument and no row or column number.
  diagnostics_.post(sqlState, 0, "", SQL_NO_COLUMN_NUMBER, SQL_NO_ROW_NUMBER);
}

SQLRETURN Connection::refuseTranslation() {
  // No translation library is ever loaded: taking one would promise a translation that never
  // happens. Before connecting ODBC has the attribute refused as set too early.
  post(isConnected() ? "HYC00" : "HY011");
  return SQL_ERROR;
}

SQLRETURN Connection::refuseValue() {
  // Shared by every setter that checks its value against a fixed set.
  post("HY024");
  return SQL_ERROR;
}

bool Connection::isTxnIsolationLevel(SQLUINTEGER isolation) {
  // The four levels are single values; a combination such as read uncommitted together with read
  // committed, or 0, is refused.
  return isolation == SQL_TXN_READ_UNCOMMITTED || isolation == SQL_TXN_READ_COMMITTED ||
         isolation == SQL_TXN_REPEATABLE_READ || isolation == SQL_TXN_SERIALIZABLE;
}

SQLRETURN Connection::clampTimeout(SQLUINTEGER seconds, SQLUINTEGER limit, SQLUINTEGER& field) {
  // A limit of 0 means no limit; for example, with limit 300, 600 seconds is stored as 300 and
  // answers "01S02", while 0 and 120 are stored as they are.
  if (limit == 0 || seconds <= limit) {
    field = seconds;
    return SQL_SUCCESS;
  }
  field = limit;
  post("01S02");
  return SQL_SUCCESS_WITH_INFO;
}
