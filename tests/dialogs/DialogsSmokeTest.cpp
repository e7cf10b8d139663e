// The setup dialogs as a user meets them: karvod64.dll's ConfigDSNW runs the wizard over a window
// of this program while a second thread walks its pages, the About box, the encoding sheet, and
// the connection test against the development server with the login dialog, checks what they show
// (texts whole, nothing covered) and saves a picture of each in the five languages
// (build/windows/screenshots/). Runs in Wine's virtual desktop (scripts/wine-desktop-run).
#include <windows.h>
#include <odbcinst.h>
#include <sqlext.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "setup/resource.h"
#include "tests/dialogs/DialogWalk.h"
#include "tests/support/DevServer.h"

namespace {

using namespace dialogwalk;

using ConfigDsnW = BOOL(WINAPI*)(HWND, WORD, LPCWSTR, LPCWSTR);

// A PNG of the window as it is on the screen, written with zlib.
void savePng(const std::string& path, int width, int height, const std::vector<BYTE>& bgra) {
  // Builds PNG scanlines. Each row starts with filter byte 0 (none), followed by the BGRA pixels
  // rewritten as RGB with alpha dropped. A 100 x 50 window gives 50 * (100 * 3 + 1) = 15050 bytes.
  std::vector<BYTE> raw;
  raw.reserve(static_cast<std::size_t>(height) * (width * 3 + 1));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    for (int x = 0; x < width; ++x) {
      const BYTE* pixel = &bgra[(static_cast<std::size_t>(y) * width + x) * 4];
      raw.push_back(pixel[2]);
      raw.push_back(pixel[1]);
      raw.push_back(pixel[0]);
    }
  }
  // compressBound is the most compress2 can produce. compress2 writes the real length back into
  // packedSize, and the vector is then shrunk to that length. Level 9 is zlib's strongest
  // compression.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<BYTE> packed(packedSize);
  compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9);
  packed.resize(packedSize);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return;
  // PNG stores lengths and CRCs most significant byte first.
  auto be32 = [](std::vector<BYTE>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<BYTE>(value >> shift));
  };
  // A chunk is its content length, then its type and content, then a CRC-32 of the type and
  // content only. That is why body is built apart from the length.
  auto chunk = [&](const char* type, const std::vector<BYTE>& content) {
    std::vector<BYTE> out;
    be32(out, static_cast<uint32_t>(content.size()));
    std::vector<BYTE> body;
    for (int i = 0; i < 4; ++i) body.push_back(static_cast<BYTE>(type[i]));
    for (BYTE byte : content) body.push_back(byte);
    for (BYTE byte : body) out.push_back(byte);
    be32(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
    std::fwrite(out.data(), 1, out.size(), file);
  };
  static const BYTE signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::fwrite(signature, 1, sizeof signature, file);
  std::vector<BYTE> header;
  be32(header, static_cast<uint32_t>(width));
  be32(header, static_cast<uint32_t>(height));
  // Bit depth 8, colour type 2 (RGB truecolour), and compression, filter and interlace methods 0.
  // These match the three-byte pixels and filter-0 rows built above.
  for (BYTE byte : {8, 2, 0, 0, 0}) header.push_back(byte);
  chunk("IHDR", header);
  chunk("IDAT", packed);
  chunk("IEND", std::vector<BYTE>());
  std::fclose(file);
}

void screenshot(HWND window, const std::string& name) {
  // The picture is copied from the screen, not from the window. The window is therefore brought
  // forward and repainted with its children, and given time to settle, before the copy; anything
  // covering it would still appear.
  SetForegroundWindow(window);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Sleep(400);
  RECT rect{};
  GetWindowRect(window, &rect);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  // A minimised or zero-sized window yields an empty rectangle, and no file is written for it.
  if (width <= 0 || height <= 0) return;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height makes the DIB top-down, so its first row is the top of the window, which is
  // the order savePng writes.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  // GdiFlush makes sure BitBlt has finished writing into bits before they are copied out.
  GdiFlush();
  std::vector<BYTE> pixels(static_cast<const BYTE*>(bits),
                           static_cast<const BYTE*>(bits) + static_cast<std::size_t>(width) * height * 4);
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  // The path is relative to the working directory. If the folder already exists the call fails,
  // and the result is not looked at.
  CreateDirectoryW(L"..\\screenshots", nullptr);
  savePng("..\\screenshots\\" + name + ".png", width, height, pixels);
}

// What a user would see cut or covered among the controls in view: a label or button whose text,
// in the control's font, needs more room than the control has (statics that shorten their text
// with an ellipsis do so on purpose), and controls lying over one another.
std::vector<std::string> faultsInView(HWND dialog) {
  RECT view{};
  GetClientRect(dialog, &view);
  // The client area is mapped to screen coordinates so it can be compared with the children's
  // window rectangles. Children wholly outside it, or hidden, are not judged.
  MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT*>(&view), 2);
  std::vector<std::pair<HWND, RECT>> shown;
  std::vector<std::string> faults;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT place{};
    GetWindowRect(child, &place);
    RECT common{};
    if (!IsWindowVisible(child) || !IntersectRect(&common, &place, &view)) continue;
    const std::string name = std::to_string(GetDlgCtrlID(child));
    // Each visible child is compared with every child kept before it, so an overlap is reported
    // once and names the later control. Rectangles that only share an edge do not intersect,
    // because right and bottom are exclusive.
    for (const auto& other : shown) {
      if (IntersectRect(&common, &place, &other.second)) {
        faults.push_back(name + " lies over " + std::to_string(GetDlgCtrlID(other.first)));
      }
    }
    shown.emplace_back(child, place);

    wchar_t kind[16] = {};
    GetClassNameW(child, kind, 16);
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    const bool isStatic = lstrcmpiW(kind, L"Static") == 0;
    const bool isButton = lstrcmpiW(kind, L"Button") == 0;
    // Only buttons of every style and text statics are measured, the latter with left, centre or
    // right alignment and no ellipsis. Edits, combo boxes, and icon or frame statics are skipped.
    if (!(isStatic && (style & SS_TYPEMASK) <= SS_RIGHT && !(style & SS_ELLIPSISMASK)) &&
        !isButton) {
      continue;
    }
    const std::wstring text = textOf(child, 0);
    if (text.empty()) continue;
    RECT room{};
    GetClientRect(child, &room);
    HDC dc = GetDC(child);
    // DT_CALCRECT makes DrawTextW measure without drawing. With DT_WORDBREAK it wraps within the
    // starting width and grows the bottom. A static without SS_NOPREFIX treats & as an underline
    // marker, so it is measured the same way.
    UINT format = DT_CALCRECT | DT_WORDBREAK | (isStatic && (style & SS_NOPREFIX) ? DT_NOPREFIX : 0);
    if (isButton) {
      const LONG button = style & BS_TYPEMASK;
      const bool checkBox = button == BS_AUTOCHECKBOX || button == BS_CHECKBOX ||
                            button == BS_AUTORADIOBUTTON || button == BS_RADIOBUTTON;
      // The box and its gap (13 and 4 pixels at 96 dpi), or the push button's frame.
      room.right -= checkBox ? MulDiv(17, GetDeviceCaps(dc, LOGPIXELSX), 96) : 4;
      // A single-line button cannot wrap, so its text is measured on one line and only the width
      // decides.
      if (!(style & BS_MULTILINE)) format = DT_CALCRECT | DT_SINGLELINE;
    }
    const HGDIOBJ before =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(child, WM_GETFONT, 0, 0)));
    // need starts as wide as the room. Wrapped text therefore overflows in height, while a single
    // word wider than the room, or single-line text, overflows in width. For example, a room of
    // 100 x 16 whose text wraps to two 16-pixel lines needs 100 x 32, which is a cut.
    RECT need{0, 0, room.right, 0};
    DrawTextW(dc, text.c_str(), -1, &need, format);
    SelectObject(dc, before);
    ReleaseDC(child, dc);
    if (need.right > room.right || need.bottom > room.bottom) {
      faults.push_back(name + " cuts \"" + narrow(text) + "\": " + std::to_string(need.right) +
                       " x " + std::to_string(need.bottom) + " in " + std::to_string(room.right) +
                       " x " + std::to_string(room.bottom));
    }
  }
  return faults;
}

// Saves the picture and checks that everything in view can be read whole.
void look(HWND window, const std::string& name, const Check& check) {
  screenshot(window, name);
  // Each fault becomes a failed check, prefixed with the picture's name so it can be matched to
  // the file.
  for (const std::string& fault : faultsInView(window)) check(false, name + ": " + fault);
}

bool endsWith(const std::wstring& text, const std::wstring& end) {
  // The size is checked first so the start position of compare cannot wrap below zero.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Presses Test on the summary page. The wizard names no user, so the driver asks with the login
// dialog, which the walk answers with the development server's credentials and OK, or with
// Cancel. Answers the test sheet's report.
std::wstring runConnectionTest(HWND wizard, const Language& language, bool confirm,
                               const std::string& prefix, const Check& check) {
  // Control 1115 is the button that walkWizard has already checked reads Test on the summary page.
  click(wizard, 1115);
  HWND login = findDialog(said(language, IDS_LOGIN_TITLE).c_str());
  check(login != nullptr, "Test asks for the user with the login dialog");
  if (!login) return std::wstring();
  // FindWindowW returns null while the sheet does not exist, and IsWindowVisible(nullptr) is
  // false, so this passes only with the login up and no sheet shown.
  check(IsWindowVisible(login) && !IsWindowVisible(FindWindowW(L"#32770", said(language, IDS_TEST_TITLE).c_str())),
        "the login is shown before the test sheet");
  check(textOf(login, 410).empty(), "the login names no data source: the test lists none");
  check(textOf(login, 308) == said(language, IDS_DSN_LABEL), "label 308 reads " + narrow(textOf(login, 308)));
  check(textOf(login, 319) == said(language, IDS_UID_LABEL), "label 319 reads " + narrow(textOf(login, 319)));
  check(textOf(login, 321) == said(language, IDS_PWD_LABEL),
        "label 321 reads " + narrow(textOf(login, 321)));
  check(textOf(login, IDOK) == said(language, IDS_OK) && textOf(login, IDCANCEL) == said(language, IDS_CANCEL),
        "the login's buttons read OK and " + narrow(said(language, IDS_CANCEL)));
  check(textOf(login, 1103).empty() && textOf(login, 407).empty(), "user and password start empty");
  // Only the confirming run types credentials and takes a picture. The cancelling run presses
  // Cancel on the empty fields.
  if (confirm) {
    typeText(login, 1103, L"karvell");
    typeText(login, 407, L"karvell");
    look(login, prefix + "login", check);
  }
  click(login, confirm ? IDOK : IDCANCEL);
  // Each dialog must be gone before the next step, so that the next findDialog sees only the
  // window this step opened.
  check(waitFor([&] { return !IsWindow(login); }), "the login closes");

  HWND sheet = findDialog(said(language, IDS_TEST_TITLE).c_str());
  check(sheet != nullptr, "the test sheet opens");
  if (!sheet) return std::wstring();
  check(textOf(sheet, 340) == said(language, IDS_TEST_LABEL), "label 340 reads " + narrow(textOf(sheet, 340)));
  check(textOf(sheet, IDOK) == said(language, IDS_OK), "the sheet's button reads OK");
  // The report is read before OK closes the sheet; once the sheet is destroyed, its controls
  // cannot be read.
  const std::wstring report = textOf(sheet, 1109);
  look(sheet, prefix + (confirm ? "test-succeeded" : "test-cancelled"), check);
  click(sheet, IDOK);
  check(waitFor([&] { return !IsWindow(sheet); }), "the test sheet closes");
  return report;
}

// port: the development server's, or 0 when the build has none (the test is not pressed).
void walkWizard(const Language& language, int port, Findings& findings) {
  // Each failure is prefixed with the language code, so the report on the test thread tells the
  // five runs apart.
  const Check check = [&](bool ok, const std::string& what) {
    if (!ok) findings.add(std::string(language.name) + ": " + what);
  };
  const std::string prefix = std::string(language.name) + "-";
  // ConfigDSNW shows the wizard on the test's thread. This thread only finds it, by the title in
  // the language that SetThreadLocale chose.
  HWND wizard = findDialog(said(language, IDS_WIZARD_TITLE).c_str());
  check(wizard != nullptr, "the wizard opens with its localized title");
  if (!wizard) return;
  check(textOf(wizard, 1104) == said(language, IDS_NEXT), "Next reads " + narrow(textOf(wizard, 1104)));
  check(!IsWindowVisible(GetDlgItem(wizard, 1115)), "Finish is hidden on the first page");
  look(wizard, prefix + "wizard-0-introduction", check);

  click(wizard, 301);
  HWND about = findDialog(said(language, IDS_ABOUT_TITLE).c_str());
  check(about != nullptr, "About opens");
  if (about) {
    check(!textOf(about, 1112).empty(), "About shows the version");
    check(!IsWindowVisible(GetDlgItem(about, 1114)), "the trace is off");
    check(textOf(about, 1113) == said(language, IDS_LOG_FILE_LABEL), "label 1113 reads " + narrow(textOf(about, 1113)));
    look(about, prefix + "about", check);
    // The five clicks are posted, so they are handled on the dialog's thread. The trace field's
    // visibility is therefore polled rather than read at once.
    for (int i = 0; i < 5; ++i) {
      PostMessageW(about, WM_COMMAND, MAKEWPARAM(298, STN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(about, 298)));
    }
    check(waitFor([&] { return IsWindowVisible(GetDlgItem(about, 1114)) != FALSE; }),
          "five logo clicks switch the trace on");
    const std::wstring path = textOf(about, 1114);
    // 15 is the length of "karvellodbc.log". A path longer than that has something, such as a
    // folder, before the file name.
    check(path.size() > 15 && path.substr(path.size() - 15) == L"karvellodbc.log",
          "the trace file is karvellodbc.log: " + narrow(path));
    look(about, prefix + "about-trace-on", check);
    for (int i = 0; i < 5; ++i) {
      PostMessageW(about, WM_COMMAND, MAKEWPARAM(298, STN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(about, 298)));
    }
    check(waitFor([&] { return !IsWindowVisible(GetDlgItem(about, 1114)); }),
          "five more switch it off");
    click(about, IDOK);
    check(waitFor([&] { return !IsWindow(about); }), "About closes");
  }

  click(wizard, 1104);
  check(waitFor([&] { return enabled(wizard, 309); }), "Next shows the name page");
  // The name page opens with an empty name, so Next must start out disabled.
  check(!enabled(wizard, 1104), "Next waits for a name");
  look(wizard, prefix + "wizard-1-name", check);
  typeText(wizard, 309, L"KarvodSmoke");
  check(enabled(wizard, 1104), "typing a name enables Next");
  typeText(wizard, 309, L"bad;name");
  check(!enabled(wizard, 1104), "a name the installer refuses disables Next");
  typeText(wizard, 309, L"KarvodSmoke");
  // German gets a description with non-ASCII letters, to check that such text survives the wizard;
  // the other languages get plain ASCII.
  typeText(wizard, 312, language.column == 1 ? L"Gr\u00fc\u00dfe" : L"Smoke test");

  click(wizard, 1104);
  check(waitFor([&] { return enabled(wizard, 315); }), "Next shows the connection page");
  check(textOf(wizard, 315) == L"127.0.0.1", "the host comes from the attributes");
  check(textOf(wizard, 1122) == L"4430", "the port is the default");
  const LRESULT count = SendDlgItemMessageW(wizard, 1124, CB_GETCOUNT, 0, 0);
  check(count == 4, "four encryption choices");
  check(comboItem(wizard, 1124, 0) == L"AES 128" && comboItem(wizard, 1124, 1) == L"AES 192" &&
            comboItem(wizard, 1124, 2) == L"AES 256" && comboItem(wizard, 1124, 3) == said(language, IDS_ENCRYPTION_NONE),
        "the choices sort as AES 128, AES 192, AES 256, none");
  check(SendDlgItemMessageW(wizard, 1124, CB_GETCURSEL, 0, 0) == 3, "no encryption is selected");
  // 70000 is above 65535, the highest TCP port, so the wizard must refuse it.
  typeText(wizard, 1122, L"70000");
  check(!enabled(wizard, 1104), "port 70000 disables Next");
  // Without a server the walk types 4431. The test thread later expects the same value in the
  // saved data source.
  const std::wstring portText = std::to_wstring(port ? port : 4431);
  typeText(wizard, 1122, portText.c_str());
  check(enabled(wizard, 1104), "port " + narrow(portText) + " enables Next");
  look(wizard, prefix + "wizard-2-connection", check);

  click(wizard, 1104);
  check(waitFor([&] { return enabled(wizard, 325); }), "Next shows the database page");
  typeText(wizard, 325, L"default");
  // Setting the text with WM_SETTEXT does not bring the notification that typing would, so
  // CBN_EDITUPDATE is posted by hand for the wizard to re-check the page. The pause lets it be
  // handled before Next is read.
  PostMessageW(wizard, WM_COMMAND, MAKEWPARAM(325, CBN_EDITUPDATE),
               reinterpret_cast<LPARAM>(GetDlgItem(wizard, 325)));
  Sleep(200);
  check(enabled(wizard, 1104), "a database enables Next");
  look(wizard, prefix + "wizard-3-database", check);
  click(wizard, 327);
  HWND sheet = findDialog(said(language, IDS_LANGUAGE_TITLE).c_str());
  check(sheet != nullptr, "the encoding sheet opens");
  if (sheet) {
    // Only the second item is compared by text; the first is left unchecked.
    check(SendDlgItemMessageW(sheet, 1118, CB_GETCOUNT, 0, 0) == 2, "two encodings");
    check(comboItem(sheet, 1118, 1) == L"UTF-8", "UTF-8 sorts last");
    look(sheet, prefix + "language", check);
    click(sheet, IDCANCEL);
    check(waitFor([&] { return !IsWindow(sheet); }), "the sheet closes");
  }

  click(wizard, 1104);
  check(waitFor([&] { return enabled(wizard, 1110); }), "Next shows the summary");
  check(textOf(wizard, 1104) == said(language, IDS_DONE), "Next becomes Done");
  check(textOf(wizard, 1110).find(L"KarvodSmoke") != std::wstring::npos,
        "the summary names the DSN");
  check(textOf(wizard, 1115) == said(language, IDS_TEST), "Finish becomes Test");
  look(wizard, prefix + "wizard-4-summary", check);
  // With no server, the connection test is skipped and the walk goes straight to Done.
  if (port) {
    const std::wstring succeeded = runConnectionTest(wizard, language, true, prefix, check);
    // A result of 0 means the report begins with the attempt line, whose two %s are filled with
    // the database and then the host.
    check(succeeded.find(filled(said(language, IDS_TEST_ATTEMPT), {L"default", L"127.0.0.1"})) == 0, "the report starts with the attempt: " +
                                                     narrow(succeeded));
    check(succeeded.find(said(language, IDS_TEST_VERSION) + L' ') != std::wstring::npos,
          "the report names the server's version");
    check(endsWith(succeeded, said(language, IDS_TEST_SUCCESS) + L"\r\n"),
          "the test succeeds: " + narrow(succeeded));
    // The second run presses Cancel on the login. Its report must then lack a version line and end
    // with the cancelled text.
    const std::wstring cancelled = runConnectionTest(wizard, language, false, prefix, check);
    check(cancelled.find(said(language, IDS_TEST_VERSION) + L' ') == std::wstring::npos &&
              endsWith(cancelled, said(language, IDS_TEST_CANCELLED) + L"\r\n"),
          "Cancel cancels the test: " + narrow(cancelled));
  }
  // Control 1104, now reading Done, ends the wizard so that ConfigDSNW can return on the test
  // thread.
  click(wizard, 1104);
  check(waitFor([&] { return !IsWindow(wizard); }), "Done closes the wizard");
}

// The owner window only hosts the wizard, so every message goes to the default handler.
LRESULT CALLBACK ownerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

class Dialogs : public ::testing::TestWithParam<Language> {};

TEST_P(Dialogs, WizardAboutEncodingSheetAndConnectionTest) {
  const Language& language = GetParam();
  // The driver's own export is called directly, and the dialogs it opens belong to this process
  // and thread.
  HMODULE driver = LoadLibraryW(L"karvod64.dll");
  ASSERT_NE(driver, nullptr);
  auto configDsn = reinterpret_cast<ConfigDsnW>(
      reinterpret_cast<void*>(GetProcAddress(driver, "ConfigDSNW")));
  ASSERT_NE(configDsn, nullptr);

  // Created on this thread, as the fixture asks; without a server binary the walk presses no Test.
  std::unique_ptr<testsupport::DevServer> server;
  if (!testsupport::DevServer::executable().empty()) {
    server = std::make_unique<testsupport::DevServer>();
    ASSERT_TRUE(server->running());
  }
  const int port = server ? server->port() : 0;

  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = ownerProcedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"KarvodSmokeOwner";
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
  // On later language runs the class is already registered and RegisterClassW fails. That is
  // harmless, because CreateWindowW only needs the class to exist.
  RegisterClassW(&windowClass);
  HWND owner = CreateWindowW(L"KarvodSmokeOwner", L"ODBC Data Sources", WS_OVERLAPPEDWINDOW,
                             20, 20, 1100, 800, nullptr, nullptr, GetModuleHandleW(nullptr),
                             nullptr);
  ShowWindow(owner, SW_SHOW);
  // The driver's dialogs are expected to follow the thread locale. It is set back to English at
  // the end so that every language run starts alike.
  SetThreadLocale(MAKELCID(language.id, SORT_DEFAULT));
  // The walk switches the trace on and off again from off.
  SQLWritePrivateProfileStringW(L"Karvell ODBC", L"TraceFile", L"", L"ODBCINST.INI");

  Findings findings;
  const DWORD self = GetCurrentThreadId();
  // ConfigDSNW blocks this thread in the wizard's modal loop while the walker drives the dialogs.
  // closeDialogs then cancels anything still open, so the call returns even after a walk that
  // stopped early.
  std::thread walker([&] {
    walkWizard(language, port, findings);
    closeDialogs(self);
  });
  // The attribute list must end with two NULs; the literal's implicit terminator supplies the
  // second.
  const BOOL added = configDsn(owner, ODBC_ADD_DSN, L"Karvell ODBC", L"Server=127.0.0.1\0");
  walker.join();
  // Findings are reported only after the join, on the test's own thread.
  for (const std::string& finding : findings.take()) ADD_FAILURE() << finding;
  EXPECT_TRUE(added);

  wchar_t value[64] = {};
  // ODBC_BOTH_DSN lets the read find the new source whether it was saved as a user or a system
  // data source.
  SQLSetConfigMode(ODBC_BOTH_DSN);
  EXPECT_GT(SQLGetPrivateProfileStringW(L"KarvodSmoke", L"Port", L"", value, 64, L"ODBC.INI"), 0);
  // The saved port must be the one the walk typed: the server's port, or 4431 without a server.
  EXPECT_EQ(std::wstring(value), std::to_wstring(port ? port : 4431));
  // Removes the data source again, so that the next language run adds it afresh.
  EXPECT_TRUE(configDsn(nullptr, ODBC_REMOVE_DSN, L"Karvell ODBC", L"DSN=KarvodSmoke\0"));
  DestroyWindow(owner);
  SetThreadLocale(MAKELCID(0x0409, SORT_DEFAULT));
}

// Runs the test once per entry of languages and names each run by its code, for example
// Languages/Dialogs.WizardAboutEncodingSheetAndConnectionTest/de.
INSTANTIATE_TEST_SUITE_P(Languages, Dialogs, ::testing::ValuesIn(languages),
                         [](const ::testing::TestParamInfo<Language>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
