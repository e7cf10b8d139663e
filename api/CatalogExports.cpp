// The catalog functions: each traces its call (ENTER/EXIT) and has the statement install its
// catalog result, which the application then fetches. The wide forms pass UTF-8 copies of their
// texts with 32-bit byte counts.
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "api/StatementCall.h"
#include "api/WideIn.h"
#include "core/AppBuffer.h"
#include "core/TraceFormatter.h"
#include "platform/Export.h"

using namespace api;

namespace {

// The arguments of a catalog call after the statement handle: each writes its part of the call
// line, names the wide copy to check before the operation (null for the others) and gives the
// values the statement operation takes.
using Line = std::vector<std::string>;

// A name of the narrow forms, passed on as the application gave it.
class NarrowName {
 public:
  // Keeps only the application's pointer and length; the text is read during the call and not
  // copied.
  NarrowName(const SQLCHAR* text, SQLSMALLINT length) : text_(text), length_(length) {}
  // Pushes two entries, the text and then its length, so each name fills two places in the line.
  void trace(Line& line) const {
    line.push_back(narrowTextArgument(text_, length_));
    line.push_back(lengthOrNts(length_));
  }
  // Narrow names have no copy, so withWideTexts receives null for them.
  const WideIn* copy() const { return nullptr; }
  // A negative length such as SQL_NTS ends the name at its first NUL, so only a counted name is
  // checked. A name counted as 4 bytes holding a, b, NUL, c holds an inner NUL and refuses the
  // call.
  bool holdsInnerNul() const { return length_ >= 0 && !isCountedText(text_, length_); }
  // The length is widened to SQLINTEGER and keeps SQL_NTS and other negatives as they are. Narrow
  // and wide names therefore reach the operation with the same types.
  std::tuple<const char*, SQLINTEGER> values() const {
    return {reinterpret_cast<const char*>(text_), length_};
  }

 private:
  const SQLCHAR* text_;
  SQLSMALLINT length_;
};

// A name of the wide forms, as its UTF-8 copy; the call line shows the length as given.
class WideName {
 public:
  // The UTF-8 copy is made here, when the exported function builds its arguments, before the call
  // is traced or run. The length counts SQLWCHAR units and goes to WideIn unhalved, unlike the
  // byte counts in setConnectAttrW.
  WideName(const SQLWCHAR* text, SQLSMALLINT length) : copy_(text, length), length_(length) {}
  void trace(Line& line) const {
    // The call line shows the converted text rather than the wide buffer, beside the length as the
    // application gave it.
    line.push_back(wideTextArgument(copy_.text()));
    line.push_back(lengthOrNts(length_));
  }
  // Points into this WideName, a temporary of the exported function's call expression, which lives
  // until catalogCall returns.
  const WideIn* copy() const { return &copy_; }
  // Such a name makes the copy's length invalid, which withWideTexts refuses.
  bool holdsInnerNul() const { return false; }
  // The copy's own count replaces the caller's length, so a name given with SQL_NTS still reaches
  // the operation counted.
  std::tuple<const char*, SQLINTEGER> values() const { return {copy_.text(), copy_.length()}; }

 private:
  // The copy is made once and only read afterwards.
  const WideIn copy_;
  // Kept only for the call line; the operation uses the copy's length.
  SQLSMALLINT length_;
};

// The overloads pick the narrow or wide name by pointer type, so both forms of each function spell
// the same argument list.
NarrowName name(const SQLCHAR* text, SQLSMALLINT length) { return {text, length}; }
WideName name(const SQLWCHAR* text, SQLSMALLINT length) { return {text, length}; }

// A number of the call, which the call line names by its constant.
class Option {
 public:
  // The value is widened to SQLINTEGER only when handed to constantName; the operation receives it
  // as SQLUSMALLINT.
  Option(SQLUSMALLINT value, std::string (*constantName)(SQLINTEGER))
      : value_(value), constantName_(constantName) {}
  // An option fills one place in the line, against a name's two.
  void trace(Line& line) const { line.push_back(constantName_(value_)); }
  const WideIn* copy() const { return nullptr; }
  bool holdsInnerNul() const { return false; }
  // A one-element tuple, so tuple_cat splices the value into its own position among the names.
  std::tuple<SQLUSMALLINT> values() const { return {value_}; }

 private:
  SQLUSMALLINT value_;
  // A plain function pointer, so an Option holds nothing beyond its value and its naming function.
  std::string (*constantName_)(SQLINTEGER);
};

// The shape catalogCall uses: the entries stay exactly as the arguments traced them.
Line plainLine(Line arguments) { return arguments; }

// SQLForeignKeys writes its last text right after the comma.
Line foreignKeyLine(Line arguments) {
  // Six names fill twelve places, 0 to 11. Place 9 is the FK schema length and place 10 the FK
  // table text. Joining them leaves eleven places, with that pair written as one entry.
  arguments[9] += "," + arguments[10];
  arguments.erase(arguments.begin() + 10);
  return arguments;
}

// Traces the call and runs the statement operation on the arguments' values, after refusing a
// wide name that could not be copied and a name with a NUL before its end: the server's names
// end at a NUL, so it would name another object. NULs that only trail a name end it.
template <typename Operation, typename... Arguments>
SQLRETURN shapedCatalogCall(const char* function, SQLHSTMT handle, Line (*shape)(Line),
                            Operation operation, const Arguments&... arguments) {
  Statement* statement = asStatement(handle);
  return timed(
      function, statement,
      [&] {
        // The comma fold runs the arguments' trace calls left to right, so the places follow the
        // parameter order.
        Line line;
        (arguments.trace(line), ...);
        // The shape sees the complete line, so its fixed indices rely on every argument having
        // traced first.
        return shape(std::move(line));
      },
      [&] {
        // Every argument's copy is passed, null for narrow names and options. The operation runs
        // inside the lambda, so a copy that withWideTexts refuses stops the call before both the
        // inner-NUL check and the statement operation.
        return withWideTexts(statement->diagnostics(), {arguments.copy()...}, [&] {
          // The fold over || stops at the first argument that holds an inner NUL, and that one
          // name refuses the whole call with HY090. For the wide forms it is always false.
          if ((arguments.holdsInnerNul() || ...)) {
            // Cleared first, so HY090 is the only record this call leaves.
            statement->diagnostics().clear();
            return failure(&statement->diagnostics(), "HY090");
          }
          // The statement comes first and each argument's values follow in order, and std::apply
          // calls the member on that statement. For SQLColumns the member gets the statement, then
          // catalog, schema, table and column, each followed by its length. Each Statement
          // member's parameters must match that order and those types.
          return std::apply(operation,
                            std::tuple_cat(std::make_tuple(statement), arguments.values()...));
        });
      });
}

// The unshaped form, used by every catalog function except the foreign-key pair.
template <typename Operation, typename... Arguments>
SQLRETURN catalogCall(const char* function, SQLHSTMT handle, Operation operation,
                      const Arguments&... arguments) {
  return shapedCatalogCall(function, handle, plainLine, operation, arguments...);
}

}  // namespace

// Four narrow names, each a text and its length, passed to columnPrivileges unconverted.
KARVOD_EXPORT SQLRETURN SQL_API SQLColumnPrivileges(SQLHSTMT StatementHandle, SQLCHAR* CatalogName,
                                                    SQLSMALLINT NameLength1, SQLCHAR* SchemaName,
                                                    SQLSMALLINT NameLength2, SQLCHAR* TableName,
                                                    SQLSMALLINT NameLength3, SQLCHAR* ColumnName,
                                                    SQLSMALLINT NameLength4) {
  return catalogCall("SQLColumnPrivileges", StatementHandle, &Statement::columnPrivileges,
                     name(CatalogName, NameLength1), name(SchemaName, NameLength2),
                     name(TableName, NameLength3), name(ColumnName, NameLength4));
}

// Same member as the narrow form. The four names are UTF-8 copies made as this call builds its
// arguments.
KARVOD_EXPORT SQLRETURN SQL_API SQLColumnPrivilegesW(SQLHSTMT StatementHandle,
                                                     SQLWCHAR* CatalogName, SQLSMALLINT NameLength1,
                                                     SQLWCHAR* SchemaName, SQLSMALLINT NameLength2,
                                                     SQLWCHAR* TableName, SQLSMALLINT NameLength3,
                                                     SQLWCHAR* ColumnName,
                                                     SQLSMALLINT NameLength4) {
  return catalogCall("SQLColumnPrivilegesW", StatementHandle, &Statement::columnPrivileges,
                     name(CatalogName, NameLength1), name(SchemaName, NameLength2),
                     name(TableName, NameLength3), name(ColumnName, NameLength4));
}

// The column pattern is checked for an inner NUL like every counted narrow name.
KARVOD_EXPORT SQLRETURN SQL_API SQLColumns(SQLHSTMT StatementHandle, SQLCHAR* CatalogName,
                                           SQLSMALLINT NameLength1, SQLCHAR* SchemaName,
                                           SQLSMALLINT NameLength2, SQLCHAR* TableName,
                                           SQLSMALLINT NameLength3, SQLCHAR* ColumnName,
                                           SQLSMALLINT NameLength4) {
  return catalogCall("SQLColumns", StatementHandle, &Statement::columns,
                     name(CatalogName, NameLength1), name(SchemaName, NameLength2),
                     name(TableName, NameLength3), name(ColumnName, NameLength4));
}

// A wide name that cannot be copied refuses the call before the statement operation runs.
KARVOD_EXPORT SQLRETURN SQL_API SQLColumnsW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName,
                                            SQLSMALLINT NameLength1, SQLWCHAR* SchemaName,
                                            SQLSMALLINT NameLength2, SQLWCHAR* TableName,
                                            SQLSMALLINT NameLength3, SQLWCHAR* ColumnName,
                                            SQLSMALLINT NameLength4) {
  return catalogCall("SQLColumnsW", StatementHandle, &Statement::columns,
                     name(CatalogName, NameLength1), name(SchemaName, NameLength2),
                     name(TableName, NameLength3), name(ColumnName, NameLength4));
}

// The only shaped call: foreignKeyLine joins the FK schema length and the FK table text once all
// six names have traced their twelve places.
KARVOD_EXPORT SQLRETURN SQL_API SQLForeignKeys(SQLHSTMT StatementHandle, SQLCHAR* PKCatalogName,
                                               SQLSMALLINT NameLength1, SQLCHAR* PKSchemaName,
                                               SQLSMALLINT NameLength2, SQLCHAR* PKTableName,
                                               SQLSMALLINT NameLength3, SQLCHAR* FKCatalogName,
                                               SQLSMALLINT NameLength4, SQLCHAR* FKSchemaName,
                                               SQLSMALLINT NameLength5, SQLCHAR* FKTableName,
                                               SQLSMALLINT NameLength6) {
  return shapedCatalogCall("SQLForeignKeys", StatementHandle, foreignKeyLine,
                           &Statement::foreignKeys, name(PKCatalogName, NameLength1),
                           name(PKSchemaName, NameLength2), name(PKTableName, NameLength3),
                           name(FKCatalogName, NameLength4), name(FKSchemaName, NameLength5),
                           name(FKTableName, NameLength6));
}

// Same shape and member as SQLForeignKeys. The joined pair is the FK schema length as given and
// the converted FK table text.
KARVOD_EXPORT SQLRETURN SQL_API SQLForeignKeysW(SQLHSTMT StatementHandle, SQLWCHAR* PKCatalogName,
                                                SQLSMALLINT NameLength1, SQLWCHAR* PKSchemaName,
                                                SQLSMALLINT NameLength2, SQLWCHAR* PKTableName,
                                                SQLSMALLINT NameLength3, SQLWCHAR* FKCatalogName,
                                                SQLSMALLINT NameLength4, SQLWCHAR* FKSchemaName,
                                                SQLSMALLINT NameLength5, SQLWCHAR* FKTableName,
                                                SQLSMALLINT NameLength6) {
  return shapedCatalogCall("SQLForeignKeysW", StatementHandle, foreignKeyLine,
                           &Statement::foreignKeys, name(PKCatalogName, NameLength1),
                           name(PKSchemaName, NameLength2), name(PKTableName, NameLength3),
                           name(FKCatalogName, NameLength4), name(FKSchemaName, NameLength5),
                           name(FKTableName, NameLength6));
}

// Three names, so the member receives the statement and six values.
KARVOD_EXPORT SQLRETURN SQL_API SQLPrimaryKeys(SQLHSTMT StatementHandle, SQLCHAR* CatalogName,
                                               SQLSMALLINT NameLength1, SQLCHAR* SchemaName,
                                               SQLSMALLINT NameLength2, SQLCHAR* TableName,
                                               SQLSMALLINT NameLength3) {
  return catalogCall("SQLPrimaryKeys", StatementHandle, &Statement::primaryKeys,
                     name(CatalogName, NameLength1), name(SchemaName, NameLength2),
                     name(TableName, NameLength3));
}

// The wide primary-key form: three copies checked by withWideTexts, then the same member as the
// narrow form.
KARVOD_EXPORT SQLRETURN SQL_API SQLPrimaryKeysW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName,
                                                SQLSMALLINT NameLength1, SQLWCHAR* SchemaName,
                                                SQLSMALLINT NameLength2, SQLWCHAR* TableName,
                                                SQLSMALLINT NameLength3) {
  return catalogCall("SQLPrimaryKeysW", StatementHandle, &Statement::primaryKeys,
                     name(CatalogName, NameLength1), name(SchemaName, NameLength2),
                     name(TableName, NameLength3));
}

// ProcName takes the third name's place, so the member receives it after the schema and its
// length.
KARVOD_EXPORT SQLRETURN SQL_API SQLProcedureColumns(SQLHSTMT StatementHandle, SQLCHAR* CatalogName,
                                                    SQLSMALLINT NameLength1, SQLCHAR* SchemaName,
                                                    SQLSMALLINT NameLength2, SQLCHAR* ProcName,
                                                    SQLSMALLINT NameLength3, SQLCHAR* ColumnName,
                                                    SQLSMALLINT NameLength4) {
  return catalogCall("SQLProcedureColumns", StatementHandle, &Statement::procedureColumns,
                     name(CatalogName, NameLength1), name(SchemaName, NameLength2),
                     name(ProcName, NameLength3), name(ColumnName, NameLength4));
}

// Wide form of the procedure-column catalog, sharing procedureColumns with the narrow form.
KARVOD_EXPORT SQLRETURN SQL_API SQLProcedureColumnsW(SQLHSTMT StatementHandle,
                                                     SQLWCHAR* CatalogName, SQLSMALLINT NameLength1,
                                                     SQLWCHAR* SchemaName, SQLSMALLINT NameLength2,
                                                     SQLWCHAR* ProcName, SQLSMALLINT NameLength3,
                                                     SQLWCHAR* ColumnName,
                                                     SQLSMALLINT NameLength4) {
  return catalogCall("SQLProcedureColumnsW", StatementHandle, &Statement::procedureColumns,
                     name(CatalogName, NameLength1), name(SchemaName, NameLength2),
                     name(ProcName, NameLength3), name(ColumnName, NameLength4));
}

// Three narrow names; an empty result or a pattern is left for the statement member to handle.
KARVOD_EXPORT SQLRETURN SQL_API SQLProcedures(SQLHSTMT StatementHandle, SQLCHAR* CatalogName,
                                              SQLSMALLINT NameLength1, SQLCHAR* SchemaName,
                                              SQLSMALLINT NameLength2, SQLCHAR* ProcName,
                                              SQLSMALLINT NameLength3) {
  return catalogCall("SQLProcedures", StatementHandle, &Statement::procedures,
                     name(CatalogName, NameLength1), name(SchemaName, NameLength2),
                     name(ProcName, NameLength3));
}

// Same member as SQLProcedures, reached with UTF-8 copies and their byte counts.
KARVOD_EXPORT SQLRETURN SQL_API SQLProceduresW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName,
                                               SQLSMALLINT NameLength1, SQLWCHAR* SchemaName,
                                               SQLSMALLINT NameLength2, SQLWCHAR* ProcName,
                                               SQLSMALLINT NameLength3) {
  return catalogCall("SQLProceduresW", StatementHandle, &Statement::procedures,
                     name(CatalogName, NameLength1), name(SchemaName, NameLength2),
                     name(ProcName, NameLength3));
}

// The options sit around the names: the line and the operation get IdentifierType first, then the
// three names, then Scope and Nullable. Each option is named by its own constant function.
KARVOD_EXPORT SQLRETURN SQL_API SQLSpecialColumns(SQLHSTMT StatementHandle,
                                                  SQLUSMALLINT IdentifierType, SQLCHAR* CatalogName,
                                                  SQLSMALLINT NameLength1, SQLCHAR* SchemaName,
                                                  SQLSMALLINT NameLength2, SQLCHAR* TableName,
                                                  SQLSMALLINT NameLength3, SQLUSMALLINT Scope,
                                                  SQLUSMALLINT Nullable) {
  return catalogCall("SQLSpecialColumns", StatementHandle, &Statement::specialColumns,
                     Option(IdentifierType, identifierTypeName), name(CatalogName, NameLength1),
                     name(SchemaName, NameLength2), name(TableName, NameLength3),
                     Option(Scope, scopeName), Option(Nullable, nullableName));
}

// The options pass unchanged in both forms; only the names are converted.
KARVOD_EXPORT SQLRETURN SQL_API SQLSpecialColumnsW(SQLHSTMT StatementHandle,
                                                   SQLUSMALLINT IdentifierType,
                                                   SQLWCHAR* CatalogName, SQLSMALLINT NameLength1,
                                                   SQLWCHAR* SchemaName, SQLSMALLINT NameLength2,
                                                   SQLWCHAR* TableName, SQLSMALLINT NameLength3,
                                                   SQLUSMALLINT Scope, SQLUSMALLINT Nullable) {
  return catalogCall("SQLSpecialColumnsW", StatementHandle, &Statement::specialColumns,
                     Option(IdentifierType, identifierTypeName), name(CatalogName, NameLength1),
                     name(SchemaName, NameLength2), name(TableName, NameLength3),
                     Option(Scope, scopeName), Option(Nullable, nullableName));
}

// Unique and Reserved are options, so they skip the inner-NUL check. Reserved is traced through
// accuracyName.
KARVOD_EXPORT SQLRETURN SQL_API SQLStatistics(SQLHSTMT StatementHandle, SQLCHAR* CatalogName,
                                              SQLSMALLINT NameLength1, SQLCHAR* SchemaName,
                                              SQLSMALLINT NameLength2, SQLCHAR* TableName,
                                              SQLSMALLINT NameLength3, SQLUSMALLINT Unique,
                                              SQLUSMALLINT Reserved) {
  return catalogCall("SQLStatistics", StatementHandle, &Statement::statistics,
                     name(CatalogName, NameLength1), name(SchemaName, NameLength2),
                     name(TableName, NameLength3), Option(Unique, indexUniqueName),
                     Option(Reserved, accuracyName));
}

// Same member and options as SQLStatistics, with the three names converted.
KARVOD_EXPORT SQLRETURN SQL_API SQLStatisticsW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName,
                                               SQLSMALLINT NameLength1, SQLWCHAR* SchemaName,
                                               SQLSMALLINT NameLength2, SQLWCHAR* TableName,
                                               SQLSMALLINT NameLength3, SQLUSMALLINT Unique,
                                               SQLUSMALLINT Reserved) {
  return catalogCall("SQLStatisticsW", StatementHandle, &Statement::statistics,
                     name(CatalogName, NameLength1), name(SchemaName, NameLength2),
                     name(TableName, NameLength3), Option(Unique, indexUniqueName),
                     Option(Reserved, accuracyName));
}

// Three narrow names passed to tablePrivileges, each checked for an inner NUL when counted.
KARVOD_EXPORT SQLRETURN SQL_API SQLTablePrivileges(SQLHSTMT StatementHandle, SQLCHAR* CatalogName,
                                                   SQLSMALLINT NameLength1, SQLCHAR* SchemaName,
                                                   SQLSMALLINT NameLength2, SQLCHAR* TableName,
                                                   SQLSMALLINT NameLength3) {
  return catalogCall("SQLTablePrivileges", StatementHandle, &Statement::tablePrivileges,
                     name(CatalogName, NameLength1), name(SchemaName, NameLength2),
                     name(TableName, NameLength3));
}

// The wide form, sharing tablePrivileges with the narrow one.
KARVOD_EXPORT SQLRETURN SQL_API SQLTablePrivilegesW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName,
                                                    SQLSMALLINT NameLength1, SQLWCHAR* SchemaName,
                                                    SQLSMALLINT NameLength2, SQLWCHAR* TableName,
                                                    SQLSMALLINT NameLength3) {
  return catalogCall("SQLTablePrivilegesW", StatementHandle, &Statement::tablePrivileges,
                     name(CatalogName, NameLength1), name(SchemaName, NameLength2),
                     name(TableName, NameLength3));
}

// TableType is passed as a fourth name, so it is traced and checked for an inner NUL like the
// others.
KARVOD_EXPORT SQLRETURN SQL_API SQLTables(SQLHSTMT StatementHandle, SQLCHAR* CatalogName,
                                          SQLSMALLINT NameLength1, SQLCHAR* SchemaName,
                                          SQLSMALLINT NameLength2, SQLCHAR* TableName,
                                          SQLSMALLINT NameLength3, SQLCHAR* TableType,
                                          SQLSMALLINT NameLength4) {
  return catalogCall("SQLTables", StatementHandle, &Statement::tables,
                     name(CatalogName, NameLength1), name(SchemaName, NameLength2),
                     name(TableName, NameLength3), name(TableType, NameLength4));
}

// The four wide names are copied in argument order, and any copy that withWideTexts refuses stops
// the call.
KARVOD_EXPORT SQLRETURN SQL_API SQLTablesW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName,
                                           SQLSMALLINT NameLength1, SQLWCHAR* SchemaName,
                                           SQLSMALLINT NameLength2, SQLWCHAR* TableName,
                                           SQLSMALLINT NameLength3, SQLWCHAR* TableType,
                                           SQLSMALLINT NameLength4) {
  return catalogCall("SQLTablesW", StatementHandle, &Statement::tables,
                     name(CatalogName, NameLength1), name(SchemaName, NameLength2),
                     name(TableName, NameLength3), name(TableType, NameLength4));
}
