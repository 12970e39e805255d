#include "velmora/value.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "query/json_text.h"

namespace velmora {
namespace {

const Value kNull;
const std::string kNoText;
const Value::List kNoItems;
const Value::Members kNoFields;

// The first position from `from` on of a byte that needs an escape (a
// control, '"' or '\\'), or the text's size: eight bytes at a time, as most
// of a text needs none.
std::size_t PlainUpTo(std::string_view text, std::size_t from) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
  const auto has_byte = [](std::uint64_t word, std::uint64_t repeated) {
    const std::uint64_t x = word ^ repeated;
    return (x - kOnes) & ~x & kHighs;
  };
  std::size_t i = from;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    // A byte under 0x20 (its high bit clear and itself below 0x20), a quote
    // or a backslash.
    const std::uint64_t control = (word - kOnes * 0x20) & ~word & kHighs;
    if (control | has_byte(word, kOnes * '"') | has_byte(word, kOnes * '\\')) break;
  }
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\') break;
  }
  return i;
}

}  // namespace

void AppendJsonText(std::string_view text, std::string& out) {
  // Runs that need no escape (most of a text, Chinese included) are
  // appended whole.
  std::size_t i = PlainUpTo(text, 0);
  out += '"';
  out.append(text.data(), i);
  while (i < text.size()) {
    const char c = text[i++];
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default: {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
        out += escaped;
      }
    }
    const std::size_t plain = PlainUpTo(text, i);
    out.append(text.data() + i, plain - i);
    i = plain;
  }
  out += '"';
}

// A number as JSON writes it: whole numbers as integers; others in the
// fewest digits that read back as the same number, in positional notation
// from 1e-5 to 1e15 and with an exponent outside.
void AppendJsonNumber(double number, std::string& out) {
  if (!std::isfinite(number)) {
    out += "null";
    return;
  }
  if (number == std::trunc(number) && number > -9.0e15 && number < 9.0e15) {
    // A whole number that a long long holds exactly: written without the C
    // library's formatting, which costs most of the writing of an answer.
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(number));
    out.append(digits, written.ptr);
    return;
  }
  if (number == std::trunc(number) && number > -9.2e18 && number < 1.8e19) {
    char digits[32];
    const int length = std::snprintf(digits, sizeof digits, "%.0f", number == 0 ? 0.0 : number);
    out.append(digits, std::size_t(length));
    return;
  }
  // The shortest digits, as "d.ddde±x", read apart into digits and exponent.
  char scientific[40];
  const auto written = std::to_chars(scientific, scientific + sizeof scientific, number, std::chars_format::scientific);
  std::string_view text(scientific, std::size_t(written.ptr - scientific));
  if (text.front() == '-') {
    out += '-';
    text.remove_prefix(1);
  }
  const std::size_t e = text.find('e');
  std::string digits(text.substr(0, e));
  if (digits.size() > 1) digits.erase(1, 1);  // the point
  const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
  const int k = int(digits.size()), n = exponent + 1;  // the point comes after n digits
  if (k <= n && n <= 15) {
    out += digits + std::string(std::size_t(n - k), '0') + ".0";
  } else if (0 < n && n <= 15) {
    out += digits.substr(0, std::size_t(n)) + "." + digits.substr(std::size_t(n));
  } else if (-4 < n && n <= 0) {
    out += "0." + std::string(std::size_t(-n), '0') + digits;
  } else {
    out += digits[0];
    if (k > 1) {
      out += '.';
      out.append(digits, 1);
    }
    char tail[16];
    std::snprintf(tail, sizeof tail, "e%c%02d", n - 1 < 0 ? '-' : '+', std::abs(n - 1));
    out += tail;
  }
}

bool Value::Bool() const { return IsBool() && std::get<bool>(data_); }
double Value::Number() const { return IsNumber() ? std::get<double>(data_) : 0; }
int Value::Int() const { return int(Number()); }
const std::string& Value::Text() const { return IsText() ? std::get<std::string>(data_) : kNoText; }
const Value::List& Value::Items() const { return IsList() ? std::get<List>(data_) : kNoItems; }
const Value::Members& Value::Fields() const { return IsObject() ? std::get<Members>(data_) : kNoFields; }

const Value& Value::operator[](std::string_view key) const {
  for (const auto& [name, value] : Fields()) {
    if (name == key) return value;
  }
  return kNull;
}

const Value& Value::operator[](std::size_t index) const {
  const List& items = Items();
  return index < items.size() ? items[index] : kNull;
}

Value Value::Take(std::string_view key) {
  if (IsObject()) {
    for (auto& [name, value] : std::get<Members>(data_)) {
      if (name == key) {
        Value taken;
        taken.data_.swap(value.data_);
        return taken;
      }
    }
  }
  return Value();
}

std::size_t Value::size() const { return IsList() ? Items().size() : IsObject() ? Fields().size() : 0; }

Value& Value::Add(std::string key, Value value) {
  if (!IsObject()) data_ = Members();
  auto& members = std::get<Members>(data_);
  members.emplace_back(std::move(key), std::move(value));
  return members.back().second;
}

Value& Value::Append(Value value) {
  if (!IsList()) data_ = List();
  auto& items = std::get<List>(data_);
  items.push_back(std::move(value));
  return items.back();
}

void AppendJson(const Value& value, std::string& out) {
  if (value.IsBool()) {
    out += value.Bool() ? "true" : "false";
  } else if (value.IsNumber()) {
    AppendJsonNumber(value.Number(), out);
  } else if (value.IsText()) {
    AppendJsonText(value.Text(), out);
  } else if (value.IsList()) {
    out += '[';
    bool first = true;
    for (const Value& item : value.Items()) {
      if (!first) out += ',';
      first = false;
      AppendJson(item, out);
    }
    out += ']';
  } else if (value.IsObject()) {
    out += '{';
    bool first = true;
    for (const auto& [key, member] : value.Fields()) {
      if (!first) out += ',';
      first = false;
      AppendJsonText(key, out);
      out += ':';
      AppendJson(member, out);
    }
    out += '}';
  } else {
    out += "null";
  }
}

std::string ToJson(const Value& value) {
  std::string out;
  AppendJson(value, out);
  return out;
}

}  // namespace velmora
