/*
 * Stands in for an ODBC connection handle before and after a Connection exists. Until
 * attachConnection runs, setConnectAttr stores values in fields, getConnectAttr and getInfo answer
 * from those fields and fixed values, and refusals go into the handle's own diagnostics_.
 * attachConnection takes ownership of a connection and replays the stored fields into it, and
 * gathers whatever the connection refuses or changes into replayAnswers_. A successful connect or
 * driverConnect then adds those records to its answer through withReplayAnswers. Once a connection
 * is attached, every call goes to it, and the calls that touch the server or what statements read
 * hold the connection's call lock.
 */
#include "core/ConnectionProxy.h"

#include <cstdint>

#include "core/AppBuffer.h"
#include "core/Connection.h"
#include "core/DriverIdentity.h"
#include "core/Environment.h"
#include "core/StringAnswer.h"
#include "platform/ModuleInfo.h"

// Both diagnostics areas take the environment as owner, so their tracing and message prefixes
// follow the environment.
ConnectionProxy::ConnectionProxy(Environment* environment)
    : environment_(environment), diagnostics_(environment), replayAnswers_(environment) {}

// Attaching null runs the same teardown as replacing a connection: it leaves the environment's
// list, frees the children, then deletes the connection.
ConnectionProxy::~ConnectionProxy() { attachConnection(nullptr); }

Statement* ConnectionProxy::createStatement() {
  return connection_ != nullptr ? connection_->createStatement() : nullptr;
}

Descriptor* ConnectionProxy::createDescriptor() {
  return connection_ != nullptr ? connection_->createDescriptor() : nullptr;
}

bool ConnectionProxy::isTracing() const { return environment_->isTracing(); }

TraceWriter& ConnectionProxy::traceStream() const { return environment_->traceStream(); }

Environment* ConnectionProxy::environment() const { return environment_; }

Connection* ConnectionProxy::connection() const { return connection_; }

DiagnosticHeader& ConnectionProxy::diagnostics() {
  // Records that refuse posted before attachment stay in diagnostics_, but this no longer returns
  // them once a connection is attached.
  return connection_ != nullptr ? connection_->diagnostics() : diagnostics_;
}

void ConnectionProxy::attachConnection(Connection* connection) {
  if (connection_ != nullptr) {
    // Out of the environment's list first: a transaction ended on the whole environment by
    // another thread waits for it no longer, and sees none of what follows.
    environment_->removeConnection(connection_);
    // Statements may still use the subclass: free them while it is whole.
    connection_->freeChildren();
    delete connection_;
  }
  // Any earlier connection has been deleted at this point, so from here on the pointer names only
  // the new one or null.
  connection_ = connection;
  // Answers from an earlier attach must not reach the next connect, so they are dropped here, on
  // detach as well as on attach.
  replayAnswers_.clear();
  if (connection_ == nullptr) return;
  // What the connection refuses or changes of the attributes set before connecting is kept for
  // the connect to report: the application set them and must hear that they did not hold.
  const auto replay = [this](SQLRETURN rc) {
    // The connection's own area is cleared after each setter, so each setter's records are judged
    // alone and the connect starts with none left over; only answers other than SQL_SUCCESS
    // (changed or refused values) are kept, with no row number.
    DiagnosticHeader& answered = connection_->diagnostics();
    if (rc != SQL_SUCCESS) replayAnswers_.appendRecords(answered, SQL_NO_ROW_NUMBER);
    answered.clear();
  };
  replay(connection_->setAccessMode(accessMode_));
  replay(connection_->setAsyncEnable(asyncEnable_));
  replay(connection_->setAutocommit(autocommit_));
  replay(connection_->setConnectionTimeout(connectionTimeout_));
  replay(connection_->setCurrentCatalog(currentCatalog_));
  replay(connection_->setLoginTimeout(loginTimeout_));
  replay(connection_->setMetadataId(metadataId_));
  replay(connection_->setPacketSize(packetSize_));
  replay(connection_->setQuietMode(quietMode_));
  replay(connection_->setTraceFile(traceFile_));
  if (txnIsolationChosen_) replay(connection_->setTxnIsolation(txnIsolation_));
  // These two flags return no code, so they are set directly and are not replayed.
  connection_->setWideAPI(wideAPI_);
  connection_->setUnicodeTextTypes(unicodeTextTypes_);
}

bool ConnectionProxy::isWideAPI() const {
  return connection_ != nullptr ? connection_->isWideAPI() : wideAPI_;
}

void ConnectionProxy::setWideAPI(bool wide) {
  if (connection_ != nullptr) {
    connection_->setWideAPI(wide);
  } else {
    wideAPI_ = wide;
  }
}

bool ConnectionProxy::isUnicodeTextTypes() const {
  return connection_ != nullptr ? connection_->isUnicodeTextTypes() : unicodeTextTypes_;
}

void ConnectionProxy::setUnicodeTextTypes(bool unicode) {
  if (connection_ != nullptr) {
    connection_->setUnicodeTextTypes(unicode);
  } else {
    unicodeTextTypes_ = unicode;
  }
}

SQLRETURN ConnectionProxy::connect(const char* dsn, SQLINTEGER dsnLength, const char* user,
                                   SQLINTEGER userLength, const char* password,
                                   SQLINTEGER passwordLength) {
  // The connect functions attach a new connection first; none means it could not be made.
  if (connection_ == nullptr) return refuse("HY001");
  // A connect that fails returns its own answer, and the replay records wait in replayAnswers_
  // until the next attach clears them.
  return withReplayAnswers(
      connection_->connect(dsn, dsnLength, user, userLength, password, passwordLength));
}

SQLRETURN ConnectionProxy::driverConnect(SQLHWND window, const char* inString,
                                         SQLINTEGER inLength, char* outString,
                                         SQLSMALLINT bufferLength, SQLSMALLINT* outLength,
                                         SQLUSMALLINT completion) {
  if (connection_ == nullptr) return refuse("HY001");
  return withReplayAnswers(connection_->driverConnect(window, inString, inLength, outString,
                                                      bufferLength, outLength, completion));
}

SQLRETURN ConnectionProxy::driverConnect(SQLHWND window, const std::string& inString,
                                         std::string& outString, SQLUSMALLINT completion) {
  if (connection_ == nullptr) return refuse("HY001");
  return withReplayAnswers(connection_->driverConnect(window, inString, outString, completion));
}

// Example: suppose the connection refused the packet size at attach, so replayAnswers_ holds one
// record, and the connect then returns SQL_SUCCESS. The record is appended after the connect's own
// records, and the answer becomes SQL_SUCCESS_WITH_INFO.
SQLRETURN ConnectionProxy::withReplayAnswers(SQLRETURN rc) {
  if (!SQL_SUCCEEDED(rc) || replayAnswers_.isEmpty()) return rc;
  connection_->diagnostics().appendRecords(replayAnswers_, SQL_NO_ROW_NUMBER);
  return SQL_SUCCESS_WITH_INFO;
}

// This dereferences connection_, so each caller here first checks that a connection is attached.
std::unique_lock<platform::Mutex> ConnectionProxy::lockCalls() {
  return std::unique_lock<platform::Mutex>(connection_->callMutex());
}

SQLRETURN ConnectionProxy::disconnect() {
  if (connection_ == nullptr) return refuse("08003");
  // After a statement's call on another thread: the disconnect frees what that call uses.
  const std::unique_lock<platform::Mutex> lock = lockCalls();
  // Cleared before the call, so the records read afterwards are this disconnect's alone.
  connection_->diagnostics().clear();
  const SQLRETURN rc = connection_->disconnect();
  // Children are freed only on success; after a failed disconnect the statements stay usable on
  // the still-open connection.
  if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) connection_->freeChildren();
  return rc;
}

SQLRETURN ConnectionProxy::getDiagRec(SQLSMALLINT recordNumber, char* sqlState,
                                      SQLINTEGER* nativeError, char* messageText,
                                      SQLSMALLINT bufferLength, SQLSMALLINT* textLength) {
  if (connection_ != nullptr) {
    return connection_->getDiagRec(recordNumber, sqlState, nativeError, messageText,
                                   bufferLength, textLength);
  }
  return diagnostics_.getDiagRec(recordNumber, sqlState, nativeError, messageText, bufferLength,
                                 textLength);
}

SQLRETURN ConnectionProxy::getDiagField(SQLSMALLINT recordNumber, SQLSMALLINT identifier,
                                        SQLPOINTER value, SQLSMALLINT bufferLength,
                                        SQLSMALLINT* stringLength) {
  if (connection_ != nullptr) {
    return connection_->getDiagField(recordNumber, identifier, value, bufferLength,
                                     stringLength);
  }
  // These two names are answered here before attachment; any other identifier goes to the handle's
  // own records.
  if (identifier == SQL_DIAG_CONNECTION_NAME || identifier == SQL_DIAG_SERVER_NAME) {
    // No data source yet: both names are empty.
    if (bufferLength < 0) return SQL_ERROR;
    return copyToAppBufferSmallInt(value, stringLength, "", bufferLength,
                                   environment_->outputNts() != 0);
  }
  return diagnostics_.getDiagField(recordNumber, identifier, value, bufferLength, stringLength);
}

SQLRETURN ConnectionProxy::error(char* sqlState, SQLINTEGER* nativeError, char* messageText,
                                 SQLSMALLINT bufferLength, SQLSMALLINT* textLength) {
  if (connection_ != nullptr) {
    return connection_->error(sqlState, nativeError, messageText, bufferLength, textLength);
  }
  // SQLError always reads the first record; the clear below moves the loop forward.
  const SQLRETURN rc =
      diagnostics_.getDiagRec(1, sqlState, nativeError, messageText, bufferLength, textLength);
  // A record handed out, even with its message cut, is gone, so that a loop over SQLError ends.
  if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) diagnostics_.clear();
  return rc;
}

SQLRETURN ConnectionProxy::getFunctions(SQLUSMALLINT functionId, SQLUSMALLINT* supported) {
  if (connection_ == nullptr) return refuse("HY010");
  // Cleared first, so the records read after the call are this call's alone.
  connection_->diagnostics().clear();
  return connection_->getFunctions(functionId, supported);
}

SQLRETURN ConnectionProxy::nativeSql(const char* inText, SQLINTEGER inLength, char* outText,
                                     SQLINTEGER bufferLength, SQLINTEGER* outLength) {
  if (connection_ == nullptr) return refuse("HY010");
  connection_->diagnostics().clear();
  return connection_->nativeSql(inText, inLength, outText, bufferLength, outLength);
}

SQLRETURN ConnectionProxy::endTran(SQLSMALLINT completionType) {
  if (connection_ == nullptr) return refuse("HY010");
  // The transaction ends while holding the call lock, so a statement call on another thread is not
  // in progress during it.
  const std::unique_lock<platform::Mutex> lock = lockCalls();
  connection_->diagnostics().clear();
  return connection_->endTran(completionType);
}

SQLRETURN ConnectionProxy::setConnectAttr(SQLINTEGER attribute, SQLPOINTER value,
                                          SQLINTEGER stringLength) {
  if (connection_ != nullptr) {
    // Some attributes are carried to the server (autocommit), and statements read them all.
    const std::unique_lock<platform::Mutex> lock = lockCalls();
    connection_->diagnostics().clear();
    return connection_->setConnectAttr(attribute, value, stringLength);
  }
  // Cleared first, so a successful store leaves no record from an earlier refusal.
  diagnostics_.clear();
  // Integer attributes arrive in the pointer value itself, cut to SQLUINTEGER; for example, a
  // value passed as (SQLPOINTER)0 gives 0.
  const auto number = static_cast<SQLUINTEGER>(reinterpret_cast<std::uintptr_t>(value));
  // Stored as given: the connection validates and clamps when they are replayed into it.
  switch (attribute) {
    case SQL_ATTR_ASYNC_ENABLE:
      asyncEnable_ = number;
      return SQL_SUCCESS;
    case SQL_ATTR_ACCESS_MODE:
      accessMode_ = number;
      return SQL_SUCCESS;
    case SQL_ATTR_AUTOCOMMIT:
      autocommit_ = number;
      return SQL_SUCCESS;
    case SQL_ATTR_LOGIN_TIMEOUT:
      loginTimeout_ = number;
      return SQL_SUCCESS;
    case SQL_ATTR_TXN_ISOLATION:
      txnIsolation_ = number;
      // The flag records that a level was chosen, so attachConnection replays the level only in
      // that case.
      txnIsolationChosen_ = true;
      return SQL_SUCCESS;
    case SQL_ATTR_PACKET_SIZE:
      packetSize_ = number;
      return SQL_SUCCESS;
    case SQL_ATTR_CONNECTION_TIMEOUT:
      connectionTimeout_ = number;
      return SQL_SUCCESS;
    case SQL_ATTR_METADATA_ID:
      metadataId_ = number;
      return SQL_SUCCESS;
    case SQL_ATTR_TRACEFILE:
      traceFile_ = stringFromSqlChars(value, stringLength);
      return SQL_SUCCESS;
    case SQL_ATTR_CURRENT_CATALOG:
      currentCatalog_ = stringFromSqlChars(value, stringLength);
      return SQL_SUCCESS;
    case SQL_ATTR_QUIET_MODE:
      quietMode_ = static_cast<SQLHWND>(value);
      return SQL_SUCCESS;
    // One value switches both flags: 1 turns them on, and any other number, 2 for example, turns
    // both off.
    case Connection::wideApiAttribute:
      wideAPI_ = number == 1;
      unicodeTextTypes_ = number == 1;
      return SQL_SUCCESS;
    // Accepted with nothing stored and nothing replayed.
    case Connection::ignoredAttribute:
      return SQL_SUCCESS;
    case SQL_ATTR_TRANSLATE_LIB:
    case SQL_ATTR_TRANSLATE_OPTION:
      return refuse("HY011");
    default:
      return refuse("HY092");
  }
}

SQLRETURN ConnectionProxy::getConnectAttr(SQLINTEGER attribute, SQLPOINTER value,
                                          SQLINTEGER bufferLength, SQLINTEGER* stringLength) {
  if (connection_ != nullptr) {
    const std::unique_lock<platform::Mutex> lock = lockCalls();
    connection_->diagnostics().clear();
    return connection_->getConnectAttr(attribute, value, bufferLength, stringLength);
  }
  // Cleared first, as setConnectAttr does, so that only this call's answer can be read.
  diagnostics_.clear();
  SQLUINTEGER number = 0;
  switch (attribute) {
    case SQL_ATTR_ASYNC_ENABLE:
      number = asyncEnable_;
      break;
    case SQL_ATTR_ACCESS_MODE:
      number = accessMode_;
      break;
    case SQL_ATTR_AUTOCOMMIT:
      number = autocommit_;
      break;
    case SQL_ATTR_LOGIN_TIMEOUT:
      number = loginTimeout_;
      break;
    case SQL_ATTR_TXN_ISOLATION:
      number = txnIsolation_;
      break;
    case SQL_ATTR_PACKET_SIZE:
      number = packetSize_;
      break;
    case SQL_ATTR_CONNECTION_TIMEOUT:
      number = connectionTimeout_;
      break;
    case SQL_ATTR_METADATA_ID:
      number = metadataId_;
      break;
    // With no connection attached, the handle reports itself dead.
    case SQL_ATTR_CONNECTION_DEAD:
      number = SQL_CD_TRUE;
      break;
    case SQL_ATTR_AUTO_IPD:
      number = SQL_TRUE;
      break;
    // Only the wide-API flag is reported; unicodeTextTypes_ is not read back here.
    case Connection::wideApiAttribute:
      number = wideAPI_ ? 1 : 0;
      break;
    case SQL_ATTR_QUIET_MODE:
      // The quiet-mode window is written at full pointer width, not through the SQLUINTEGER path
      // below.
      if (value != nullptr) *static_cast<SQLHWND*>(value) = quietMode_;
      if (stringLength != nullptr) *stringLength = 0;
      return SQL_SUCCESS;
    case SQL_ATTR_TRACEFILE:
      // answerString is given the handle's own diagnostics, so any record it posts is read through
      // this handle.
      return answerString(diagnostics_, traceFile_, value, bufferLength, stringLength);
    case SQL_ATTR_CURRENT_CATALOG:
      return answerString(diagnostics_, currentCatalog_, value, bufferLength, stringLength);
    case SQL_ATTR_TRANSLATE_LIB:
    case SQL_ATTR_TRANSLATE_OPTION:
      return refuse("HY011");
    default:
      return refuse("HY092");
  }
  // A null value still gets the length written; every numeric answer reports length 0.
  if (value != nullptr) *static_cast<SQLUINTEGER*>(value) = number;
  if (stringLength != nullptr) *stringLength = 0;
  return SQL_SUCCESS;
}

SQLRETURN ConnectionProxy::getInfo(SQLUSMALLINT infoType, SQLPOINTER value,
                                   SQLSMALLINT bufferLength, SQLSMALLINT* stringLength) {
  if (connection_ != nullptr) {
    return connection_->getInfo(infoType, value, bufferLength, stringLength);
  }
  // The Driver Manager asks these while it loads the driver; nothing here needs a server.
  switch (infoType) {
    case SQL_DRIVER_NAME:
      // All three answers are built locally, from the module file name and the version texts.
      return answerString(diagnostics_, driverFileName(), value, bufferLength, stringLength);
    case SQL_DRIVER_VER:
      return answerString(diagnostics_, odbcDriverVersion(platform::driverVersionText()), value,
                          bufferLength, stringLength);
    case SQL_DRIVER_ODBC_VER:
      return answerString(diagnostics_, driverOdbcVersion(), value, bufferLength, stringLength);
    default:
      if (stringLength != nullptr) *stringLength = 0;
      return SQL_ERROR;
  }
}

SQLRETURN ConnectionProxy::refuse(const char* sqlState) {
  // Cleared first, so the refusal is the only record; its empty message reads back as the state's
  // standard text.
  diagnostics_.clear();
  diagnostics_.post(sqlState, 0, "", SQL_NO_COLUMN_NUMBER, SQL_NO_ROW_NUMBER);
  return SQL_ERROR;
}
