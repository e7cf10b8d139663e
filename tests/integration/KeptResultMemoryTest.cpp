// A forward-only walk of a long result the server keeps: the process does not grow with the
// rows read. Measured in a child process of its own, whose address sanitizer holds freed memory
// back only briefly: its default quarantine would keep hundreds of megabytes of freed chunks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/integration/OdbcProgram.h"
#include "tests/support/ChildProcess.h"

namespace {

using integrationtest::OdbcProgram;

constexpr long walkedRows = 2000000;
// One chunk of the server's (ten thousand rows of a few bytes) and room for the allocator.
constexpr long growthBoundBytes = 16L << 20;

long residentBytes() {
  long pages = 0;
  long resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return resident * 4096;
}

class KeptResultWalk : public OdbcProgram {
 protected:
  void SetUp() override {
    if (std::getenv("KARVOD_MEASURE_WALK") == nullptr)
      GTEST_SKIP() << "runs in the child of KeptResultMemory";
    OdbcProgram::SetUp();
  }
  std::vector<std::string> serverArgs() const override { return {"--server-cursors"}; }
};

TEST_F(KeptResultWalk, PeakGrowthStaysNearOneChunk) {
  SQLHSTMT stmt = statement();
  constexpr SQLULEN rowset = 100;
  ASSERT_EQ(SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(rowset), 0),
            SQL_SUCCESS);
  SQLBIGINT ids[rowset] = {};
  SQLCHAR texts[rowset][16] = {};
  SQLLEN idLengths[rowset] = {};
  SQLLEN textLengths[rowset] = {};
  SQLULEN fetched = 0;
  ASSERT_EQ(SQLBindCol(stmt, 1, SQL_C_SBIGINT, ids, 0, idLengths), SQL_SUCCESS);
  ASSERT_EQ(SQLBindCol(stmt, 2, SQL_C_CHAR, texts, sizeof texts[0], textLengths), SQL_SUCCESS);
  ASSERT_EQ(SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0), SQL_SUCCESS);
  const long before = residentBytes();
  run(stmt, "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
                std::to_string(walkedRows) + ") SELECT x, 'r' || x FROM c");
  long peak = before;
  long read = 0;
  SQLRETURN rc;
  while ((rc = SQLFetch(stmt)) == SQL_SUCCESS) {
    for (SQLULEN k = 0; k < fetched; ++k) {
      ASSERT_EQ(ids[k], read + 1);
      ASSERT_EQ(std::string(reinterpret_cast<char*>(texts[k])), "r" + std::to_string(read + 1));
      ++read;
    }
    if (read % 10000 == 0) peak = std::max(peak, residentBytes());
  }
  EXPECT_EQ(rc, SQL_NO_DATA) << state(SQL_HANDLE_STMT, stmt);
  EXPECT_EQ(read, walkedRows);
  peak = std::max(peak, residentBytes());
  std::printf("peak growth %ld KiB over %ld rows\n", (peak - before) >> 10, read);
  EXPECT_LT(peak - before, growthBoundBytes);
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

TEST(KeptResultMemory, AForwardWalkOfTwoMillionRowsStaysFlat) {
  SKIP_WITHOUT_DEVSERVER();
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  const std::string options =
      (sanitizer != nullptr ? std::string(sanitizer) + ":" : "") + "quarantine_size_mb=1";
  int status = -1;
  const std::string run =
      testsupport::commandOutput("KARVOD_MEASURE_WALK=1 ASAN_OPTIONS='" + options + "' " + self +
                                     " --gtest_filter='KeptResultWalk.*' --gtest_brief=1 2>&1",
                                 status);
  EXPECT_EQ(status, 0) << run;
  EXPECT_NE(run.find("peak growth"), std::string::npos) << run;
  std::printf("%s", run.c_str());
}

}  // namespace
