#include "xml/MarkupCheck.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "xml/CIMXMLCodec.h"
#include "xml/Limits.h"

namespace cim {
namespace xml {

namespace {

class MarkupChecker {
 public:
  MarkupChecker(std::string_view doc, const std::string& where)
      : m_begin(doc.data()), m_end(doc.data() + doc.size()), m_where(where) {}

  void run() {
    if (const void* nul = std::memchr(m_begin, 0, m_end - m_begin)) {
      fail(static_cast<const char*>(nul), "a NUL byte");
    }
    const char* p = m_begin;
    const char* amp = find(p, '&');
    const char* markup = findMarkup(p);
    while (amp != m_end || markup != m_end) {
      if (amp < markup) {
        p = checkReference(amp);
      } else {
        p = skipMarkup(markup);
        markup = findMarkup(p);
      }
      if (amp < p) amp = find(p, '&');
    }
  }

 private:
  const char* find(const char* from, char c) const {
    const void* hit = std::memchr(from, c, m_end - from);
    return hit ? static_cast<const char*>(hit) : m_end;
  }

  const char* find(const char* from, std::string_view s) const {
    const char* hit = std::search(from, m_end, s.begin(), s.end());
    return hit;
  }

  // The next "<!" or "<?". Searching for the rarer second character keeps
  // this from stopping at every tag. `from` only grows from call to call, so
  // each kind's search resumes where it last stopped instead of scanning again
  // to the end (which made a document of many processing instructions and
  // many '!' quadratic).
  const char* findMarkup(const char* from) {
    return std::min(nextMarkup(from, '!', m_nextBang), nextMarkup(from, '?', m_nextQuestion));
  }

  // The first "<" `mark` at or after `from`; `next` holds the last answer,
  // still right while it is not before `from`.
  const char* nextMarkup(const char* from, char mark, const char*& next) const {
    if (next != nullptr && next >= from) return next;
    for (const char* q = from < m_end ? find(from + 1, mark) : m_end; q != m_end;
         q = find(q + 1, mark)) {
      if (q[-1] == '<') return next = q - 1;
    }
    return next = m_end;
  }

  bool startsWith(const char* at, std::string_view s) const {
    return static_cast<std::size_t>(m_end - at) >= s.size() &&
           std::memcmp(at, s.data(), s.size()) == 0;
  }

  // Returns where scanning continues after the construct at `lt`.
  const char* skipMarkup(const char* lt) const {
    struct Skippable {
      std::string_view open, close;
      const char* what;
    };
    static const Skippable kSkippable[] = {{"<!--", "-->", "comment"},
                                           {"<![CDATA[", "]]>", "CDATA section"},
                                           {"<?", "?>", "processing instruction"}};
    for (const Skippable& s : kSkippable) {
      if (!startsWith(lt, s.open)) continue;
      const char* close = find(lt + s.open.size(), s.close);
      if (close == m_end) fail(lt, std::string("an unterminated ") + s.what);
      return close + s.close.size();
    }
    if (startsWith(lt, "<!DOCTYPE")) {
      fail(lt, "a document type declaration (DTDs and entity declarations are refused)");
    }
    fail(lt, "a markup declaration " +
                 quoted(std::string_view(lt, std::min<std::size_t>(m_end - lt, 12))));
  }

  // The value of the digit `c` in base 16 (`hex`) or 10, or -1.
  static int digitValue(char c, bool hex) {
    if (c >= '0' && c <= '9') return c - '0';
    if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Returns the position after the valid reference at `amp`.
  const char* checkReference(const char* amp) const {
    // A reference accepted here is at most kMaxReference bytes ("&#x" and
    // eight digits and ';'); looking no further keeps the scan linear.
    constexpr std::size_t kMaxReference = 12;
    const std::size_t window = std::min<std::size_t>(m_end - amp, kMaxReference + 1);
    const void* hit = std::memchr(amp, ';', window);
    if (!hit) fail(amp, "a '&' that starts no reference");
    const char* semicolon = static_cast<const char*>(hit);
    const std::size_t length = semicolon - amp;
    const std::string_view ref(amp + 1, length - 1);
    if (ref == "lt" || ref == "gt" || ref == "amp" || ref == "quot" || ref == "apos") {
      return semicolon + 1;
    }
    if (ref.size() < 2 || ref[0] != '#') {
      fail(amp, "the undeclared entity reference &" + std::string(ref) + ";");
    }
    const bool hex = ref[1] == 'x';
    const std::string_view digits = ref.substr(hex ? 2 : 1);
    unsigned long cp = 0;
    bool valid = !digits.empty() && digits.size() <= 8;
    for (char c : digits) {
      const int d = digitValue(c, hex);
      if (d < 0) valid = false;
      cp = cp * (hex ? 16 : 10) + static_cast<unsigned long>(d < 0 ? 0 : d);
    }
    if (!valid) fail(amp, "the malformed character reference &" + std::string(ref) + ";");
    const bool xmlChar = cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
                         (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
    if (!xmlChar) {
      fail(amp, "the character reference &" + std::string(ref) + "; to a non-XML character");
    }
    return semicolon + 1;
  }

  [[noreturn]] void fail(const char* at, const std::string& what) const {
    const std::size_t offset = at - m_begin;
    const std::size_t line = 1 + std::count(m_begin, at, '\n');
    throw CIMXMLParseException("CIM-XML: " + what + " at byte " + std::to_string(offset) +
                               " (line " + std::to_string(line) + ")" + m_where);
  }

  const char* m_begin;
  const char* m_end;
  const std::string& m_where;
  const char* m_nextBang = nullptr;
  const char* m_nextQuestion = nullptr;
};

}  // namespace

void checkMarkup(std::string_view document, const std::string& where) {
  MarkupChecker(document, where).run();
}

}  // namespace xml
}  // namespace cim
