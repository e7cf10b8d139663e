// Connecting to the server: settings, the login, the set-up commands, failures, transactions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <utility>

#include "backend/ConnectionPrompts.h"
#include "core/DriverIdentity.h"
#include "platform/HostApplication.h"
#include "tests/backend/BackendServerTest.h"
#include "tests/support/TracedEnvironment.h"

namespace backendtest {
namespace {

// The helper reads a text info type into a 256-byte buffer and returns it up to the first NUL. A
// failing call is reported against the info type, but the helper still returns whatever the buffer
// holds.
std::string textInfo(Connection& connection, SQLUSMALLINT type) {
  char buffer[256] = {};
  SQLSMALLINT length = 0;
  EXPECT_EQ(connection.getInfo(type, buffer, sizeof buffer, &length), SQL_SUCCESS) << type;
  return buffer;
}

SQLUINTEGER connectionDead(Connection& connection) {
  // 99 is neither 0 nor 1, so a getConnectAttr that writes nothing shows in the result. Its return
  // code is not checked.
  SQLUINTEGER dead = 99;
  connection.getConnectAttr(SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
  return dead;
}

std::string applicationName() {
  // Only the name is used. The connect sends it in SET CLIENT TYPE, and the test rebuilds that
  // text from it.
  std::string name;
  std::string version;
  platform::readHostApplication(name, version);
  return name;
}

class ConnectTest : public BackendServerTest {};

TEST_F(ConnectTest, SetupSequenceAndStoredNames) {
  // An empty file for O'Brien is created first, so that DATABASE=O'Brien names a database the
  // server can use.
  std::ofstream(server().dataFile("O'Brien.db")).close();
  KarvellConnection& connection = newConnection();
  // Before any connect, the connection counts as dead (1). It reads 0 once connected and 1 again
  // after disconnect.
  EXPECT_EQ(connectionDead(connection), 1u);
  ASSERT_EQ(connectAsKarvell(connection, "DATABASE=O'Brien;"), SQL_SUCCESS)
      << diagnostic(connection).message;
  EXPECT_TRUE(connection.isConnected());
  EXPECT_EQ(connectionDead(connection), 0u);
  const std::string app = applicationName();
  std::string quotedApp;
  // Each apostrophe is doubled, as in the quoted literals the driver sends, so O'Brien becomes
  // O''Brien.
  for (char c : app) quotedApp += c == '\'' ? std::string("''") : std::string(1, c);
  // The set-up runs in this order: autocommit, SHOW INFO, client type, then the database. Each
  // entry starts with its request's command number.
  EXPECT_EQ(sqlLog(), (std::vector<std::string>{"3 SET AUTOCOMMIT TO ON;", "2 SHOW INFO",
                                                "3 SET CLIENT TYPE TO '" + quotedApp + "';",
                                                "3 USE DATABASE 'O''Brien';"}));
  EXPECT_EQ(textInfo(connection, SQL_USER_NAME), "karvell");
  EXPECT_EQ(textInfo(connection, SQL_SERVER_NAME), "127.0.0.1");
  EXPECT_EQ(textInfo(connection, SQL_DATABASE_NAME), "O'Brien");
  EXPECT_EQ(textInfo(connection, SQL_DATA_SOURCE_NAME), "");
  // The version comes from the server's answer. FailSqlTest's empty server version and a
  // connection that was never connected both read 0.0.0.
  EXPECT_EQ(textInfo(connection, SQL_DBMS_VER), "5.7.3");
  EXPECT_EQ(connection.disconnect(), SQL_SUCCESS);
  EXPECT_EQ(connectionDead(connection), 1u);
  // Disconnecting twice is accepted, and afterwards the server holds no connection from this test.
  EXPECT_EQ(connection.disconnect(), SQL_SUCCESS);
  EXPECT_EQ(openConnections(), 0);
}

TEST_F(ConnectTest, AutocommitAndTransactionsReachTheServer) {
  KarvellConnection& connection = newConnection();
  // Autocommit set before connecting becomes the first set-up command, sent as OFF instead of ON.
  ASSERT_EQ(connection.setConnectAttr(SQL_ATTR_AUTOCOMMIT,
                                      reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
            SQL_SUCCESS);
  ASSERT_EQ(connectAsKarvell(connection), SQL_SUCCESS) << diagnostic(connection).message;
  EXPECT_EQ(sqlLog().front(), "3 SET AUTOCOMMIT TO OFF;");
  // The client handle runs SQL directly on the connection, so the transaction that endTran ends is
  // the one these inserts are in.
  KvlConnection* raw = connection.clientConnection();
  ASSERT_EQ(kvl_execute(raw, "CREATE TABLE t(x)"), 0);
  ASSERT_EQ(connection.endTran(SQL_COMMIT), SQL_SUCCESS);
  ASSERT_EQ(kvl_execute(raw, "INSERT INTO t VALUES (1)"), 0);
  // serverValue reads outside this connection's transaction, so the uncommitted row 1 is not
  // counted.
  EXPECT_EQ(serverValue("SELECT count(*) FROM t"), "0") << "not committed yet";
  // The rollback discards 1 and the commit keeps 2, so group_concat reads "2".
  ASSERT_EQ(connection.endTran(SQL_ROLLBACK), SQL_SUCCESS);
  ASSERT_EQ(kvl_execute(raw, "INSERT INTO t VALUES (2)"), 0);
  ASSERT_EQ(connection.endTran(SQL_COMMIT), SQL_SUCCESS);
  EXPECT_EQ(serverValue("SELECT group_concat(x) FROM t"), "2");
  // Switching autocommit on while connected is sent at once.
  ASSERT_EQ(connection.setConnectAttr(SQL_ATTR_AUTOCOMMIT,
                                      reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0),
            SQL_SUCCESS);
  EXPECT_EQ(sqlLog().back(), "3 SET AUTOCOMMIT TO ON;");
  ASSERT_EQ(kvl_execute(raw, "INSERT INTO t VALUES (3)"), 0);
  // With autocommit back on, row 3 counts without endTran: rows 2 and 3 make a count of 2.
  EXPECT_EQ(serverValue("SELECT count(*) FROM t"), "2");

  // The levels that SQL_TXN_ISOLATION_OPTION lists are taken, no other; a value that is no
  // level at all is no valid value.
  const std::pair<SQLUINTEGER, const char*> refusals[] = {
      {SQL_TXN_READ_UNCOMMITTED, "HYC00"},
      {SQL_TXN_REPEATABLE_READ, "HYC00"},
      {SQL_TXN_READ_COMMITTED | SQL_TXN_SERIALIZABLE, "HY024"},
  };
  // By ODBC's bit values, READ_COMMITTED is 2 and SERIALIZABLE is 8, which sum to 10, the
  // SQL_TXN_ISOLATION_OPTION answer in ConnectionInfoTest. Passing 2 | 8 as one value names no
  // single level, so it fails with HY024 instead of HYC00.
  for (const auto& [refused, state] : refusals) {
    EXPECT_EQ(connection.setTxnIsolation(refused), SQL_ERROR) << refused;
    EXPECT_EQ(diagnostic(connection).state, state);
  }
  // Both listed levels are accepted.
  EXPECT_EQ(connection.setTxnIsolation(SQL_TXN_SERIALIZABLE), SQL_SUCCESS);
  EXPECT_EQ(connection.setTxnIsolation(SQL_TXN_READ_COMMITTED), SQL_SUCCESS);
  connection.disconnect();
  // After disconnect, a transaction end fails with 08S01.
  EXPECT_EQ(connection.endTran(SQL_COMMIT), SQL_ERROR);
  EXPECT_EQ(diagnostic(connection).state, "08S01");
}

TEST_F(ConnectTest, EncryptionLevels) {
  struct Case {
    const char* value;
    int level;  // as the server logs it; 0 clear
  };
  // Values are matched without case. "none" and an empty value connect without encryption.
  const Case cases[] = {{"aes256", 4}, {"AES192", 3}, {"Aes128", 2}, {"none", 0}, {"", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    KarvellConnection& connection = newConnection();
    const int before = serverLogCount("with encryption level " + std::to_string(c.level));
    ASSERT_EQ(connectAsKarvell(connection, std::string("Encryption=") + c.value + ";"),
              SQL_SUCCESS)
        << diagnostic(connection).message;
    // Level 0 is not looked for in each case; the final count of 3 shows that only the three AES
    // cases logged a level.
    if (c.level != 0) {
      EXPECT_EQ(serverLogCount("with encryption level " + std::to_string(c.level)), before + 1);
    }
    connection.disconnect();
  }
  EXPECT_EQ(serverLogCount("with encryption level"), 3);
}

TEST_F(ConnectTest, UnknownEncryptionIsRefusedBeforeAnyTraffic) {
  KarvellConnection& connection = newConnection();
  // The count of ": connected" lines in the server log is compared before and after, so a refusal
  // that sends no TCP traffic leaves it unchanged.
  const int connects = serverLogCount(": connected");
  EXPECT_EQ(connectAsKarvell(connection, "Encryption=bogus;"), SQL_ERROR);
  const Diagnostic record = diagnostic(connection);
  EXPECT_EQ(record.state, "08S01");
  EXPECT_EQ(record.native, -3);
  EXPECT_EQ(bareMessage(record.message), "Invalid connection parameter");
  EXPECT_EQ(serverLogCount(": connected"), connects);
  EXPECT_FALSE(connection.isConnected());
}

TEST_F(ConnectTest, FailedConnectsLeaveNoServerConnection) {
  struct Case {
    const char* name;
    std::string more;
    SQLINTEGER native;
    const char* message;  // "" for the server's or the system's own text
    int connects;         // TCP connections the server sees
  };
  // connects counts the TCP connections each case makes. An unknown database is refused by the
  // server after one connection, and a wrong password is tried twice. A missing user or password
  // is refused before any connection.
  const Case cases[] = {
      {"unknown database", "UID=karvell;PWD=karvell;DATABASE=nope;", 7030,
       "Unknown database 'nope'", 1},
      {"wrong password", "UID=karvell;PWD=wrong;", 7000, "", 2},
      {"empty user", "PWD=karvell;", -100, "Missing username", 0},
      {"empty password", "UID=karvell;", -101, "Missing password", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KarvellConnection& connection = newConnection();
    const int connects = serverLogCount(": connected");
    EXPECT_EQ(driverConnect(connection, c.more), SQL_ERROR);
    const Diagnostic record = diagnostic(connection);
    EXPECT_EQ(record.state, "08S01");
    EXPECT_EQ(record.native, c.native);
    // An empty expected message only requires some text.
    if (*c.message != '\0') {
      EXPECT_EQ(bareMessage(record.message), c.message);
    } else {
      EXPECT_FALSE(bareMessage(record.message).empty());
    }
    EXPECT_EQ(serverLogCount(": connected"), connects + c.connects);
    EXPECT_FALSE(connection.isConnected());
    // After a failure, no client handle is kept.
    EXPECT_EQ(connection.clientConnection(), nullptr);
    EXPECT_EQ(openConnections(), 0);
  }
}

TEST_F(ConnectTest, PortOutOfRangeAndClosedPort) {
  struct Case {
    const char* port;
    SQLINTEGER native;
  };
  // Nothing listens on port 1 of the loopback interface.
  for (const Case& c : {Case{"70000", -3}, Case{"1", 10061}}) {
    KarvellConnection& connection = newConnection();
    std::string out;
    EXPECT_EQ(connection.driverConnect(nullptr,
                                       std::string("SERVER=127.0.0.1;PORT=") + c.port +
                                           ";UID=karvell;PWD=karvell;",
                                       out, SQL_DRIVER_NOPROMPT),
              SQL_ERROR);
    EXPECT_EQ(diagnostic(connection).state, "08S01");
    EXPECT_EQ(diagnostic(connection).native, c.native) << c.port;
    EXPECT_EQ(connection.clientConnection(), nullptr);
  }
  // Neither case reaches the test server.
  EXPECT_EQ(serverLogCount(": connected"), 0);
}

TEST_F(ConnectTest, WrongPasswordIsTriedTwiceAndTraced) {
  // The traced environment captures the trace lines. The connection is built on it directly rather
  // than through newConnection.
  testsupport::TracedEnvironment traced;
  KarvellConnection connection(&traced.environment());
  std::string out;
  EXPECT_EQ(connection.driverConnect(nullptr, serverString("UID=karvell;PWD=wrong;"), out,
                                     SQL_DRIVER_NOPROMPT),
            SQL_ERROR);
  const Diagnostic record = diagnostic(connection);
  EXPECT_EQ(record.native, 7000);
  const std::vector<std::string> lines = traced.lines();
  const auto has = [&lines](const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
  };
  // Attempts are numbered from 0. The authentication error leads to attempt 1, and its failure
  // ends the connect with no attempt 2.
  EXPECT_TRUE(has("// Attempting connection: 0"));
  EXPECT_TRUE(has("// Authentication error"));
  EXPECT_TRUE(has("// Attempting connection: 1"));
  EXPECT_TRUE(has("// Connection attempt failed: 1"));
  EXPECT_FALSE(has("// Attempting connection: 2"));
  EXPECT_EQ(openConnections(), 0);
}

TEST_F(ConnectTest, EncodingSettingsAreTraced) {
  testsupport::TracedEnvironment traced;
  KarvellConnection connection(&traced.environment());
  std::string out;
  // ReturnUnicode=yes arrives through the narrow driverConnect.
  ASSERT_EQ(connection.driverConnect(nullptr,
                                     serverString("UID=karvell;PWD=karvell;ReturnUnicode=yes;"
                                                  "SendSystemEncoding=No;"),
                                     out, SQL_DRIVER_NOPROMPT),
            SQL_SUCCESS);
  const std::vector<std::string> lines = traced.lines();
  // The trace line shows wideAPI 0 for the narrow call and unicodeTextTypes 1.
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "// wideAPI: 0 unicodeTextTypes: 1 encoding: UTF-8"),
            lines.end());
  EXPECT_TRUE(connection.effectiveUnicodeTextTypes());
  EXPECT_TRUE(connection.isUnicodeTextTypes()) << "one flag, shared with the base";
  // IncludeViews is not in the string, and it reads false.
  EXPECT_FALSE(connection.includeViews());
}

TEST_F(ConnectTest, NarrowOutStringIsCutWithAWarning) {
  KarvellConnection& connection = newConnection();
  const std::string in = serverString("UID=karvell;PWD=karvell;");
  // A 10-byte buffer holds 9 characters and the terminator. The length still reports the whole
  // string, state 01004 warns of the cut, and the connection is made anyway.
  char out[10] = {};
  SQLSMALLINT length = 0;
  EXPECT_EQ(connection.driverConnect(nullptr, in.c_str(), SQL_NTS, out, sizeof out, &length,
                                     SQL_DRIVER_NOPROMPT),
            SQL_SUCCESS_WITH_INFO);
  EXPECT_EQ(diagnostic(connection).state, "01004");
  EXPECT_EQ(length, static_cast<SQLSMALLINT>(in.size()));
  EXPECT_STREQ(out, in.substr(0, 9).c_str());
  EXPECT_TRUE(connection.isConnected());
}

TEST_F(ConnectTest, EveryCompletionModeConnectsWithoutDialogs) {
  for (const SQLUSMALLINT mode : {SQL_DRIVER_NOPROMPT, SQL_DRIVER_COMPLETE, SQL_DRIVER_PROMPT,
                                  SQL_DRIVER_COMPLETE_REQUIRED}) {
    SCOPED_TRACE(mode);
    KarvellConnection& connection = newConnection();
    std::string out;
    const std::string in = serverString("UID=karvell;PWD=karvell;");
    // Window handle 1 is neither null nor all ones. With nothing missing, the out string equals
    // the in string.
    EXPECT_EQ(connection.driverConnect(reinterpret_cast<SQLHWND>(1), in, out, mode), SQL_SUCCESS);
    EXPECT_EQ(out, in);
    KarvellConnection& missing = newConnection();
    // With no user and no password, every mode fails with Missing username.
    EXPECT_EQ(missing.driverConnect(reinterpret_cast<SQLHWND>(1), serverString(), out, mode),
              SQL_ERROR);
    EXPECT_EQ(bareMessage(diagnostic(missing).message), "Missing username");
  }
}

class FailSqlTest : public BackendServerTest {
 protected:
  std::vector<std::string> extraServerArgs() const override {
    // The server refuses SET AUTOCOMMIT TO OFF with 7101, SET CLIENT TYPE with 7102 and COMMIT
    // with 7103, and it reports an empty server version.
    return {"--fail-sql", "7101:SET AUTOCOMMIT TO OFF", "--fail-sql", "7102:SET CLIENT TYPE",
            "--fail-sql", "7103:COMMIT", "--server-version", ""};
  }
};

TEST_F(FailSqlTest, SetupCommandsThatFail) {
  KarvellConnection& refused = newConnection();
  // Autocommit off before connecting makes the set-up send the refused command, so the whole
  // connect fails and nothing is left open.
  refused.setAutocommit(SQL_AUTOCOMMIT_OFF);
  EXPECT_EQ(connectAsKarvell(refused), SQL_ERROR);
  EXPECT_EQ(diagnostic(refused).state, "08S01");
  EXPECT_EQ(diagnostic(refused).native, 7101);
  EXPECT_FALSE(refused.isConnected());
  EXPECT_EQ(openConnections(), 0);

  // A refused client type changes nothing; a refused COMMIT is the connection's failure.
  KarvellConnection& connection = newConnection();
  ASSERT_EQ(connectAsKarvell(connection), SQL_SUCCESS) << diagnostic(connection).message;
  // The empty server version reads as 0.0.0.
  EXPECT_EQ(textInfo(connection, SQL_DBMS_VER), "0.0.0") << "no server_version row";
  EXPECT_EQ(connection.endTran(SQL_COMMIT), SQL_ERROR);
  EXPECT_EQ(diagnostic(connection).state, "08S01");
  EXPECT_EQ(diagnostic(connection).native, 7103);
  // ROLLBACK is not refused and succeeds after the failed COMMIT.
  EXPECT_EQ(connection.endTran(SQL_ROLLBACK), SQL_SUCCESS);
}

// The settings and login dialogs as a script.
class ScriptedPrompts : public ConnectionPrompts {
 public:
  // Each dialog call is recorded in calls with its arguments joined by "|", and answered with the
  // scripted outcome. The out-arguments are written only when the outcome is confirmed.
  DialogOutcome editDataSource(SQLHWND, const std::string& displayName, const std::string& dsn,
                               const std::string& connectionString, SQLUSMALLINT completion,
                               std::string& attributes) override {
    // completion is the ODBC mode number: SQL_DRIVER_COMPLETE is 1 and SQL_DRIVER_PROMPT is 2,
    // which is why the tests expect "|1" and "|2".
    calls.push_back("settings " + displayName + "|" + dsn + "|" + connectionString + "|" +
                    std::to_string(completion));
    if (settingsOutcome != DialogOutcome::confirmed) return settingsOutcome;
    attributes = settingsAnswer;
    return settingsOutcome;
  }
  DialogOutcome askLogin(SQLHWND, const std::string& connectionString, std::string& user,
                         std::string& password) override {
    calls.push_back("login " + connectionString);
    if (loginOutcome != DialogOutcome::confirmed) return loginOutcome;
    user = loginUser;
    password = loginPassword;
    return loginOutcome;
  }

  // The tests set these before connecting: the outcome and the answer of each dialog.
  DialogOutcome settingsOutcome = DialogOutcome::confirmed;
  std::string settingsAnswer;
  DialogOutcome loginOutcome = DialogOutcome::confirmed;
  std::string loginUser = "karvell";
  std::string loginPassword = "karvell";
  std::vector<std::string> calls;
};

class PromptTest : public BackendServerTest {
 protected:
  void SetUp() override {
    BackendServerTest::SetUp();
    // The scripted prompts are installed for each test. TearDown removes them before the base
    // class tears down, so no later test reaches this fixture's member.
    setConnectionPrompts(&prompts_);
  }
  void TearDown() override {
    setConnectionPrompts(nullptr);
    BackendServerTest::TearDown();
  }
  SQLRETURN connect(KarvellConnection& connection, const std::string& in, std::string& out,
                    SQLUSMALLINT mode, SQLHWND window = reinterpret_cast<SQLHWND>(1)) {
    return connection.driverConnect(window, in, out, mode);
  }

  ScriptedPrompts prompts_;
};

TEST_F(PromptTest, PromptWithoutDsnBuildsADriverString) {
  // The settings answer replaces the application's string, so SERVER=elsewhere does not reach the
  // result.
  prompts_.settingsAnswer = serverString("DATABASE=default;UID=karvell;PWD=karvell");
  KarvellConnection& connection = newConnection();
  std::string out;
  ASSERT_EQ(connect(connection, "SERVER=elsewhere;", out, SQL_DRIVER_PROMPT), SQL_SUCCESS)
      << diagnostic(connection).message;
  // The out string names the driver first and ends the dialog's answer with a semicolon.
  EXPECT_EQ(out, "DRIVER={Karvell ODBC};" + serverString("DATABASE=default;UID=karvell;PWD=karvell;"));
  ASSERT_EQ(prompts_.calls.size(), 1u);
  // The call carries the display name, an empty dsn, the application's string and mode 2
  // (SQL_DRIVER_PROMPT).
  EXPECT_EQ(prompts_.calls[0], "settings Karvell ODBC||SERVER=elsewhere;|2");
  EXPECT_EQ(textInfo(connection, SQL_DATABASE_NAME), "default");
}

TEST_F(PromptTest, CancelAnswersNoDataAndNothingConnects) {
  prompts_.settingsOutcome = DialogOutcome::cancelled;
  KarvellConnection& connection = newConnection();
  std::string out;
  const std::string in = serverString();
  // A cancelled settings dialog answers SQL_NO_DATA and hands back the in string unchanged.
  EXPECT_EQ(connect(connection, in, out, SQL_DRIVER_PROMPT), SQL_NO_DATA);
  EXPECT_EQ(out, in);
  EXPECT_FALSE(connection.isConnected());

  prompts_.settingsOutcome = DialogOutcome::confirmed;
  prompts_.settingsAnswer = serverString();
  prompts_.loginOutcome = DialogOutcome::cancelled;
  // A cancelled login dialog after a confirmed settings dialog also answers SQL_NO_DATA, and the
  // log count shows no TCP connection was made.
  EXPECT_EQ(connect(connection, in, out, SQL_DRIVER_PROMPT), SQL_NO_DATA);
  EXPECT_EQ(serverLogCount(": connected"), 0);
}

// A dialog that cannot be shown fails the connect; it is not the user's cancel.
TEST_F(PromptTest, ADialogThatCannotBeShownIsAFailure) {
  const std::string in = serverString();
  std::string out;
  prompts_.settingsOutcome = DialogOutcome::failed;
  KarvellConnection& connection = newConnection();
  // A failed dialog gives IM008, not SQL_NO_DATA.
  EXPECT_EQ(connect(connection, in, out, SQL_DRIVER_PROMPT), SQL_ERROR);
  EXPECT_EQ(diagnostic(connection).state, "IM008");

  prompts_.settingsOutcome = DialogOutcome::confirmed;
  prompts_.settingsAnswer = serverString();
  prompts_.loginOutcome = DialogOutcome::failed;
  EXPECT_EQ(connect(connection, in, out, SQL_DRIVER_PROMPT), SQL_ERROR);
  EXPECT_EQ(diagnostic(connection).state, "IM008");
  EXPECT_EQ(serverLogCount(": connected"), 0);
}

TEST_F(PromptTest, CompleteModesAskOnlyForWhatIsMissing) {
  for (const SQLUSMALLINT mode : {SQL_DRIVER_COMPLETE, SQL_DRIVER_COMPLETE_REQUIRED}) {
    SCOPED_TRACE(mode);
    prompts_.calls.clear();
    KarvellConnection& connection = newConnection();
    std::string out;
    // A database named: no settings dialog; no user: the login dialog, whose answer is
    // appended.
    const std::string in = serverString("DATABASE=default;");
    ASSERT_EQ(connect(connection, in, out, mode), SQL_SUCCESS) << diagnostic(connection).message;
    EXPECT_EQ(prompts_.calls, (std::vector<std::string>{"login " + in}));
    // The login answers are appended after the application's string, each with its semicolon.
    EXPECT_EQ(out, "DRIVER={Karvell ODBC};" + in + "UID=karvell;PWD=karvell;");
  }
  // NOPROMPT shows nothing, and a null or all-ones window gets no dialog at all: every mode then
  // acts as NOPROMPT, also when the login is missing.
  prompts_.calls.clear();
  KarvellConnection& plain = newConnection();
  std::string out;
  EXPECT_EQ(connect(plain, serverString("UID=karvell;PWD=karvell;"), out, SQL_DRIVER_NOPROMPT),
            SQL_SUCCESS);
  // A null window and an all-ones window both suppress dialogs. A string that holds the login
  // connects even under SQL_DRIVER_PROMPT.
  for (const SQLHWND window : {SQLHWND{nullptr}, reinterpret_cast<SQLHWND>(~std::uintptr_t{0})}) {
    KarvellConnection& nullWindow = newConnection();
    EXPECT_EQ(connect(nullWindow, serverString("UID=karvell;PWD=karvell;"), out,
                      SQL_DRIVER_PROMPT, window),
              SQL_SUCCESS);
    for (const SQLUSMALLINT mode :
         {SQL_DRIVER_PROMPT, SQL_DRIVER_COMPLETE, SQL_DRIVER_COMPLETE_REQUIRED}) {
      KarvellConnection& noLogin = newConnection();
      const std::string in = serverString("DATABASE=default;");
      // Without a login, every prompting mode fails as NOPROMPT would, and the out string equals
      // the in string.
      EXPECT_EQ(connect(noLogin, in, out, mode, window), SQL_ERROR) << mode;
      EXPECT_EQ(bareMessage(diagnostic(noLogin).message), "Missing username") << mode;
      EXPECT_EQ(out, in);
    }
  }
  // No dialog was called anywhere in this part.
  EXPECT_TRUE(prompts_.calls.empty());
}

// What a prompted connect answers connects again as it stands: it names the driver or the data
// source, and keeps the application's login where the dialog asked none.
TEST_F(PromptTest, ThePromptedStringConnectsAgainAsItStands) {
  struct Case {
    const char* what;
    std::string in;
    SQLUSMALLINT mode;
    std::string settingsAnswer;
    std::vector<std::string> calls;
    std::string out;
  };
  const std::string settings = serverString("DATABASE=default;");
  // The last case names the driver and a database under COMPLETE, so only the login dialog is
  // called and its settings answer stays empty.
  const Case cases[] = {
      {"wizard, the application's login", serverString("UID=karvell;PWD=karvell;"),
       SQL_DRIVER_PROMPT, settings,
       {"settings Karvell ODBC||" + serverString("UID=karvell;PWD=karvell;") + "|2"},
       "DRIVER={Karvell ODBC};" + settings + "UID=karvell;PWD=karvell;"},
      {"wizard with the driver named, the application's login",
       "DRIVER={Karvell ODBC};" + serverString("UID=karvell;PWD=karvell;"), SQL_DRIVER_COMPLETE,
       settings,
       {"settings Karvell ODBC||DRIVER={Karvell ODBC};" +
        serverString("UID=karvell;PWD=karvell;") + "|1"},
       "DRIVER={Karvell ODBC};" + settings + "UID=karvell;PWD=karvell;"},
      {"wizard, then the login dialog", serverString(), SQL_DRIVER_PROMPT, settings,
       {"settings Karvell ODBC||" + serverString() + "|2", "login " + settings},
       "DRIVER={Karvell ODBC};" + settings + "UID=karvell;PWD=karvell;"},
      {"the login dialog alone", "DRIVER={Karvell ODBC};" + settings, SQL_DRIVER_COMPLETE, "",
       {"login DRIVER={Karvell ODBC};" + settings},
       "DRIVER={Karvell ODBC};" + settings + "UID=karvell;PWD=karvell;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prompts_.calls.clear();
    prompts_.settingsAnswer = c.settingsAnswer;
    KarvellConnection& connection = newConnection();
    std::string out;
    ASSERT_EQ(connect(connection, c.in, out, c.mode), SQL_SUCCESS)
        << diagnostic(connection).message;
    EXPECT_EQ(prompts_.calls, c.calls);
    EXPECT_EQ(out, c.out);
    KarvellConnection& again = newConnection();
    std::string second;
    // The out string is fed back with NOPROMPT and no window. It must connect and come back
    // unchanged.
    EXPECT_EQ(again.driverConnect(nullptr, out, second, SQL_DRIVER_NOPROMPT), SQL_SUCCESS)
        << diagnostic(again).message;
    EXPECT_EQ(second, out);
  }
}

TEST_F(PromptTest, LoginAnswersAreBracedWhenTheyWouldAddKeys) {
  // A semicolon or closing brace in a value would end it or start a new key. Such values are
  // wrapped in braces with each } doubled, so p;w}d becomes {p;w}}d}.
  prompts_.loginUser = "odd;user";
  prompts_.loginPassword = "p;w}d";
  KarvellConnection& connection = newConnection();
  std::string out;
  const std::string in = serverString("DATABASE=default;");
  ASSERT_EQ(connect(connection, in, out, SQL_DRIVER_COMPLETE), SQL_SUCCESS)
      << diagnostic(connection).message;
  EXPECT_EQ(out, "DRIVER={Karvell ODBC};" + in + "UID={odd;user};PWD={p;w}}d};");
  // The user name reads back without its braces.
  EXPECT_EQ(textInfo(connection, SQL_USER_NAME), "odd;user");
  // The completed string connects again as it is.
  KarvellConnection& again = newConnection();
  std::string second;
  EXPECT_EQ(again.driverConnect(nullptr, out, second, SQL_DRIVER_NOPROMPT), SQL_SUCCESS)
      << diagnostic(again).message;
}

#ifndef _WIN32
TEST_F(ConnectTest, DataSourceSettings) {
  // backend_dsn names a server in the reserved .invalid domain and an unknown database, so the
  // connect below succeeds only because keywords replace both. plain_dsn is complete.
  ini().writeUserIni("[backend_dsn]\nDriver=Karvell ODBC\nServer=nowhere.invalid\nPort=" +
                     std::to_string(port()) + "\nDatabase=nope\nIncludeViews=yes\n"
                     "UnicodeTextTypes=Yes\n[plain_dsn]\nDriver=Karvell ODBC\nServer=127.0.0.1\n"
                     "Port=" + std::to_string(port()) + "\n");
  KarvellConnection& plain = newConnection();
  // SQLConnect passes the user and password apart from the data source.
  ASSERT_EQ(plain.connect("plain_dsn", SQL_NTS, "karvell", SQL_NTS, "karvell", SQL_NTS),
            SQL_SUCCESS)
      << diagnostic(plain).message;
  EXPECT_EQ(textInfo(plain, SQL_DATA_SOURCE_NAME), "plain_dsn");
  EXPECT_EQ(textInfo(plain, SQL_USER_NAME), "karvell");
  EXPECT_FALSE(plain.includeViews());

  // Keywords win over the data source, which fills only what they leave out.
  KarvellConnection& mixed = newConnection();
  std::string out;
  // SERVER and DATABASE come from the keywords, while Port, IncludeViews and UnicodeTextTypes come
  // from backend_dsn.
  ASSERT_EQ(mixed.driverConnect(nullptr,
                                "DSN=backend_dsn;SERVER=127.0.0.1;DATABASE=default;UID=karvell;"
                                "PWD=karvell;",
                                out, SQL_DRIVER_NOPROMPT),
            SQL_SUCCESS)
      << diagnostic(mixed).message;
  EXPECT_EQ(textInfo(mixed, SQL_SERVER_NAME), "127.0.0.1");
  EXPECT_EQ(textInfo(mixed, SQL_DATA_SOURCE_NAME), "backend_dsn");
  EXPECT_TRUE(mixed.includeViews());
  EXPECT_TRUE(mixed.effectiveUnicodeTextTypes());
}

TEST_F(PromptTest, SettingsDialogWinsOverTheDataSource) {
  ini().writeUserIni("[prompt_dsn]\nDriver=Karvell ODBC\nServer=127.0.0.1\nPort=" +
                     std::to_string(port()) + "\nDatabase=nope\n");
  // The dialog answers the database; the data source still gives server and port.
  static const char list[] = "DSN=prompt_dsn\0DATABASE=default\0UID=karvell\0PWD=karvell\0";
  // The list is NUL-separated pairs ending in a double NUL. sizeof counts the literal's own
  // terminator, so assign keeps both NULs. The out string shows the list turned into
  // semicolon-separated keys.
  prompts_.settingsAnswer.assign(list, sizeof list);
  KarvellConnection& connection = newConnection();
  std::string out;
  ASSERT_EQ(connect(connection, "DSN=prompt_dsn;", out, SQL_DRIVER_PROMPT), SQL_SUCCESS)
      << diagnostic(connection).message;
  EXPECT_EQ(out, "DSN=prompt_dsn;DATABASE=default;UID=karvell;PWD=karvell;");
  EXPECT_EQ(textInfo(connection, SQL_DATABASE_NAME), "default");

  // A wizard that answers the settings alone: the data source and the application's login stay.
  prompts_.settingsAnswer = "DATABASE=default;";
  KarvellConnection& named = newConnection();
  ASSERT_EQ(connect(named, "DSN=prompt_dsn;UID=karvell;PWD=karvell;", out, SQL_DRIVER_PROMPT),
            SQL_SUCCESS)
      << diagnostic(named).message;
  // The out string has the DSN first, then the dialog's database, then the application's login.
  EXPECT_EQ(out, "DSN=prompt_dsn;DATABASE=default;UID=karvell;PWD=karvell;");
  KarvellConnection& again = newConnection();
  std::string second;
  EXPECT_EQ(again.driverConnect(nullptr, out, second, SQL_DRIVER_NOPROMPT), SQL_SUCCESS)
      << diagnostic(again).message;
}
#endif

TEST(ConnectionInfoTest, AnswersAtTheirWidthsAndTheFunctionList) {
#ifndef _WIN32
  // Outside Windows, the test gets its own temporary ini.
  testsupport::TempOdbcIni ini;
#endif
  std::unique_ptr<Environment> environment(createEnvironment());
  ASSERT_NE(environment, nullptr);
  EXPECT_EQ(environment->displayName(), "Karvell ODBC");
  EXPECT_EQ(environment->makerName(), "Ferrow");
  EXPECT_EQ(environment->moduleName(), driverFileName());
  std::unique_ptr<Environment> second(createEnvironment());
  // Two environments share one identifier but keep separate preference objects.
  EXPECT_EQ(second->identifier(), environment->identifier());
  EXPECT_NE(&second->preferences(), &environment->preferences());

  // createConnection must give a KarvellConnection, which is never connected here.
  std::unique_ptr<Connection> connection(createConnection(environment.get()));
  ASSERT_NE(dynamic_cast<KarvellConnection*>(connection.get()), nullptr);
  EXPECT_EQ(textInfo(*connection, SQL_DBMS_NAME), "Karvell");
  // With no server answer yet, the version reads 0.0.0.
  EXPECT_EQ(textInfo(*connection, SQL_DBMS_VER), "0.0.0");
  EXPECT_EQ(textInfo(*connection, SQL_CATALOG_TERM), "database");
  EXPECT_EQ(textInfo(*connection, SQL_PROCEDURES), "N");
  EXPECT_EQ(textInfo(*connection, SQL_SCHEMA_TERM), "");
  // Only the first two keywords are checked.
  EXPECT_EQ(textInfo(*connection, SQL_KEYWORDS).substr(0, 14), "CREATE,SELECT,");

  // width is the size in bytes, 2 or 4, at which the info type is written.
  struct Number {
    SQLUSMALLINT type;
    SQLUINTEGER value;
    int width;
  };
  const Number numbers[] = {
      {SQL_MAX_COLUMN_NAME_LEN, 255, 2},       {SQL_MAX_COLUMNS_IN_SELECT, 2000, 2},
      {SQL_CURSOR_COMMIT_BEHAVIOR, 2, 2},      {SQL_GROUP_BY, 1, 2},
      {SQL_IDENTIFIER_CASE, 3, 2},             {SQL_MAX_TABLES_IN_SELECT, 64, 2},
      {SQL_ODBC_SQL_CONFORMANCE, 0, 2},        {SQL_CREATE_TABLE, 0x701, 4},
      {SQL_CONVERT_VARCHAR, 0x3F3FF, 4},       {SQL_DEFAULT_TXN_ISOLATION, 8, 4},
      {SQL_TXN_ISOLATION_OPTION, 10, 4},        {SQL_STATIC_CURSOR_ATTRIBUTES1, 0x1120F, 4},
      {SQL_MAX_STATEMENT_LEN, 1000000, 4},     {SQL_SQL92_PREDICATES, 0x1E07, 4},
      {SQL_GETDATA_EXTENSIONS, 0xB, 4},        {SQL_DATETIME_LITERALS, 0, 4},
      {SQL_POS_OPERATIONS, 0x13, 4},           {SQL_POSITIONED_STATEMENTS, 0, 4},
      {SQL_CONVERT_BINARY, 0, 4},              {SQL_TXN_CAPABLE, 2, 2},
  };
  for (const Number& n : numbers) {
    unsigned char buffer[8];
    // Filling with 0xAB exposes a write wider than the expected width, because the byte just past
    // that width must still hold 0xAB.
    std::memset(buffer, 0xAB, sizeof buffer);
    // 8 bytes is enough for either width, and the length pointer is null.
    ASSERT_EQ(connection->getInfo(n.type, buffer, sizeof buffer, nullptr), SQL_SUCCESS) << n.type;
    if (n.width == 2) {
      SQLUSMALLINT value = 0;
      std::memcpy(&value, buffer, 2);
      EXPECT_EQ(value, n.value) << n.type;
      EXPECT_EQ(buffer[2], 0xAB) << n.type << " written wider than 16 bits";
    } else {
      SQLUINTEGER value = 0;
      std::memcpy(&value, buffer, 4);
      EXPECT_EQ(value, n.value) << n.type;
      EXPECT_EQ(buffer[4], 0xAB) << n.type;
    }
  }

  // 9 is neither SQL_TRUE nor SQL_FALSE, so an answer that is never written shows.
  SQLUSMALLINT supported = 9;
  // The server keeps no procedures and its catalog tells no foreign keys.
  for (const SQLUSMALLINT off :
       {SQL_API_SQLBROWSECONNECT, SQL_API_SQLSETSCROLLOPTIONS, SQL_API_SQLFOREIGNKEYS,
        SQL_API_SQLPROCEDURECOLUMNS, SQL_API_SQLPROCEDURES}) {
    ASSERT_EQ(connection->getFunctions(off, &supported), SQL_SUCCESS);
    EXPECT_EQ(supported, SQL_FALSE) << off;
  }
  for (const SQLUSMALLINT on : {SQL_API_SQLTABLES, SQL_API_SQLDRIVERCONNECT,
                                SQL_API_SQLFETCHSCROLL, SQL_API_SQLCOLATTRIBUTE}) {
    ASSERT_EQ(connection->getFunctions(on, &supported), SQL_SUCCESS);
    EXPECT_EQ(supported, SQL_TRUE) << on;
  }
  SQLUSMALLINT bitmap[SQL_API_ODBC3_ALL_FUNCTIONS_SIZE] = {};
  ASSERT_EQ(connection->getFunctions(SQL_API_ODBC3_ALL_FUNCTIONS, bitmap), SQL_SUCCESS);
  int bits = 0;
  // This counts the set bits over every 16-bit word of the bitmap.
  for (const SQLUSMALLINT word : bitmap)
    for (int bit = 0; bit < 16; ++bit) bits += (word >> bit) & 1;
  EXPECT_EQ(bits, 67) << "68 entries, SQLColAttribute and SQLColAttributes sharing one id";
  // A three-part name loses its first part, while text inside backquotes is left as written.
  EXPECT_EQ(connection->toNativeSql("SELECT * FROM db.main.t"), "SELECT * FROM main.t");
  EXPECT_EQ(connection->toNativeSql("SELECT 1 AS `a.b.c.d` FROM `db.main.t`"),
            "SELECT 1 AS `a.b.c.d` FROM `db.main.t`");
}

}  // namespace
}  // namespace backendtest
