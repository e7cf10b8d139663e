// Environment, connection and statement attributes, in their ODBC 3 and ODBC 2 forms.
#include "api/Handles.h"
#include "api/WideIn.h"
#include "api/WideOut.h"
#include "core/AppBuffer.h"
#include "core/TraceFormatter.h"
#include "core/TraceValueFormatter.h"
#include "platform/Export.h"

using namespace api;

namespace {

// The ODBC 2 getters hand the operation a buffer of this many bytes, whatever the caller's.
constexpr SQLINTEGER optionBufferLength = 256;

// The connection attributes whose values are text: the wide forms convert them, the core keeps
// them as UTF-8.
bool isTextConnectAttribute(SQLINTEGER attribute) {
  // Only these three attributes take the text path. Adding one here makes setConnectAttrW convert
  // it, SQLSetConnectAttr check it for an inner NUL and SQLGetConnectAttrW return it through
  // WideOut. Every other attribute passes to and from the core as an integer or binary value.
  return attribute == SQL_ATTR_CURRENT_CATALOG || attribute == SQL_ATTR_TRACEFILE ||
         attribute == SQL_ATTR_TRANSLATE_LIB;
}

// "rc = function(handle, attribute, (SQLPOINTER) value, length);"
template <typename Handle>
void traceSet(const CallTrace& trace, const char* function, const char* word, Handle* handle,
              const std::string& attribute, const std::string& value, const std::string& length) {
  // The value and length arrive already formatted, so each caller picks its own formatter. This
  // lets the statement setters pass bufferLengthName where the others pass a plain number.
  trace.line(callLine(function, {trace.handle(word, handle), attribute,
                                 "(SQLPOINTER) " + value, length}));
}

// The declarations and call line of the get template; answers nothing.
template <typename Handle>
void traceGet(const CallTrace& trace, const char* function, const char* word, Handle* handle,
              const std::string& attribute, SQLPOINTER value, SQLINTEGER bufferLength,
              SQLINTEGER* length) {
  // A given buffer becomes a char array of bufferLength bytes declared through trace.array, and
  // its name is passed. A null buffer stays NULL, so the replay passes the same null.
  const std::string valueName =
      value == nullptr ? "NULL" : trace.array("char", "value", value, bufferLength);
  // The length output is declared as an SQLINTEGER starting at 0 and passed by address, as the
  // caller passed its pointer.
  const std::string lengthName =
      length == nullptr ? "NULL" : "&" + trace.variable("SQLINTEGER", "len", length, "0");
  trace.line(callLine(function, {trace.handle(word, handle), attribute, valueName,
                                 bufferLengthName(bufferLength), lengthName}));
}

// Makes a UTF-8 copy of a text attribute's wide value before the core sees it. Non-text attributes
// and null values go to the core untouched, since there is nothing to convert.
SQLRETURN setConnectAttrW(ConnectionProxy* proxy, SQLINTEGER attribute, SQLPOINTER value,
                          SQLINTEGER stringLength) {
  if (!isTextConnectAttribute(attribute) || value == nullptr) {
    return proxy->setConnectAttr(attribute, value, stringLength);
  }
  // The length of a wide text counts bytes.
  const WideIn text(static_cast<const SQLWCHAR*>(value),
                    stringLength >= 0 ? stringLength / 2 : stringLength);
  // Diagnostics are cleared only on this path, so the HY090 or HY001 recorded next is the call's
  // only record. The pass-through path leaves diagnostics to the core.
  proxy->diagnostics().clear();
  // A bad length is checked before a failed copy, so it is reported as HY090 even if the copy also
  // failed.
  if (text.invalidLength()) return failure(&proxy->diagnostics(), "HY090");
  if (text.failed()) return failure(&proxy->diagnostics(), "HY001");
  // The core gets the copy's UTF-8 bytes and their count, not the caller's length. The copy is
  // destroyed when this function returns, and the cast only meets SQLPOINTER's non-const type.
  return proxy->setConnectAttr(attribute, const_cast<char*>(text.text()), text.length());
}

}  // namespace

// runOn takes three callables: the trace of the call, the operation, and the trace of outputs.
// noValues fills the last slot because a setter writes nothing back.
KARVOD_EXPORT SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV EnvironmentHandle, SQLINTEGER Attribute,
                                              SQLPOINTER ValuePtr, SQLINTEGER StringLength) {
  Environment* environment = asEnvironment(EnvironmentHandle);
  return runOn(
      environment, TraceKind::Call,
      [&](const CallTrace& trace) {
        // The length is traced as a plain number, unlike the statement setters.
        traceSet(trace, "SQLSetEnvAttr", "env", environment, envAttrName(Attribute),
                 formatEnvAttrValue(Attribute, ValuePtr), std::to_string(StringLength));
      },
      [&] { return environment->setEnvAttr(Attribute, ValuePtr, StringLength); }, noValues);
}

KARVOD_EXPORT SQLRETURN SQL_API SQLGetEnvAttr(SQLHENV EnvironmentHandle, SQLINTEGER Attribute,
                                              SQLPOINTER ValuePtr, SQLINTEGER BufferLength,
                                              SQLINTEGER* StringLengthPtr) {
  Environment* environment = asEnvironment(EnvironmentHandle);
  return runOn(
      environment, TraceKind::Call,
      [&](const CallTrace& trace) {
        traceGet(trace, "SQLGetEnvAttr", "env", environment, envAttrName(Attribute), ValuePtr,
                 BufferLength, StringLengthPtr);
      },
      [&] {
        // The core writes straight into the caller's buffer; environment attributes are never
        // converted here.
        return environment->getEnvAttr(Attribute, ValuePtr, BufferLength, StringLengthPtr);
      },
      [&](const CallTrace& trace) {
        // Output lines are written only for the pointers the caller gave, and the pointers are
        // read after the operation has filled them.
        if (ValuePtr != nullptr) {
          trace.line(outValueLine("value", formatEnvAttrOutput(Attribute, ValuePtr)));
        }
        if (StringLengthPtr != nullptr) {
          trace.line(outValueLine("len", integerPointerValue(StringLengthPtr)));
        }
      });
}

// Narrow text values reach the core as the application gave them, after the inner-NUL check below.
KARVOD_EXPORT SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC ConnectionHandle, SQLINTEGER Attribute,
                                                  SQLPOINTER ValuePtr, SQLINTEGER StringLength) {
  ConnectionProxy* proxy = asConnection(ConnectionHandle);
  return runOn(
      proxy, TraceKind::Call,
      [&](const CallTrace& trace) {
        traceSet(trace, "SQLSetConnectAttr", "dbc", proxy, connectAttrName(Attribute),
                 formatConnectAttrValue(Attribute, ValuePtr, StringLength),
                 std::to_string(StringLength));
      },
      [&] {
        // A text value that isCountedText rejects for its StringLength is refused with HY090
        // before the core sees it, the same rule the catalog names follow. Null values and
        // non-text attributes skip the check.
        if (isTextConnectAttribute(Attribute) && ValuePtr != nullptr &&
            !isCountedText(ValuePtr, StringLength)) {
          proxy->diagnostics().clear();
          return failure(&proxy->diagnostics(), "HY090");
        }
        return proxy->setConnectAttr(Attribute, ValuePtr, StringLength);
      },
      noValues);
}

// The trace formats the caller's wide value; the conversion itself happens in setConnectAttrW.
KARVOD_EXPORT SQLRETURN SQL_API SQLSetConnectAttrW(SQLHDBC ConnectionHandle, SQLINTEGER Attribute,
                                                   SQLPOINTER ValuePtr, SQLINTEGER StringLength) {
  ConnectionProxy* proxy = asConnection(ConnectionHandle);
  return runOn(
      proxy, TraceKind::Call,
      [&](const CallTrace& trace) {
        traceSet(trace, "SQLSetConnectAttrW", "dbc", proxy, connectAttrName(Attribute),
                 formatConnectAttrValueW(Attribute, ValuePtr, StringLength),
                 std::to_string(StringLength));
      },
      [&] { return setConnectAttrW(proxy, Attribute, ValuePtr, StringLength); }, noValues);
}

// Every attribute, text ones included, is written by the core straight into ValuePtr within the
// caller's BufferLength.
KARVOD_EXPORT SQLRETURN SQL_API SQLGetConnectAttr(SQLHDBC ConnectionHandle, SQLINTEGER Attribute,
                                                  SQLPOINTER ValuePtr, SQLINTEGER BufferLength,
                                                  SQLINTEGER* StringLengthPtr) {
  ConnectionProxy* proxy = asConnection(ConnectionHandle);
  return runOn(
      proxy, TraceKind::Call,
      [&](const CallTrace& trace) {
        traceGet(trace, "SQLGetConnectAttr", "dbc", proxy, connectAttrName(Attribute), ValuePtr,
                 BufferLength, StringLengthPtr);
      },
      [&] { return proxy->getConnectAttr(Attribute, ValuePtr, BufferLength, StringLengthPtr); },
      [&](const CallTrace& trace) {
        if (ValuePtr != nullptr) {
          // The output formatter is also given BufferLength, the size of the caller's buffer.
          trace.line(outValueLine("value",
                                  formatConnectAttrOutput(Attribute, ValuePtr, BufferLength)));
        }
        if (StringLengthPtr != nullptr) {
          trace.line(outValueLine("len", integerPointerValue(StringLengthPtr)));
        }
      });
}

KARVOD_EXPORT SQLRETURN SQL_API SQLGetConnectAttrW(SQLHDBC ConnectionHandle, SQLINTEGER Attribute,
                                                   SQLPOINTER ValuePtr, SQLINTEGER BufferLength,
                                                   SQLINTEGER* StringLengthPtr) {
  ConnectionProxy* proxy = asConnection(ConnectionHandle);
  return runOn(
      proxy, TraceKind::Call,
      [&](const CallTrace& trace) {
        traceGet(trace, "SQLGetConnectAttrW", "dbc", proxy, connectAttrName(Attribute), ValuePtr,
                 BufferLength, StringLengthPtr);
      },
      [&] {
        // Non-text answers are not converted, so the core writes them into ValuePtr directly.
        if (!isTextConnectAttribute(Attribute)) {
          return proxy->getConnectAttr(Attribute, ValuePtr, BufferLength, StringLengthPtr);
        }
        proxy->diagnostics().clear();
        // WideUnit::Bytes makes BufferLength a byte count, matching the halving in
        // setConnectAttrW. answer runs the lambda with a scratch buffer, its room and a length
        // pointer, so the core writes its UTF-8 answer there. WideOut then fills ValuePtr and
        // StringLengthPtr, and records failures on the diagnostics cleared just before.
        return WideOut(ValuePtr, BufferLength, WideUnit::Bytes)
            .answer(StringLengthPtr, &proxy->diagnostics(),
                    [&](char* scratch, SQLINTEGER room, SQLINTEGER* length) {
                      return proxy->getConnectAttr(Attribute, scratch, room, length);
                    });
      },
      [&](const CallTrace& trace) {
        if (ValuePtr != nullptr) {
          trace.line(outValueLine("value",
                                  formatConnectAttrOutputW(Attribute, ValuePtr, BufferLength)));
        }
        // Unlike the narrow getter, this len line is written even when StringLengthPtr is null,
        // and integerPointerValue is then passed null.
        trace.line(outValueLine("len", integerPointerValue(StringLengthPtr)));
      });
}

// ODBC 2 passes an integer or a pointer in one SQLULEN. Reinterpreting it as SQLPOINTER lets the
// ODBC 3 setter take it with SQL_NTS as the length, so a text option ends at its first NUL and
// needs no inner-NUL check.
KARVOD_EXPORT SQLRETURN SQL_API SQLSetConnectOption(SQLHDBC ConnectionHandle, SQLUSMALLINT Option,
                                                    SQLULEN Value) {
  ConnectionProxy* proxy = asConnection(ConnectionHandle);
  const auto value = reinterpret_cast<SQLPOINTER>(Value);
  return runOn(
      proxy, TraceKind::Call,
      [&](const CallTrace& trace) {
        trace.line(callLine("SQLSetConnectOption",
                            {trace.handle("dbc", proxy), connectAttrName(Option),
                             "(SQLULEN) " + formatConnectAttrValue(Option, value, SQL_NTS)}));
      },
      [&] { return proxy->setConnectAttr(Option, value, SQL_NTS); }, noValues);
}

// This goes through setConnectAttrW with SQL_NTS. Being negative, SQL_NTS skips the halving, and
// WideIn reads the text to its terminating NUL.
KARVOD_EXPORT SQLRETURN SQL_API SQLSetConnectOptionW(SQLHDBC ConnectionHandle,
                                                     SQLUSMALLINT Option, SQLULEN Value) {
  ConnectionProxy* proxy = asConnection(ConnectionHandle);
  const auto value = reinterpret_cast<SQLPOINTER>(Value);
  return runOn(
      proxy, TraceKind::Call,
      [&](const CallTrace& trace) {
        trace.line(callLine("SQLSetConnectOptionW",
                            {trace.handle("dbc", proxy), connectAttrName(Option),
                             "(SQLULEN) " + formatConnectAttrValueW(Option, value, SQL_NTS)}));
      },
      [&] { return setConnectAttrW(proxy, Option, value, SQL_NTS); }, noValues);
}

// ODBC 2 gives no buffer length, so the core is told the buffer holds optionBufferLength bytes,
// 256, whatever the caller allocated. No length pointer is passed.
KARVOD_EXPORT SQLRETURN SQL_API SQLGetConnectOption(SQLHDBC ConnectionHandle, SQLUSMALLINT Option,
                                                    SQLPOINTER Value) {
  ConnectionProxy* proxy = asConnection(ConnectionHandle);
  return runOn(
      proxy, TraceKind::Call,
      [&](const CallTrace& trace) {
        const std::string valueName =
            Value == nullptr ? "NULL"
                             : trace.array("char", "value", Value, optionBufferLength);
        trace.line(callLine("SQLGetConnectOption",
                            {trace.handle("dbc", proxy), connectAttrName(Option), valueName}));
      },
      [&] { return proxy->getConnectAttr(Option, Value, optionBufferLength, nullptr); },
      [&](const CallTrace& trace) {
        // The value line is written even with no buffer, showing null.
        trace.line(outValueLine(
            "value", Value == nullptr
                         ? "null"
                         : formatConnectAttrOutput(Option, Value, optionBufferLength)));
      });
}

namespace {

// The descriptor-handle attributes are traced as comments: the replay has no statement of its
// own to take them from.
bool isDescriptorAttribute(SQLINTEGER attribute) {
  return attribute == SQL_ATTR_APP_ROW_DESC || attribute == SQL_ATTR_APP_PARAM_DESC ||
         attribute == SQL_ATTR_IMP_ROW_DESC || attribute == SQL_ATTR_IMP_PARAM_DESC;
}

// The C type that a statement attribute's buffer length announces; null for none.
const char* scalarBufferType(SQLINTEGER bufferLength) {
  // The SQL_IS_* constants are negative markers that announce a fixed-size scalar instead of a
  // byte count. Any other value, including a byte count such as 64, returns null, and the buffer
  // is then traced as a char array.
  switch (bufferLength) {
    case SQL_IS_POINTER:
      return "SQLPOINTER";
    case SQL_IS_UINTEGER:
      return "SQLUINTEGER";
    case SQL_IS_INTEGER:
      return "SQLINTEGER";
    case SQL_IS_USMALLINT:
      return "SQLUSMALLINT";
    case SQL_IS_SMALLINT:
      return "SQLSMALLINT";
    default:
      return nullptr;
  }
}

void traceGetStmtAttr(const CallTrace& trace, const char* function, Statement* statement,
                      SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                      SQLINTEGER* length) {
  const char* scalar = scalarBufferType(bufferLength);
  // A pointer answer starts as NULL in the replay, any other scalar as 0.
  const char* initial = bufferLength == SQL_IS_POINTER ? "NULL" : "0";
  std::string valueName = "NULL";
  std::string lengthName = "NULL";
  const std::string statementName = trace.handle("stmt", statement);
  // Descriptor attributes use variableName, which only names a variable, instead of trace.variable
  // or trace.array, which declare one. Every line written in this branch starts with //.
  if (isDescriptorAttribute(attribute)) {
    // Commented out, so not declared for the replay either.
    if (value != nullptr && scalar != nullptr) {
      valueName = "&" + variableName("value", value);
      trace.line("// " + std::string(scalar) + " " + variableName("value", value) + " = " +
                 initial + ";");
    } else if (value != nullptr) {
      valueName = variableName("value", value);
    }
    if (length != nullptr) lengthName = "&" + variableName("len", length);
    // The return skips the declarations below, so nothing live is declared for a call the replay
    // does not run.
    trace.line("// " + callLine(function, {statementName, stmtAttrName(attribute),
                                           "(SQLPOINTER) " + valueName,
                                           bufferLengthName(bufferLength), lengthName}));
    return;
  }
  // A scalar answer is a variable of the announced type passed by address; any other buffer is a
  // char array of bufferLength bytes.
  if (value != nullptr && scalar != nullptr) {
    valueName = "&" + trace.variable(scalar, "value", value, initial);
  } else if (value != nullptr) {
    valueName = trace.array("char", "value", value, bufferLength);
  }
  if (length != nullptr) lengthName = "&" + trace.variable("SQLINTEGER", "len", length, "0");
  trace.line(callLine(function, {statementName, stmtAttrName(attribute),
                                 "(SQLPOINTER) " + valueName, bufferLengthName(bufferLength),
                                 lengthName}));
}

// Shared by the narrow and wide setters, and statement values reach the core unconverted. The
// length is traced through bufferLengthName because it may be an SQL_IS_* marker.
SQLRETURN setStmtAttr(const char* function, SQLHSTMT handle, SQLINTEGER attribute,
                      SQLPOINTER value, SQLINTEGER stringLength) {
  Statement* statement = asStatement(handle);
  return runOn(
      statement, TraceKind::Call,
      [&](const CallTrace& trace) {
        traceSet(trace, function, "stmt", statement, stmtAttrName(attribute),
                 formatStmtAttrValue(attribute, value), bufferLengthName(stringLength));
      },
      [&] { return statement->setStmtAttr(attribute, value, stringLength); }, noValues);
}

// Shared by both getters. Its trace declares a scalar or an array depending on bufferLength.
SQLRETURN getStmtAttr(const char* function, SQLHSTMT handle, SQLINTEGER attribute,
                      SQLPOINTER value, SQLINTEGER bufferLength, SQLINTEGER* length) {
  Statement* statement = asStatement(handle);
  return runOn(
      statement, TraceKind::Call,
      [&](const CallTrace& trace) {
        traceGetStmtAttr(trace, function, statement, attribute, value, bufferLength, length);
      },
      [&] { return statement->getStmtAttr(attribute, value, bufferLength, length); },
      [&](const CallTrace& trace) {
        if (value != nullptr) {
          // formatStmtAttrOutput is given only the attribute and the buffer, not bufferLength.
          trace.line(outValueLine("value", formatStmtAttrOutput(attribute, value)));
        }
        if (length != nullptr) trace.line(outValueLine("len", integerPointerValue(length)));
      });
}

}  // namespace

KARVOD_EXPORT SQLRETURN SQL_API SQLSetStmtAttr(SQLHSTMT StatementHandle, SQLINTEGER Attribute,
                                               SQLPOINTER ValuePtr, SQLINTEGER StringLength) {
  return setStmtAttr("SQLSetStmtAttr", StatementHandle, Attribute, ValuePtr, StringLength);
}

// Identical to SQLSetStmtAttr apart from the function name in the trace.
KARVOD_EXPORT SQLRETURN SQL_API SQLSetStmtAttrW(SQLHSTMT StatementHandle, SQLINTEGER Attribute,
                                                SQLPOINTER ValuePtr, SQLINTEGER StringLength) {
  return setStmtAttr("SQLSetStmtAttrW", StatementHandle, Attribute, ValuePtr, StringLength);
}

KARVOD_EXPORT SQLRETURN SQL_API SQLGetStmtAttr(SQLHSTMT StatementHandle, SQLINTEGER Attribute,
                                               SQLPOINTER ValuePtr, SQLINTEGER BufferLength,
                                               SQLINTEGER* StringLengthPtr) {
  return getStmtAttr("SQLGetStmtAttr", StatementHandle, Attribute, ValuePtr, BufferLength,
                     StringLengthPtr);
}

// Identical to SQLGetStmtAttr apart from the traced name, so no answer is converted to wide form
// here.
KARVOD_EXPORT SQLRETURN SQL_API SQLGetStmtAttrW(SQLHSTMT StatementHandle, SQLINTEGER Attribute,
                                                SQLPOINTER ValuePtr, SQLINTEGER BufferLength,
                                                SQLINTEGER* StringLengthPtr) {
  return getStmtAttr("SQLGetStmtAttrW", StatementHandle, Attribute, ValuePtr, BufferLength,
                     StringLengthPtr);
}

// The SQLULEN is reinterpreted as a pointer-sized value and set with SQL_NTS. The trace writes it
// with an (SQLULEN) cast, the type the ODBC 2 call takes.
KARVOD_EXPORT SQLRETURN SQL_API SQLSetStmtOption(SQLHSTMT StatementHandle, SQLUSMALLINT Option,
                                                 SQLULEN Value) {
  Statement* statement = asStatement(StatementHandle);
  const auto value = reinterpret_cast<SQLPOINTER>(Value);
  return runOn(
      statement, TraceKind::Call,
      [&](const CallTrace& trace) {
        trace.line(callLine("SQLSetStmtOption",
                            {trace.handle("stmt", statement), stmtAttrName(Option),
                             "(SQLULEN) " + formatStmtAttrValue(Option, value)}));
      },
      [&] { return statement->setStmtAttr(Option, value, SQL_NTS); }, noValues);
}

// As in SQLGetConnectOption, the core is told there are 256 bytes of room and is given no length
// pointer.
KARVOD_EXPORT SQLRETURN SQL_API SQLGetStmtOption(SQLHSTMT StatementHandle, SQLUSMALLINT Option,
                                                 SQLPOINTER Value) {
  Statement* statement = asStatement(StatementHandle);
  return runOn(
      statement, TraceKind::Call,
      [&](const CallTrace& trace) {
        const std::string valueName =
            Value == nullptr ? "NULL" : trace.array("char", "value", Value, optionBufferLength);
        trace.line(callLine("SQLGetStmtOption",
                            {trace.handle("stmt", statement), stmtAttrName(Option), valueName}));
      },
      [&] { return statement->getStmtAttr(Option, Value, optionBufferLength, nullptr); },
      [&](const CallTrace& trace) {
        trace.line(outValueLine(
            "value", Value == nullptr ? "null" : formatStmtAttrOutput(Option, Value)));
      });
}
