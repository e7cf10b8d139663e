#pragma once
// Walking the driver's dialogs from a second thread on Wine's virtual desktop, as a user would:
// finding a dialog by its localized title, reading and typing into its controls, pressing its
// buttons, and reporting what went wrong to the test's own thread.
#include <windows.h>

#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

namespace dialogwalk {

struct Language {
  const char* name;
  LANGID id;
  int column;  // of the language in setup/LocalizedTexts.inc
};

extern const Language languages[5];

// What the driver should show for the string in the language.
std::wstring said(const Language& language, unsigned id);
// The text with each "%s" replaced by the next value.
std::wstring filled(std::wstring text, std::initializer_list<const wchar_t*> values);
// ASCII for messages: other characters read as '?'.
std::string narrow(const std::wstring& text);

// Failures seen by the walking thread, reported by the test's own thread.
class Findings {
 public:
  void add(const std::string& what);
  std::vector<std::string> take();

 private:
  std::mutex mutex_;
  std::vector<std::string> list_;
};

using Check = std::function<void(bool ok, const std::string& what)>;

bool waitFor(const std::function<bool()>& condition, int milliseconds = 10000);
// The visible dialog of that title (visible only once its initialisation has set its texts);
// null after ten seconds.
HWND findDialog(const wchar_t* title);
std::wstring textOf(HWND dialog, int control);
bool enabled(HWND dialog, int control);
// Posted, so that a button that opens a modal dialog does not hold this thread.
void click(HWND dialog, int control);
void typeText(HWND dialog, int control, const wchar_t* text);
std::wstring comboItem(HWND dialog, int control, int position);
// Ends whatever dialogs of the thread are still open, so that a failed walk cannot hang.
void closeDialogs(DWORD thread);

}  // namespace dialogwalk
