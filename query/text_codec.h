#pragma once
// Conversions between the program's texts and the bytes around it.
//
// The user's text is UTF-16 (std::u16string), as it is in the window and in
// the script language, where a string is a sequence of 16-bit code units and
// may even hold unpaired surrogates. The command line and files speak UTF-8.
// The script engine stores strings as CESU-8: every 16-bit code unit,
// surrogates included, as its own 1–3 byte sequence.

#include <string>
#include <string_view>

namespace velmora {

// UTF-8 to UTF-16. Bytes that are not well-formed UTF-8 become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);

// Whether the bytes are well-formed UTF-8, so that Utf8ToUtf16 replaces
// nothing in them.
bool IsWellFormedUtf8(std::string_view utf8);

// UTF-16 to UTF-8. An unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

// UTF-8 text (which may hold characters above U+FFFF) to the engine's CESU-8,
// where such characters become surrogate pairs, as the script language sees
// them. Text without 4-byte sequences is returned unchanged.
std::string Utf8ToEngine(std::string_view utf8);

// UTF-16 to the engine's CESU-8, every code unit as it is (an unpaired
// surrogate included), so that the script sees exactly these units.
std::string Utf16ToEngine(std::u16string_view utf16);

// The engine's string bytes to UTF-16: each 1–3 byte sequence is one code
// unit (surrogates included); a 4-byte sequence becomes a surrogate pair;
// a malformed sequence becomes U+FFFD.
std::u16string EngineToUtf16(std::string_view engine);

// The engine's string bytes to UTF-8: a surrogate pair becomes the 4-byte
// sequence of its character; an unpaired surrogate or a malformed sequence
// becomes U+FFFD.
std::string EngineToUtf8(std::string_view engine);

}  // namespace velmora
