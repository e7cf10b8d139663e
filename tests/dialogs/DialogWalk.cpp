/*
 * Lets a second thread drive a dialog UI the way a user would. Expected texts come from a table
 * built by expanding an include file and are looked up by id and language column. Dialogs are
 * found by class and title through polling, and their controls are read, filled and clicked with
 * window messages. Failures are gathered under a mutex so that the test's own thread can report
 * them after joining. findDialog and the callers' conditions depend on waitFor's polling. click
 * posts its message rather than sending it, so a modal dialog that the click opens does not hold
 * this thread.
 */
#include "tests/dialogs/DialogWalk.h"

#include <chrono>

namespace dialogwalk {

const Language languages[5] = {{"en", 0x0409, 0}, {"de", 0x0407, 1}, {"fr", 0x040C, 2},
                               {"it", 0x0410, 3}, {"es", 0x0C0A, 4}};

namespace {

struct LocalizedText {
  unsigned id;
  const char* texts[5];
};

// Each KARVOD_TEXT line of the include file expands to one row, and the order of the arguments
// fixes the columns that Language::column indexes.
#define KARVOD_TEXT(id, english, german, french, italian, spanish) \
  {id, {english, german, french, italian, spanish}},
const LocalizedText localizedTexts[] = {
#include "setup/LocalizedTexts.inc"
};
#undef KARVOD_TEXT

}  // namespace

std::wstring said(const Language& language, unsigned id) {
  for (const LocalizedText& text : localizedTexts) {
    if (text.id != id) continue;
    const char* utf8 = text.texts[language.column];
    // A length of -1 makes the count include the terminator, so this first call sizes the string
    // with room for it; pop_back then drops that NUL again.
    std::wstring wide(MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &wide[0], static_cast<int>(wide.size()));
    wide.pop_back();
    return wide;
  }
  // An id missing from the table yields an empty string, which fails any comparison against a
  // non-empty control text.
  return std::wstring();
}

std::wstring filled(std::wstring text, std::initializer_list<const wchar_t*> values) {
  std::size_t at = 0;
  for (const wchar_t* value : values) {
    // The search resumes just past the last inserted value, so a value that itself contains %s is
    // never replaced. For example, L"%s on %s" with {L"a", L"b"} gives L"a on b". If there are
    // more values than %s, find returns npos and replace throws std::out_of_range.
    at = text.find(L"%s", at);
    text.replace(at, 2, value);
    at += wcslen(value);
  }
  return text;
}

std::string narrow(const std::wstring& text) {
  std::string out;
  // Each UTF-16 unit is judged alone, so ü becomes one '?' and a surrogate pair becomes two.
  for (wchar_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

void Findings::add(const std::string& what) {
  std::lock_guard<std::mutex> lock(mutex_);
  list_.push_back(what);
}

std::vector<std::string> Findings::take() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::move(list_);
}

bool waitFor(const std::function<bool()>& condition, int milliseconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    Sleep(50);
  }
  // The condition is checked once more after the deadline, so a state reached during the last
  // sleep still counts.
  return condition();
}

HWND findDialog(const wchar_t* title) {
  HWND found = nullptr;
  waitFor([&] {
    // "#32770" is the window class of standard dialog boxes. Requiring visibility skips a dialog
    // that has been created but not yet shown.
    found = FindWindowW(L"#32770", title);
    return found != nullptr && IsWindowVisible(found);
  });
  return found;
}

std::wstring textOf(HWND dialog, int control) {
  wchar_t buffer[4096] = {};
  // Control 0 reads the dialog's own caption instead of a child's text. Texts of 4096 characters
  // or more come back cut to 4095.
  GetWindowTextW(control ? GetDlgItem(dialog, control) : dialog, buffer, 4096);
  return buffer;
}

bool enabled(HWND dialog, int control) { return IsWindowEnabled(GetDlgItem(dialog, control)); }

void click(HWND dialog, int control) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(control, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, control)));
  // The pause gives the dialog's thread time to handle the posted message before the caller looks
  // at its state.
  Sleep(250);
}

void typeText(HWND dialog, int control, const wchar_t* text) {
  SendMessageW(GetDlgItem(dialog, control), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

std::wstring comboItem(HWND dialog, int control, int position) {
  wchar_t buffer[256] = {};
  // An invalid position makes CB_GETLBTEXT write nothing, so the zeroed buffer yields an empty
  // string.
  SendDlgItemMessageW(dialog, control, CB_GETLBTEXT, position, reinterpret_cast<LPARAM>(buffer));
  return buffer;
}

void closeDialogs(DWORD thread) {
  // Up to 20 rounds are made because cancelling one dialog can leave another visible, such as the
  // dialog that owned it. The loop stops early once a round finds no visible dialog.
  for (int round = 0; round < 20; ++round) {
    std::vector<HWND> dialogs;
    EnumThreadWindows(
        thread,
        [](HWND window, LPARAM list) -> BOOL {
          wchar_t name[16] = {};
          GetClassNameW(window, name, 16);
          if (lstrcmpW(name, L"#32770") == 0 && IsWindowVisible(window)) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&dialogs));
    if (dialogs.empty()) return;
    // A WPARAM of IDCANCEL is WM_COMMAND with control IDCANCEL and notification 0, which the
    // dialog handles as a press of Cancel.
    for (HWND dialog : dialogs) PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    Sleep(200);
  }
}

}  // namespace dialogwalk
