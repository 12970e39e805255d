#include "query/text_codec.h"

#include <cstdint>

namespace velmora {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Decodes one sequence at `pos` and advances it. With `allow_surrogates` the
// 3-byte forms of U+D800–U+DFFF are accepted (CESU-8); otherwise they are
// malformed (UTF-8). A malformed sequence yields U+FFFD and skips one byte.
char32_t DecodeOne(std::string_view text, std::size_t& pos, bool allow_surrogates) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  std::size_t length = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    ++pos;
    return kReplacement;
  }
  if (pos + length > text.size()) {
    ++pos;
    return kReplacement;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (!IsContinuation(byte(pos + i))) {
      ++pos;
      return kReplacement;
    }
    value = (value << 6) | (byte(pos + i) & 0x3F);
  }
  const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
  if (value < minimum || value > 0x10FFFF || (surrogate && !allow_surrogates)) {
    ++pos;
    return kReplacement;
  }
  pos += length;
  return value;
}

void AppendUtf16(std::u16string& out, char32_t value) {
  if (value >= 0x10000) {
    value -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (value >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (value & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(value));
  }
}

// Writes `value` as 1–4 bytes; surrogate code points get the plain 3-byte form.
void AppendUtf8(std::string& out, char32_t value) {
  if (value < 0x80) {
    out.push_back(static_cast<char>(value));
  } else if (value < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (value >> 6)));
    out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
  } else if (value < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (value >> 12)));
    out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (value >> 18)));
    out.push_back(static_cast<char>(0x80 | ((value >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
  }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) AppendUtf16(out, DecodeOne(utf8, pos, false));
  return out;
}

bool IsWellFormedUtf8(std::string_view utf8) {
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::size_t start = pos;
    // U+FFFD itself is well-formed; a malformed sequence yields it too.
    if (DecodeOne(utf8, pos, false) == kReplacement && utf8.substr(start, 3) != "\xEF\xBF\xBD") return false;
  }
  return true;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size() * 3);
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t unit = utf16[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
      ++i;
    } else {
      AppendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? kReplacement : unit);
    }
  }
  return out;
}

std::string Utf8ToEngine(std::string_view utf8) {
  bool has_four_byte = false;
  for (char c : utf8) has_four_byte |= (static_cast<unsigned char>(c) & 0xF8) == 0xF0;
  if (!has_four_byte) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size() + utf8.size() / 2);
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::size_t start = pos;
    const char32_t value = DecodeOne(utf8, pos, true);
    if (value >= 0x10000) {
      const char32_t offset = value - 0x10000;
      AppendUtf8(out, 0xD800 + (offset >> 10));
      AppendUtf8(out, 0xDC00 + (offset & 0x3FF));
    } else {
      out.append(utf8.substr(start, pos - start));
    }
  }
  return out;
}

std::string Utf16ToEngine(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size() * 3);
  for (char16_t unit : utf16) AppendUtf8(out, unit);
  return out;
}

std::u16string EngineToUtf16(std::string_view engine) {
  std::u16string out;
  out.reserve(engine.size());
  for (std::size_t pos = 0; pos < engine.size();) AppendUtf16(out, DecodeOne(engine, pos, true));
  return out;
}

std::string EngineToUtf8(std::string_view engine) {
  // CESU-8 differs from UTF-8 only in surrogates (and the engine writes no
  // malformed bytes): a text that reads as UTF-8 is copied as it is. A
  // surrogate's first byte is 0xED, so a text without one is UTF-8 already.
  if (engine.find('\xED') == std::string_view::npos) return std::string(engine);
  for (std::size_t pos = 0; pos < engine.size();) {
    if (DecodeOne(engine, pos, false) == kReplacement) return Utf16ToUtf8(EngineToUtf16(engine));
  }
  return std::string(engine);
}

}  // namespace velmora
