/*
 * Splits a UTF-16 list of NUL-ended "key=value" entries, closed by an empty entry, into key and
 * value pairs, and finds a character in a wide text.
 */
#include "setup/AttributeList.h"

std::vector<std::pair<std::u16string, std::u16string>> attributeEntries(const char16_t* list) {
  std::vector<std::pair<std::u16string, std::u16string>> entries;
  for (const char16_t* entry = list; entry && *entry;) {
    const std::u16string text(entry);
    const std::size_t equals = text.find(u'=');
    if (equals == std::u16string::npos) {
      entries.emplace_back(text, std::u16string());
    } else {
      entries.emplace_back(text.substr(0, equals), text.substr(equals + 1));
    }
    // Steps over the entry and its NUL; the empty entry's NUL then ends the loop.
    entry += text.size() + 1;
  }
  return entries;
}

const char16_t* findWideChar(const char16_t* text, char16_t character) {
  for (; *text; ++text) {
    if (*text == character) return text;
  }
  return nullptr;
}
