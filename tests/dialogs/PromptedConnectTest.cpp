// SQLDriverConnect and SQLDriverConnectW of karvod64.dll itself, their dialogs answered on Wine's
// virtual desktop by a second thread as a user would: the string a prompt completes connects
// again as it stands, a prompt for a data source keeps that source's settings, and a connect
// given no window shows no dialog.
#include <windows.h>
#include <odbcinst.h>
#include <sqlext.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "setup/resource.h"
#include "tests/dialogs/DialogWalk.h"
#include "tests/support/DevServer.h"

namespace {

using namespace dialogwalk;

// These tests compare English texts only and never change the thread locale.
const Language& english = languages[0];

class PromptedConnect : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_DEVSERVER();
    driver_ = LoadLibraryW(L"karvod64.dll");
    ASSERT_NE(driver_, nullptr);
    // Each entry point is taken from karvod64.dll itself, so every call goes straight to the
    // driver and not through a driver manager.
    allocHandle_ = entry<decltype(&SQLAllocHandle)>("SQLAllocHandle");
    driverConnect_ = entry<decltype(&SQLDriverConnect)>("SQLDriverConnect");
    driverConnectW_ = entry<decltype(&SQLDriverConnectW)>("SQLDriverConnectW");
    getDiagRecW_ = entry<decltype(&SQLGetDiagRecW)>("SQLGetDiagRecW");
    disconnect_ = entry<decltype(&SQLDisconnect)>("SQLDisconnect");
    freeHandle_ = entry<decltype(&SQLFreeHandle)>("SQLFreeHandle");
    ASSERT_TRUE(allocHandle_ && driverConnect_ && driverConnectW_ && getDiagRecW_ &&
                disconnect_ && freeHandle_);
    ASSERT_EQ(allocHandle_(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_), SQL_SUCCESS);
    // A plain STATIC window serves as the parent the driver may open its dialogs over; TearDown
    // destroys it.
    owner = CreateWindowW(L"STATIC", L"Application", WS_OVERLAPPEDWINDOW, 20, 20, 600, 400,
                          nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ShowWindow(owner, SW_SHOW);
  }

  void TearDown() override {
    if (owner) DestroyWindow(owner);
    if (env_ != SQL_NULL_HENV) freeHandle_(SQL_HANDLE_ENV, env_);
  }

  // One connect on a new handle, through the wide or the narrow entry (the strings are ASCII);
  // answers its return code, the completed string, and the first diagnostic in `failure`.
  SQLRETURN connect(const std::wstring& in, HWND window, SQLUSMALLINT completion,
                    std::wstring& out, bool wide = true, std::string* failure = nullptr) {
    SQLHDBC dbc = SQL_NULL_HDBC;
    // Every call gets a new connection handle, which is disconnected and freed whatever the
    // result, so attempts do not affect one another.
    allocHandle_(SQL_HANDLE_DBC, env_, &dbc);
    const SQLRETURN rc =
        wide ? connectWith<SQLWCHAR>(driverConnectW_, dbc, in, window, completion, out)
             : connectWith<SQLCHAR>(driverConnect_, dbc, in, window, completion, out);
    if (failure != nullptr) {
      SQLWCHAR state[6] = {};
      SQLWCHAR message[512] = {};
      failure->clear();
      // Only the first diagnostic of a failed connect is kept: the five SQLSTATE characters, a
      // space, then the message, as in "08S01 ...".
      if (!SQL_SUCCEEDED(rc) && SQL_SUCCEEDED(getDiagRecW_(SQL_HANDLE_DBC, dbc, 1, state, nullptr,
                                                           message, 512, nullptr))) {
        *failure = narrow(std::wstring(state, state + 5) + L" " +
                          reinterpret_cast<wchar_t*>(message));
      }
    }
    disconnect_(dbc);
    freeHandle_(SQL_HANDLE_DBC, dbc);
    return rc;
  }

  HWND owner = nullptr;

 private:
  template <typename Char, typename DriverConnect>
  static SQLRETURN connectWith(DriverConnect driverConnect, SQLHDBC dbc, const std::wstring& in,
                               HWND window, SQLUSMALLINT completion, std::wstring& out) {
    // Each wide character is converted to Char, and for SQLCHAR only its low byte survives; this
    // is why the strings must be ASCII.
    std::vector<Char> text(in.begin(), in.end());
    text.push_back(0);
    Char completed[1024] = {};
    SQLSMALLINT length = 0;
    const SQLRETURN rc = driverConnect(dbc, window, text.data(), SQL_NTS, completed, 1024,
                                       &length, completion);
    // length is used only on success, so a failed connect leaves out empty.
    out.assign(completed, completed + (SQL_SUCCEEDED(rc) ? length : 0));
    return rc;
  }

  template <typename Function>
  Function entry(const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(driver_, name)));
  }

  HMODULE driver_ = nullptr;
  SQLHENV env_ = SQL_NULL_HENV;
  decltype(&SQLAllocHandle) allocHandle_ = nullptr;
  decltype(&SQLDriverConnect) driverConnect_ = nullptr;
  decltype(&SQLDriverConnectW) driverConnectW_ = nullptr;
  decltype(&SQLGetDiagRecW) getDiagRecW_ = nullptr;
  decltype(&SQLDisconnect) disconnect_ = nullptr;
  decltype(&SQLFreeHandle) freeHandle_ = nullptr;
};

// Answers the login dialog with the development server's credentials; `dsn` is the data source
// it should name.
void logIn(const std::wstring& dsn, const Check& check) {
  // An empty dsn expects an empty data-source field, as for a connect string that names none.
  HWND login = findDialog(said(english, IDS_LOGIN_TITLE).c_str());
  check(login != nullptr, "the login dialog asks for the user");
  if (login == nullptr) return;
  check(textOf(login, IDC_LOGIN_DSN) == dsn,
        "the login names the data source: " + narrow(textOf(login, IDC_LOGIN_DSN)));
  typeText(login, IDC_LOGIN_UID, L"karvell");
  typeText(login, IDC_LOGIN_PWD, L"karvell");
  click(login, IDOK);
  check(waitFor([&] { return !IsWindow(login); }), "the login closes");
}

// The SQL texts the server has run so far.
std::string sqlLog(const testsupport::DevServer& server) {
  std::ifstream file(server.dataFile("sql.log"));
  // The whole file is read; a file that does not exist yields an empty string.
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t found = 0;
  // The search restarts one character past each match, so overlapping matches count: "aa" occurs
  // twice in "aaa".
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++found;
  }
  return found;
}

TEST_F(PromptedConnect, TheLoginsStringConnectsAgainAndANullWindowShowsNothing) {
  testsupport::DevServer server;
  ASSERT_TRUE(server.running());
  const std::wstring in =
      L"SERVER=127.0.0.1;PORT=" + std::to_wstring(server.port()) + L";DATABASE=default;";

  Findings findings;
  const Check check = [&findings](bool ok, const std::string& what) {
    if (!ok) findings.add(what);
  };
  const DWORD self = GetCurrentThreadId();
  // The string lacks UID and PWD, so with a window and SQL_DRIVER_COMPLETE the driver asks for
  // them. The walker answers while connect blocks this thread.
  std::thread walker([&] {
    logIn(L"", check);
    closeDialogs(self);
  });
  std::wstring out;
  const SQLRETURN rc = connect(in, owner, SQL_DRIVER_COMPLETE, out);
  walker.join();
  for (const std::string& finding : findings.take()) ADD_FAILURE() << finding;
  EXPECT_EQ(rc, SQL_SUCCESS);
  // The completed string puts DRIVER first, keeps the input as given, and appends the credentials
  // that were typed.
  EXPECT_EQ(out, L"DRIVER={Karvell ODBC};" + in + L"UID=karvell;PWD=karvell;");
  std::wstring again;
  // The completed string alone must connect, with no window and no prompt.
  EXPECT_EQ(connect(out, nullptr, SQL_DRIVER_NOPROMPT, again), SQL_SUCCESS);

  // No window: the login is missing and no dialog comes to ask for it.
  std::atomic<bool> connecting{true};
  std::atomic<bool> shown{false};
  // Polls for the login while the connects below run without a window. If one ever shows, it is
  // recorded and cancelled so that the connect cannot hang.
  std::thread watcher([&] {
    while (connecting) {
      if (FindWindowW(L"#32770", said(english, IDS_LOGIN_TITLE).c_str()) != nullptr) {
        shown = true;
        closeDialogs(self);
      }
      Sleep(50);
    }
  });
  for (const SQLUSMALLINT mode :
       {SQL_DRIVER_PROMPT, SQL_DRIVER_COMPLETE, SQL_DRIVER_COMPLETE_REQUIRED}) {
    // Each prompting mode, given a null window and no credentials, must fail rather than show a
    // dialog.
    EXPECT_EQ(connect(in, nullptr, mode, again), SQL_ERROR) << mode;
  }
  connecting = false;
  watcher.join();
  EXPECT_FALSE(shown);
}

// The wizard opened for a data source shows its settings, and what the user leaves alone stays
// the source's: in the string the prompt completes and in the connect itself. The source's server
// listens on 127.0.0.2 alone, so a connect that went to "localhost" instead would fail.
TEST_F(PromptedConnect, TheWizardKeepsTheDataSourcesSettings) {
  testsupport::DevServer server({"--listen", "127.0.0.2", "--sql-log", "sql.log"});
  ASSERT_TRUE(server.running());
  // An empty shop.db is created in the server's data folder before any connect asks for database
  // shop.
  std::ofstream(server.dataFile("shop.db")).close();
  const std::wstring port = std::to_wstring(server.port());
  struct Source {
    const wchar_t* name;
    const wchar_t* database;  // null: the source names none
  };
  const Source sources[] = {{L"KarvodPromptShop", L"shop"}, {L"KarvodPromptBare", nullptr}};
  // The sources are written as user data sources and removed again at the end.
  SQLSetConfigMode(ODBC_USER_DSN);
  for (const Source& source : sources) {
    ASSERT_TRUE(SQLWriteDSNToIniW(source.name, L"Karvell ODBC"));
    SQLWritePrivateProfileStringW(source.name, L"Server", L"127.0.0.2", L"ODBC.INI");
    SQLWritePrivateProfileStringW(source.name, L"Port", port.c_str(), L"ODBC.INI");
    if (source.database) {
      SQLWritePrivateProfileStringW(source.name, L"Database", source.database, L"ODBC.INI");
    }
  }

  struct Case {
    const char* what;
    bool wide;
    SQLUSMALLINT completion;
    // A reference into sources, which outlives cases.
    const Source& source;
    const wchar_t* login;          // in the application's string; empty: the login dialog asks
    const wchar_t* typedPort;      // typed on the connection page; null: left as shown
    const wchar_t* typedDatabase;  // typed on the database page; null: left as shown
  };
  const std::wstring credentials = L"UID=karvell;PWD=karvell;";
  const Case cases[] = {
      {"SQLDriverConnectW, SQL_DRIVER_PROMPT", true, SQL_DRIVER_PROMPT, sources[0],
       credentials.c_str(), nullptr, nullptr},
      {"SQLDriverConnect, SQL_DRIVER_PROMPT", false, SQL_DRIVER_PROMPT, sources[0],
       credentials.c_str(), nullptr, nullptr},
      {"SQLDriverConnect, SQL_DRIVER_PROMPT, then the login", false, SQL_DRIVER_PROMPT,
       sources[0], L"", nullptr, nullptr},
      {"SQLDriverConnectW, SQL_DRIVER_COMPLETE without a database, then the login", true,
       SQL_DRIVER_COMPLETE, sources[1], L"", nullptr, L"shop"},
      {"SQLDriverConnect, SQL_DRIVER_COMPLETE_REQUIRED without a database", false,
       SQL_DRIVER_COMPLETE_REQUIRED, sources[1], credentials.c_str(), nullptr, L"shop"},
      // Nothing listens on 127.0.0.2's port 4430: the user's choice, not the source's, counts.
      {"SQLDriverConnectW, SQL_DRIVER_PROMPT, the default port typed", true, SQL_DRIVER_PROMPT,
       sources[0], credentials.c_str(), L"4430", nullptr},
  };
  const DWORD self = GetCurrentThreadId();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Findings findings;
    const Check check = [&findings](bool ok, const std::string& what) {
      if (!ok) findings.add(what);
    };
    // The walker pages through the wizard, checking that each page shows the source's values and
    // typing only the case's changes. After Done it answers the login when the string carried no
    // credentials.
    std::thread walker([&] {
      HWND wizard = findDialog(said(english, IDS_WIZARD_TITLE).c_str());
      check(wizard != nullptr, "the wizard opens");
      if (wizard != nullptr) {
        click(wizard, IDC_WIZARD_NEXT);
        check(waitFor([&] { return enabled(wizard, IDC_CONN_HOST); }),
              "Next shows the connection page");
        check(textOf(wizard, IDC_CONN_HOST) == L"127.0.0.2",
              "the host is the source's: " + narrow(textOf(wizard, IDC_CONN_HOST)));
        check(textOf(wizard, IDC_CONN_PORT) == port,
              "the port is the source's: " + narrow(textOf(wizard, IDC_CONN_PORT)));
        if (c.typedPort) typeText(wizard, IDC_CONN_PORT, c.typedPort);
        click(wizard, IDC_WIZARD_NEXT);
        check(waitFor([&] { return enabled(wizard, IDC_DB_NAME); }),
              "Next shows the database page");
        // A source that names no database must show an empty field.
        const std::wstring database = c.source.database ? c.source.database : L"";
        check(textOf(wizard, IDC_DB_NAME) == database,
              "the database is the source's: " + narrow(textOf(wizard, IDC_DB_NAME)));
        if (c.typedDatabase) {
          typeText(wizard, IDC_DB_NAME, c.typedDatabase);
          PostMessageW(wizard, WM_COMMAND, MAKEWPARAM(IDC_DB_NAME, CBN_EDITUPDATE),
                       reinterpret_cast<LPARAM>(GetDlgItem(wizard, IDC_DB_NAME)));
        }
        click(wizard, IDC_WIZARD_NEXT);
        check(waitFor([&] { return enabled(wizard, IDC_SUMMARY); }), "Next shows the summary");
        click(wizard, IDC_WIZARD_NEXT);
        check(waitFor([&] { return !IsWindow(wizard); }), "Done closes the wizard");
        // The login appears only after the wizard has closed. It must name the source the string
        // gave.
        if (*c.login == L'\0') logIn(c.source.name, check);
      }
      closeDialogs(self);
    });
    // For example, "DSN=KarvodPromptShop;UID=karvell;PWD=karvell;", or "DSN=KarvodPromptBare;"
    // when the login is to ask.
    const std::wstring in = L"DSN=" + std::wstring(c.source.name) + L";" + c.login;
    // Counting before the connect lets the check below require exactly one new USE of shop from
    // this connect.
    const std::size_t usesBefore = count(sqlLog(server), "USE DATABASE 'shop'");
    std::wstring out;
    std::string failure;
    const SQLRETURN rc = connect(in, owner, c.completion, out, c.wide, &failure);
    walker.join();
    for (const std::string& finding : findings.take()) ADD_FAILURE() << finding;
    if (c.typedPort) {
      EXPECT_EQ(rc, SQL_ERROR);
      EXPECT_EQ(failure.substr(0, 5), "08S01") << failure;
      continue;
    }
    EXPECT_EQ(rc, SQL_SUCCESS) << failure;
    const std::string completed = narrow(out);
    EXPECT_EQ(completed.rfind("DSN=" + narrow(c.source.name) + ";", 0), 0u) << completed;
    // Each setting must stand between semicolons. For the bare source, Database=shop can come only
    // from what was typed.
    for (const std::string& kept :
         {std::string(";Server=127.0.0.2;"), ";Port=" + narrow(port) + ";",
          std::string(";Database=shop;"), std::string(";UID=karvell;PWD=karvell;")}) {
      EXPECT_NE(completed.find(kept), std::string::npos) << kept << " in " << completed;
    }
    EXPECT_EQ(count(sqlLog(server), "USE DATABASE 'shop'"), usesBefore + 1)
        << "the connect opened the source's database";
    std::wstring again;
    // The completed string must connect again without a prompt, through the same narrow or wide
    // entry.
    EXPECT_EQ(connect(out, nullptr, SQL_DRIVER_NOPROMPT, again, c.wide, &failure), SQL_SUCCESS)
        << failure;
  }
  // Removes both user data sources, so the next run can write them afresh.
  for (const Source& source : sources) SQLRemoveDSNFromIniW(source.name);
}

}  // namespace
