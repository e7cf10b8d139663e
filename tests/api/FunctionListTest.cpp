// SQLGetFunctions answers true exactly for the functions the module exports, but the three the
// server cannot answer (exported, they answer "IM001").
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include "backend/DriverFactories.h"
#include "core/ConnectionProxy.h"
#include "core/ConstantNames.h"
#include "tests/api/ApiFixture.h"

namespace apitest {
namespace {

// The ODBC functions of the export list, as SQL_API_ names ("SQLFetch" is "SQL_API_SQLFETCH").
std::set<std::string> exportedFunctionIds() {
  // KARVOD_SOURCE_DIR names the source tree; when it is unset the path is taken from the working
  // directory. A file that cannot be opened yields an empty set, and the size assertion in the
  // test turns that into a failure.
  const char* source = std::getenv("KARVOD_SOURCE_DIR");
  std::ifstream list(std::string(source == nullptr ? "." : source) + "/api/exports.txt");
  std::set<std::string> names;
  for (std::string line; std::getline(list, line);) {
    // rfind from position 0 only tests the prefix, so lines not starting with "SQL" are skipped.
    // The rest is upper-cased through unsigned char, because std::toupper is undefined for
    // negative char values.
    if (line.rfind("SQL", 0) != 0) continue;
    std::transform(line.begin(), line.end(), line.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    names.insert("SQL_API_" + line);
  }
  return names;
}

const std::set<std::string> notOffered = {"SQL_API_SQLFOREIGNKEYS", "SQL_API_SQLPROCEDURECOLUMNS",
                                          "SQL_API_SQLPROCEDURES"};

using FunctionList = ApiTest;

TEST_F(FunctionList, SupportedFunctionsAreTheOfferedExports) {
  const std::set<std::string> exported = exportedFunctionIds();
  ASSERT_GT(exported.size(), 60u) << "the export list was not read";
  SQLHDBC server = SQL_NULL_HDBC;
  ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_DBC, env, &server), SQL_SUCCESS);
  // The cast lets the test attach a backend connection directly. No connect call is made, so the
  // answers cannot depend on a live server.
  auto* proxy = static_cast<ConnectionProxy*>(server);
  proxy->attachConnection(createConnection(proxy->environment()));

  SQLUSMALLINT bitmap[SQL_API_ODBC3_ALL_FUNCTIONS_SIZE] = {};
  ASSERT_EQ(SQLGetFunctions(server, SQL_API_ODBC3_ALL_FUNCTIONS, bitmap), SQL_SUCCESS);
  SQLUSMALLINT odbc2[100] = {};
  ASSERT_EQ(SQLGetFunctions(server, SQL_API_ALL_FUNCTIONS, odbc2), SQL_SUCCESS);
  for (const ConstantNameEntry& row : constants::functionIds) {
    const auto id = static_cast<SQLUSMALLINT>(row.value);
    const bool supported = SQL_FUNC_EXISTS(bitmap, id) == SQL_TRUE;
    EXPECT_EQ(supported, exported.count(row.name) != 0 && notOffered.count(row.name) == 0)
        << row.name;
    // 7 is neither SQL_TRUE nor SQL_FALSE, so a call that writes nothing fails the next check.
    SQLUSMALLINT single = 7;
    ASSERT_EQ(SQLGetFunctions(server, id, &single), SQL_SUCCESS);
    EXPECT_EQ(single, supported ? SQL_TRUE : SQL_FALSE) << row.name;
    // The ODBC 2 array that SQL_API_ALL_FUNCTIONS fills has only 100 slots, so higher ids are
    // checked against the bitmap alone.
    if (id < 100) {
      EXPECT_EQ(odbc2[id], single) << row.name;
    }
  }
  SQLFreeHandle(SQL_HANDLE_DBC, server);
}

}  // namespace
}  // namespace apitest
