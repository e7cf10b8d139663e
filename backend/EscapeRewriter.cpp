#include "backend/EscapeRewriter.h"

#include <boost/xpressive/xpressive.hpp>
#include <string_view>
#include <vector>

#include "statement/SqlTextScanner.h"

namespace {

using boost::xpressive::sregex;

struct Rewrite {
  sregex pattern;
  std::string replacement;
};

// The date and time literals, applied in this order, each to the previous one's result. "$n" is
// group n, empty when the group took no part. Compiled once.
std::string rewritePiece(std::string text) {
  static const Rewrite rewrites[] = {
      {sregex::compile("[{][ \n\r\t]*([0-9]{1,2})/([0-9]{1,2})/([0-9]{4})[ \n\r\t]*[}]"),
       "DATE '$3-$1-$2'"},
      {sregex::compile("[{][ \n\r\t]*([0-9]{1,2})/([0-9]{1,2})/([8-9][0-9])[ \n\r\t]*[}]"),
       "DATE '19$3-$1-$2'"},
      {sregex::compile("[{][ \n\r\t]*([0-9]{1,2})/([0-9]{1,2})/([0-7][0-9])[ \n\r\t]*[}]"),
       "DATE '20$3-$1-$2'"},
      {sregex::compile("[{][ \n\r\t]*([0-9]{1,2}):([0-9]{1,2})(:[0-9]{1,2})?[ \n\r\t]*[}]"),
       "TIME '$1:$2$3'"},
      {sregex::compile("[{][ \n\r\t]*([0-9]{1,2})/([0-9]{1,2})/([0-9]{4})[ \n\r\t]*([0-9]{1,2}):"
                       "([0-9]{1,2})(:[0-9]{1,2})?[ \n\r\t]*[}]"),
       "TIMESTAMP '$3-$1-$2 $4:$5$6'}"},
      {sregex::compile("[{][ \n\r\t]*([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})[ \n\r\t]*([0-9]{1,2}):"
                       "([0-9]{1,2})(:[0-9]{1,2})?[ \n\r\t]*[}]"),
       "TIMESTAMP '$1-$2-$3 $4:$5$6'}"},
      {sregex::compile("[{][ \n\r\t]*([0-9]{1,2})/([0-9]{1,2})/([8-9][0-9])[ \n\r\t]*([0-9]{1,2}):"
                       "([0-9]{1,2})(:[0-9]{1,2})?[ \n\r\t]*[}]"),
       "TIMESTAMP '19$3-$1-$2 $4:$5$6'"},
      {sregex::compile("[{][ \n\r\t]*([0-9]{1,2})/([0-9]{1,2})/([0-7][0-9])[ \n\r\t]*([0-9]{1,2}):"
                       "([0-9]{1,2})(:[0-9]{1,2})?[ \n\r\t]*[}]"),
       "TIMESTAMP '20$3-$1-$2 $4:$5$6'"},
  };
  for (const Rewrite& rewrite : rewrites)
    text = boost::xpressive::regex_replace(text, rewrite.pattern, rewrite.replacement);
  return text;
}

// Every expression matches from a "{" to the first "}" after it, and a replacement holds
// letters that no expression accepts, so the passes run on those pieces alone rather than over
// the whole text: the work stays linear in the text's length.
std::string rewriteDateTimes(std::string_view stretch) {
  std::string out;
  out.reserve(stretch.size() + 16);
  std::size_t copied = 0;
  std::size_t open = stretch.find('{');
  while (open != std::string_view::npos) {
    const std::size_t close = stretch.find('}', open);
    if (close == std::string_view::npos) break;
    open = stretch.rfind('{', close);
    out.append(stretch.substr(copied, open - copied));
    out += rewritePiece(std::string(stretch.substr(open, close + 1 - open)));
    copied = close + 1;
    open = stretch.find('{', copied);
  }
  out.append(stretch.substr(copied));
  return out;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::size_t skipBlanks(std::string_view text, std::size_t at, std::size_t end) {
  while (at < end && isBlank(text[at])) ++at;
  return at;
}

// The end of the ASCII word of letters at `at`.
std::size_t wordEnd(std::string_view text, std::size_t at, std::size_t end) {
  const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  while (at < end && isLetter(text[at])) ++at;
  return at;
}

bool isWord(std::string_view text, std::size_t begin, std::size_t end, std::string_view word) {
  return end - begin == word.size() && compareSubstringNoCase(text, begin, word.size(), word) == 0;
}

// The keyword escapes of one stretch outside quotes, written to `out`, for the "{" at `open`:
// the brace, the blanks after it, the keyword and one blank go ("{escape" becomes "ESCAPE").
// ODBC's LENGTH leaves trailing blanks uncounted, the server's counts them: {fn LENGTH(x)}
// becomes LENGTH(RTRIM(x)), its closing parenthesis doubled when `depth` comes back to the
// depth noted in `lengthCalls`. Answers the position after what it took, or `open` when the
// brace opens no keyword escape.
std::size_t openKeywordEscape(std::string_view sql, std::size_t open, std::size_t end,
                              std::string& out, int& depth, std::vector<int>& lengthCalls) {
  const std::size_t word = skipBlanks(sql, open + 1, end);
  const std::size_t wordStop = wordEnd(sql, word, end);
  if (wordStop == end || !isBlank(sql[wordStop])) return open;
  const std::size_t after = wordStop + 1;
  if (isWord(sql, word, wordStop, "escape")) {
    out += "ESCAPE ";
    return after;
  }
  if (isWord(sql, word, wordStop, "fn")) {
    const std::size_t name = skipBlanks(sql, after, end);
    const std::size_t nameStop = wordEnd(sql, name, end);
    const std::size_t paren = skipBlanks(sql, nameStop, end);
    if (isWord(sql, name, nameStop, "length") && paren < end && sql[paren] == '(') {
      out += "LENGTH(RTRIM(";
      lengthCalls.push_back(++depth);
      return paren + 1;
    }
    return after;
  }
  for (const char* keyword : {"ts", "d", "t", "oj"}) {
    if (isWord(sql, word, wordStop, keyword)) return after;
  }
  return open;
}

// The escapes that open with a keyword, blanks allowed after the brace as ODBC's grammar has
// them, in one pass over the stretches outside quotes and comments.
void openKeywordEscapes(std::string& sql) {
  const auto ranges = rangesOutsideQuotes(sql);
  std::string out;
  out.reserve(sql.size() + 16);
  std::size_t copied = 0;
  int depth = 0;
  std::vector<int> lengthCalls;
  for (const auto& [begin, end] : ranges) {
    out.append(sql, copied, begin - copied);
    for (std::size_t i = begin; i < end;) {
      const char c = sql[i];
      if (c == '{') {
        const std::size_t next = openKeywordEscape(sql, i, end, out, depth, lengthCalls);
        if (next != i) {
          i = next;
          continue;
        }
      } else if (c == '(') {
        ++depth;
      } else if (c == ')') {
        if (!lengthCalls.empty() && lengthCalls.back() == depth) {
          out += ')';
          lengthCalls.pop_back();
        }
        --depth;
      }
      out += c;
      ++i;
    }
    copied = end;
  }
  out.append(sql, copied, std::string::npos);
  sql = std::move(out);
}

}  // namespace

void rewriteEscapes(std::string& sql) {
  if (sql.find('{') == std::string::npos) return;
  // The LIKE escape character becomes the standard clause the server takes.
  openKeywordEscapes(sql);
  const auto ranges = rangesOutsideQuotes(sql);
  bool braceOutside = false;
  for (const auto& [begin, end] : ranges)
    braceOutside = braceOutside || sql.find('{', begin) < end;
  if (braceOutside) {
    // Only the stretches outside quotes are rewritten; quoted text goes through as it is.
    std::string out;
    out.reserve(sql.size() + 32);
    std::size_t copied = 0;
    for (const auto& [begin, end] : ranges) {
      out.append(sql, copied, begin - copied);
      const std::string_view stretch(sql.data() + begin, end - begin);
      out += rewriteDateTimes(stretch);
      copied = end;
    }
    out.append(sql, copied, std::string::npos);
    sql = std::move(out);
  }
  replaceAllOutsideQuotes(sql, "}", "");
}
