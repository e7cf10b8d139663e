// Opening, closing and questioning a connection.
#include <cstring>

#include "api/Connect.h"
#include "api/Handles.h"
#include "api/WideIn.h"
#include "api/WideOut.h"
#include "core/AppBuffer.h"
#include "core/AttributeString.h"
#include "core/InfoItems.h"
#include "core/TraceFormatter.h"
#include "core/TraceValueFormatter.h"
#include "platform/Export.h"

using namespace api;

namespace {

// The password never reaches the trace; its length does.
const std::string maskedPassword = "(SQLCHAR *) \"***\"";

// Renders the window handle for the call lines of both driver-connect exports as its hexadecimal
// address behind the C type.
std::string windowArgument(SQLHWND window) { return "(SQLHWND) " + hexPointerText(window); }

}  // namespace

// Narrow login by data source, user and password. The texts and their lengths go to the proxy
// exactly as the application gave them, SQL_NTS included.
KARVOD_EXPORT SQLRETURN SQL_API SQLConnect(SQLHDBC ConnectionHandle, SQLCHAR* ServerName,
                                           SQLSMALLINT NameLength1, SQLCHAR* UserName,
                                           SQLSMALLINT NameLength2, SQLCHAR* Authentication,
                                           SQLSMALLINT NameLength3) {
  ConnectionProxy* proxy = asConnection(ConnectionHandle);
  return runOn(
      proxy, TraceKind::EnterExit,
      [&](const CallTrace& trace) {
        // The masked literal takes the password's place, but its length argument is still printed.
        // The trace therefore records how long the password was, never what it says.
        trace.line(callLine("SQLConnect",
                            {trace.handle("dbc", proxy), narrowTextArgument(ServerName, NameLength1),
                             lengthOrNts(NameLength1), narrowTextArgument(UserName, NameLength2),
                             lengthOrNts(NameLength2), maskedPassword, lengthOrNts(NameLength3)}));
      },
      [&] {
        // When isCountedText rejects any of the three text-and-length pairs, HY090 is answered
        // before a connection is attached.
        if (!isCountedText(ServerName, NameLength1) || !isCountedText(UserName, NameLength2) ||
            !isCountedText(Authentication, NameLength3)) {
          // Cleared just before posting, so HY090 is the only record this refusal leaves in the
          // diagnostics.
          proxy->diagnostics().clear();
          return failure(&proxy->diagnostics(), "HY090");
        }
        // False marks a narrow connect; the wide exports pass true. A failed attach answers
        // SQL_ERROR without posting anything in this function.
        if (!attachNewConnection(proxy, false)) return SQLRETURN{SQL_ERROR};
        return proxy->connect(reinterpret_cast<const char*>(ServerName), NameLength1,
                              reinterpret_cast<const char*>(UserName), NameLength2,
                              reinterpret_cast<const char*>(Authentication), NameLength3);
      },
      noValues);
}

// Wide login. The UTF-16 texts are turned into UTF-8 copies before the body runs, so the connect
// sees byte counts rather than UTF-16 units.
KARVOD_EXPORT SQLRETURN SQL_API SQLConnectW(SQLHDBC ConnectionHandle, SQLWCHAR* ServerName,
                                            SQLSMALLINT NameLength1, SQLWCHAR* UserName,
                                            SQLSMALLINT NameLength2, SQLWCHAR* Authentication,
                                            SQLSMALLINT NameLength3) {
  ConnectionProxy* proxy = asConnection(ConnectionHandle);
  // The texts are converted ahead of runOn so the call line can show server and user as converted
  // text. Problems are only acted on inside the body.
  const WideIn server(ServerName, NameLength1);
  const WideIn user(UserName, NameLength2);
  const WideIn password(Authentication, NameLength3);
  return runOn(
      proxy, TraceKind::EnterExit,
      [&](const CallTrace& trace) {
        trace.line(callLine("SQLConnectW",
                            {trace.handle("dbc", proxy), wideTextArgument(server.text()),
                             lengthOrNts(NameLength1), wideTextArgument(user.text()),
                             lengthOrNts(NameLength2), "(SQLWCHAR *) u\"***\"",
                             lengthOrNts(NameLength3)}));
      },
      [&] {
        // Cleared before every check here, so each refusal below is the only record the call
        // leaves.
        proxy->diagnostics().clear();
        // A bad length is answered ahead of a failed allocation. A length such as -3 makes WideIn
        // skip the conversion, so failed() stays false and HY090 is the answer.
        if (server.invalidLength() || user.invalidLength() || password.invalidLength()) {
          return failure(&proxy->diagnostics(), "HY090");
        }
        if (server.failed() || user.failed() || password.failed()) {
          // Reached only when all three lengths were accepted but a UTF-8 copy could not be
          // allocated.
          return failure(&proxy->diagnostics(), "HY001");
        }
        if (!attachNewConnection(proxy, true)) return SQLRETURN{SQL_ERROR};
        // These are byte counts of the UTF-8 copies, or SQL_NTS for a null text, matching the form
        // the narrow path passes.
        return proxy->connect(server.text(), server.length(), user.text(), user.length(),
                              password.text(), password.length());
      },
      noValues);
}

KARVOD_EXPORT SQLRETURN SQL_API SQLDriverConnect(SQLHDBC ConnectionHandle, SQLHWND WindowHandle,
                                                 SQLCHAR* InConnectionString,
                                                 SQLSMALLINT StringLength1,
                                                 SQLCHAR* OutConnectionString,
                                                 SQLSMALLINT BufferLength,
                                                 SQLSMALLINT* StringLength2Ptr,
                                                 SQLUSMALLINT DriverCompletion) {
  ConnectionProxy* proxy = asConnection(ConnectionHandle);
  const auto* in = reinterpret_cast<const char*>(InConnectionString);
  auto* out = reinterpret_cast<char*>(OutConnectionString);
  // Shared with the out-value trace. It stays SQL_ERROR unless the body assigns it, and then the
  // output string is traced as null.
  SQLRETURN rc = SQL_ERROR;
  std::string outName;
  std::string lengthName;
  return runOn(
      proxy, TraceKind::EnterExit,
      [&](const CallTrace& trace) {
        outName = trace.array("SQLCHAR", "out", out, BufferLength);
        lengthName = trace.variable("SQLSMALLINT", "len", StringLength2Ptr, "0");
        // The input string is printed with its password masked, bounded by StringLength1. The out
        // buffer and length pointer appear under the names declared just above.
        trace.line(callLine(
            "SQLDriverConnect",
            {trace.handle("dbc", proxy), windowArgument(WindowHandle),
             "(SQLCHAR *) " + cLiteral(maskPasswordInConnectionString(in, StringLength1)),
             lengthOrNts(StringLength1), out == nullptr ? "NULL" : outName,
             std::to_string(BufferLength), CallTrace::addressOf(lengthName, StringLength2Ptr),
             driverCompletionName(DriverCompletion)}));
      },
      [&] {
        if (!isCountedText(in, StringLength1)) {
          proxy->diagnostics().clear();
          // The HY090 result is stored in rc as well as returned, so the output trace sees the
          // failure.
          return rc = failure(&proxy->diagnostics(), "HY090");
        }
        // The application's buffer, its size and its length pointer go to driverConnect unchanged.
        // rc keeps the outcome so the output trace knows whether they were filled.
        rc = attachNewConnection(proxy, false)
                 ? proxy->driverConnect(WindowHandle, in, StringLength1, out, BufferLength,
                                        StringLength2Ptr, DriverCompletion)
                 : SQL_ERROR;
        return rc;
      },
      [&](const CallTrace& trace) {
        std::string written = "null";
        if (SQL_SUCCEEDED(rc) && out != nullptr && BufferLength > 0) {
          // The traced text is bounded by the buffer size, or by the returned length when that is
          // smaller. With BufferLength 256 and *len 40, 40 bytes are masked and shown; with *len
          // 300, 256 bytes are read.
          SQLINTEGER length = BufferLength;
          if (StringLength2Ptr != nullptr && *StringLength2Ptr < length) length = *StringLength2Ptr;
          written = cLiteral(maskPasswordInConnectionString(out, length));
        }
        trace.line(outValueLine("out", written));
        trace.line(outValueLine("len", smallIntPointerValue(StringLength2Ptr)));
      });
}

KARVOD_EXPORT SQLRETURN SQL_API SQLDriverConnectW(SQLHDBC ConnectionHandle, SQLHWND WindowHandle,
                                                  SQLWCHAR* InConnectionString,
                                                  SQLSMALLINT StringLength1,
                                                  SQLWCHAR* OutConnectionString,
                                                  SQLSMALLINT BufferLength,
                                                  SQLSMALLINT* StringLength2Ptr,
                                                  SQLUSMALLINT DriverCompletion) {
  ConnectionProxy* proxy = asConnection(ConnectionHandle);
  const WideIn in(InConnectionString, StringLength1);
  // Characters: here BufferLength counts SQLWCHAR units, whereas SQLGetInfoW's WideOut counts
  // bytes.
  WideOut out(OutConnectionString, BufferLength, WideUnit::Characters);
  std::string completed;
  // completed receives the UTF-8 string from driverConnect. written is set only once that call
  // succeeded, and until then the trace prints null.
  bool written = false;
  return runOn(
      proxy, TraceKind::EnterExit,
      [&](const CallTrace& trace) {
        const std::string outName =
            trace.array("SQLWCHAR", "out", OutConnectionString, BufferLength);
        const std::string lengthName =
            trace.variable("SQLSMALLINT", "len", StringLength2Ptr, "0");
        // The password is masked in the UTF-8 copy, bounded by its byte count; a null input is
        // shown as NULL.
        const std::string masked =
            in.text() == nullptr ? "NULL"
                                 : "(SQLWCHAR *) u" + cLiteral(maskPasswordInConnectionString(
                                                          in.text(), in.length()));
        trace.line(callLine(
            "SQLDriverConnectW",
            {trace.handle("dbc", proxy), windowArgument(WindowHandle), masked,
             lengthOrNts(StringLength1), OutConnectionString == nullptr ? "NULL" : outName,
             std::to_string(BufferLength), CallTrace::addressOf(lengthName, StringLength2Ptr),
             driverCompletionName(DriverCompletion)}));
      },
      [&] {
        proxy->diagnostics().clear();
        // Here an allocation failure is answered before a bad length, the reverse of the order in
        // SQLConnectW.
        if (in.failed()) return failure(&proxy->diagnostics(), "HY001");
        // A negative BufferLength is refused as HY090 alongside a bad input length, before any
        // connection is attached.
        if (in.invalidLength() || BufferLength < 0) {
          return failure(&proxy->diagnostics(), "HY090");
        }
        if (!attachNewConnection(proxy, true)) return SQLRETURN{SQL_ERROR};
        // A null input becomes an empty string, so the std::string overload of driverConnect can
        // be called.
        const std::string inText = in.text() == nullptr ? std::string() : in.text();
        SQLRETURN rc = proxy->driverConnect(WindowHandle, inText, completed, DriverCompletion);
        if (!SQL_SUCCEEDED(rc)) return rc;
        written = true;
        // deliverText converts completed into the application's UTF-16 buffer. Its answer is
        // stored through the length pointer, narrowed to 16 bits by the cast.
        const SQLINTEGER length = out.deliverText(completed);
        if (StringLength2Ptr != nullptr) *StringLength2Ptr = static_cast<SQLSMALLINT>(length);
        // Truncation only upgrades a plain SQL_SUCCESS. If driverConnect already answered
        // SQL_SUCCESS_WITH_INFO, rc is kept and no 01004 record is added.
        if (out.cut() && rc == SQL_SUCCESS) {
          rc = SQL_SUCCESS_WITH_INFO;
          proxy->diagnostics().post("01004", 0, "", SQL_NO_COLUMN_NUMBER, SQL_NO_ROW_NUMBER);
        }
        return rc;
      },
      [&](const CallTrace& trace) {
        // The traced string comes from the full UTF-8 copy rather than the application's buffer.
        // So it shows everything even when the buffer cut the text short.
        trace.line(outValueLine(
            "out", written ? cLiteral(maskPasswordInConnectionString(completed.c_str(), SQL_NTS))
                           : "null"));
        trace.line(outValueLine("len", smallIntPointerValue(StringLength2Ptr)));
      });
}

KARVOD_EXPORT SQLRETURN SQL_API SQLDisconnect(SQLHDBC ConnectionHandle) {
  // There are no output values to trace; the proxy's answer is returned as it is.
  ConnectionProxy* proxy = asConnection(ConnectionHandle);
  return runOn(
      proxy, TraceKind::EnterExit,
      [&](const CallTrace& trace) {
        trace.line(callLine("SQLDisconnect", {trace.handle("dbc", proxy)}));
      },
      [&] { return proxy->disconnect(); }, noValues);
}

namespace {

// The declarations and call line of SQLGetInfo and SQLGetInfoW.
void traceGetInfo(const CallTrace& trace, const char* function, const char* bufferType,
                  SQLLEN elements, ConnectionProxy* proxy, SQLUSMALLINT infoType,
                  SQLPOINTER value, SQLSMALLINT bufferLength, SQLSMALLINT* length) {
  // A null buffer is shown as NULL. Otherwise an array of `elements` items of bufferType is
  // declared to stand for it in the trace.
  const std::string valueName =
      value == nullptr ? "NULL" : trace.array(bufferType, "value", value, elements);
  // The length pointer becomes a declared variable initialised to 0 and passed with "&". The
  // connect exports use CallTrace::addressOf for the same purpose.
  const std::string lengthName =
      length == nullptr ? "NULL" : "&" + trace.variable("SQLSMALLINT", "len", length, "0");
  trace.line(callLine(function, {trace.handle("dbc", proxy), infoTypeName(infoType), valueName,
                                 std::to_string(bufferLength), lengthName}));
}

}  // namespace

KARVOD_EXPORT SQLRETURN SQL_API SQLGetInfo(SQLHDBC ConnectionHandle, SQLUSMALLINT InfoType,
                                           SQLPOINTER InfoValuePtr, SQLSMALLINT BufferLength,
                                           SQLSMALLINT* StringLengthPtr) {
  ConnectionProxy* proxy = asConnection(ConnectionHandle);
  return runOn(
      proxy, TraceKind::Call,
      [&](const CallTrace& trace) {
        // BufferLength is passed twice: once as the element count of the traced char array and
        // once as the argument shown.
        traceGetInfo(trace, "SQLGetInfo", "char", BufferLength, proxy, InfoType, InfoValuePtr,
                     BufferLength, StringLengthPtr);
      },
      [&] { return proxy->getInfo(InfoType, InfoValuePtr, BufferLength, StringLengthPtr); },
      [&](const CallTrace& trace) {
        // The value is formatted after the call from the buffer itself, read as far as
        // BufferLength allows.
        if (InfoValuePtr != nullptr) {
          trace.line(outValueLine("value",
                                  formatInfoValue(InfoType, InfoValuePtr, BufferLength)));
        }
        if (StringLengthPtr != nullptr) {
          trace.line(outValueLine("*len", smallIntPointerValue(StringLengthPtr)));
        }
      });
}

KARVOD_EXPORT SQLRETURN SQL_API SQLGetInfoW(SQLHDBC ConnectionHandle, SQLUSMALLINT InfoType,
                                            SQLPOINTER InfoValuePtr, SQLSMALLINT BufferLength,
                                            SQLSMALLINT* StringLengthPtr) {
  ConnectionProxy* proxy = asConnection(ConnectionHandle);
  return runOn(
      proxy, TraceKind::Call,
      [&](const CallTrace& trace) {
        // Halved because BufferLength counts bytes here: a 200-byte buffer is declared as 100
        // SQLWCHAR elements.
        traceGetInfo(trace, "SQLGetInfoW", "SQLWCHAR", BufferLength / 2, proxy, InfoType,
                     InfoValuePtr, BufferLength, StringLengthPtr);
      },
      [&] {
        // Marks the connection as used through the wide API before any answer is produced.
        proxy->setWideAPI(true);
        if (infoKind(InfoType) == InfoKind::Text) {
          // Text answers go through a byte-counted WideOut. The callback lets getInfo write narrow
          // text into WideOut's scratch space of `room` bytes, and WideOut fills the caller's
          // buffer and length, reporting into the connection's diagnostics.
          return WideOut(InfoValuePtr, BufferLength, WideUnit::Bytes)
              .answer(StringLengthPtr, &proxy->diagnostics(),
                      [&](char* scratch, SQLSMALLINT room, SQLSMALLINT* length) {
                        return proxy->getInfo(InfoType, scratch, room, length);
                      });
        }
        // Numbers are written at their own width, whatever the buffer length says.
        SQLUBIGINT number = 0;
        // getInfo receives the address of an 8-byte zeroed number and writes the value at its
        // start and the value's size into width.
        SQLSMALLINT width = 0;
        const SQLRETURN rc = proxy->getInfo(InfoType, &number, sizeof number, &width);
        if (SQL_SUCCEEDED(rc)) {
          // Copying the first `width` bytes carries the value whatever the byte order, since it
          // was written at number's address. For example, a 2-byte answer copies 2 bytes even when
          // BufferLength says 4.
          if (InfoValuePtr != nullptr) std::memcpy(InfoValuePtr, &number, width);
          if (StringLengthPtr != nullptr) *StringLengthPtr = width;
        }
        return rc;
      },
      [&](const CallTrace& trace) {
        // The wide formatter reads the buffer the way the wide answer filled it, bounded by
        // BufferLength.
        if (InfoValuePtr != nullptr) {
          trace.line(outValueLine("value",
                                  formatInfoValueW(InfoType, InfoValuePtr, BufferLength)));
        }
        if (StringLengthPtr != nullptr) {
          trace.line(outValueLine("*len", smallIntPointerValue(StringLengthPtr)));
        }
      });
}

KARVOD_EXPORT SQLRETURN SQL_API SQLGetFunctions(SQLHDBC ConnectionHandle, SQLUSMALLINT FunctionId,
                                                SQLUSMALLINT* SupportedPtr) {
  ConnectionProxy* proxy = asConnection(ConnectionHandle);
  return runOn(
      proxy, TraceKind::Call,
      [&](const CallTrace& trace) {
        std::string supported = "NULL";
        // The traced declaration matches what the id asks for. SQL_API_ODBC3_ALL_FUNCTIONS gets
        // SQL_API_ODBC3_ALL_FUNCTIONS_SIZE words, SQL_API_ALL_FUNCTIONS gets 100, and any other id
        // gets a single flag.
        if (SupportedPtr != nullptr && FunctionId == SQL_API_ODBC3_ALL_FUNCTIONS) {
          supported = trace.array("SQLUSMALLINT", "supported", SupportedPtr,
                                  SQL_API_ODBC3_ALL_FUNCTIONS_SIZE);
        } else if (SupportedPtr != nullptr && FunctionId == SQL_API_ALL_FUNCTIONS) {
          supported = trace.array("SQLUSMALLINT", "supported", SupportedPtr, 100);
        } else if (SupportedPtr != nullptr) {
          supported = "&" + trace.variable("SQLUSMALLINT", "supported", SupportedPtr, "0");
        }
        trace.line(callLine("SQLGetFunctions", {trace.handle("dbc", proxy),
                                                functionIdName(FunctionId), supported}));
      },
      [&] { return proxy->getFunctions(FunctionId, SupportedPtr); },
      [&](const CallTrace& trace) {
        // FunctionId goes along so the formatter reads back the same shape that was declared in
        // the call line.
        trace.line(outValueLine("*supported",
                                SupportedPtr == nullptr
                                    ? "null"
                                    : formatSupportedFunctions(FunctionId, SupportedPtr)));
      });
}
