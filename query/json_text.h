#pragma once
// The pieces of JSON that AppendJson (velmora/value.h) writes, for a writer
// that has no Value to hand: the engine's reader writing an answer's JSON as
// it reads it.

#include <string>
#include <string_view>

namespace velmora {

// A text (UTF-8) as a JSON string: quoted, with '"', '\\' and the controls
// escaped.
void AppendJsonText(std::string_view text, std::string& out);

// A number as JSON: whole numbers as integers; others in the fewest digits
// that read back as the same number; null for what is not finite.
void AppendJsonNumber(double number, std::string& out);

}  // namespace velmora
