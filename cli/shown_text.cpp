#include "cli/shown_text.h"

#include <cstdio>

#include "query/text_codec.h"

namespace velmora::cli {
namespace {

bool IsControl(char16_t c) { return c < 0x20 || (c >= 0x7f && c <= 0x9f); }

// Whether the bytes hold a control character: C0 or DEL as a byte, or C1
// (U+0080-U+009F, encoded as 0xC2 0x80-0x9F).
bool HoldsControl(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7f) return true;
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return true;
  }
  return false;
}

}  // namespace

std::string ShownText(std::string_view utf8) {
  // Well-formed text without controls, the common case, is shown as it is.
  if (!HoldsControl(utf8) && IsWellFormedUtf8(utf8)) return std::string(utf8);
  // The round trip through UTF-16 replaces what is not well-formed UTF-8.
  const std::u16string text = Utf8ToUtf16(utf8);
  std::u16string shown;
  shown.reserve(text.size());
  for (char16_t c : text) {
    if (!IsControl(c)) {
      shown += c;
      continue;
    }
    switch (c) {
      case u'\b':
        shown += u"\\b";
        break;
      case u'\t':
        shown += u"\\t";
        break;
      case u'\n':
        shown += u"\\n";
        break;
      case u'\f':
        shown += u"\\f";
        break;
      case u'\r':
        shown += u"\\r";
        break;
      default: {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
        for (const char* p = escape; *p; ++p) shown += static_cast<char16_t>(*p);
      }
    }
  }
  return Utf16ToUtf8(shown);
}

}  // namespace velmora::cli
