// What the connection tells applications about the server: its SQLGetInfo answers and the
// functions SQLGetFunctions offers.
#include "backend/KarvellConnection.h"

// Each entry of KARVELL_INFO_ANSWERS becomes a getter that returns its fixed value.
#define KARVELL_DEFINE_INFO_ANSWER(name, kind, value) \
  Info##kind KarvellConnection::getInfo##name() { return value; }
KARVELL_INFO_ANSWERS(KARVELL_DEFINE_INFO_ANSWER)
#undef KARVELL_DEFINE_INFO_ANSWER

const std::vector<SQLUSMALLINT>& KarvellConnection::offeredFunctions() {
  // The list is built on the first call only, and every KarvellConnection shares it.
  static const std::vector<SQLUSMALLINT> offered = [this] {
    std::vector<SQLUSMALLINT> functions;
    for (std::size_t i = 0; i < Connection::supportedFunctionCount(); ++i) {
      const SQLUSMALLINT id = Connection::supportedFunctionId(i);
      // The base class's functions, kept in their order, except foreign keys, procedures and
      // procedure columns.
      if (id != SQL_API_SQLFOREIGNKEYS && id != SQL_API_SQLPROCEDURES &&
          id != SQL_API_SQLPROCEDURECOLUMNS) {
        functions.push_back(id);
      }
    }
    return functions;
  }();
  return offered;
}

std::size_t KarvellConnection::supportedFunctionCount() { return offeredFunctions().size(); }

SQLUSMALLINT KarvellConnection::supportedFunctionId(std::size_t index) {
  const std::vector<SQLUSMALLINT>& offered = offeredFunctions();
  // An index past the end, such as one equal to the count, gives 0.
  return index < offered.size() ? offered[index] : 0;
}
