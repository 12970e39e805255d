/*
 * Converts the request's enumerated choices to and from their text names, reads a longitude typed
 * as text, and picks the clock a query reads its time by. Clocks and luck reckonings go through
 * name tables, scanned in both directions. The other choices each map with one comparison.
 * ReadLongitude checks the text's shape by hand before converting it. ClockRead supplies a default
 * clock only when some option needs a birth instant.
 */
#include "velmora/request.h"

#include <array>
#include <charconv>
#include <utility>

#include "query/text_codec.h"

namespace velmora {
namespace {

// Scanned linearly by NameOf and ClockNamed, so each clock and each name must appear once.
constexpr std::array<std::pair<Clock, std::string_view>, 5> kClockNames = {{
    {Clock::kBeijing, "beijing"},
    {Clock::kUtc8, "utc8"},
    {Clock::kXinjiang, "xinjiang"},
    {Clock::kLocal, "local"},
    {Clock::kSolar, "solar"},
}};

constexpr std::array<std::pair<LuckReckoning, std::string_view>, 4> kReckoningNames = {{
    {LuckReckoning::kMinutes, "minutes"},
    {LuckReckoning::kWholeMinutes, "whole-minutes"},
    {LuckReckoning::kChina95, "china95"},
    {LuckReckoning::kShichen, "shichen"},
}};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

// Each two-valued NameOf tests one value; any other value gets the second name.
std::string_view NameOf(PillarConvention convention) {
  return convention == PillarConvention::kSolarTerms ? "solar_terms" : "lunar_months";
}
std::string_view NameOf(ZiConvention convention) { return convention == ZiConvention::kSplit ? "split" : "23:00"; }
std::string_view NameOf(Sex sex) { return sex == Sex::kFemale ? "female" : "male"; }
std::string_view NameOf(LuckReckoning reckoning) {
  for (const auto& [each, name] : kReckoningNames) {
    if (each == reckoning) return name;
  }
  // A reckoning missing from the table yields an empty name.
  return {};
}
std::string_view NameOf(LuckMonthEnd rule) { return rule == LuckMonthEnd::kRoll ? "roll" : "clamp"; }
std::string_view NameOf(WuweiElement element) { return element == WuweiElement::kFire ? "火" : "土"; }

// The match is exact and case-sensitive; an unknown or empty name gives nullopt.
std::optional<LuckReckoning> LuckReckoningNamed(std::string_view name) {
  for (const auto& [reckoning, each] : kReckoningNames) {
    if (each == name) return reckoning;
  }
  return std::nullopt;
}
std::optional<LuckMonthEnd> LuckMonthEndNamed(std::string_view name) {
  if (name == "clamp") return LuckMonthEnd::kClamp;
  if (name == "roll") return LuckMonthEnd::kRoll;
  return std::nullopt;
}
std::optional<WuweiElement> WuweiElementNamed(std::string_view name) {
  if (name == "土") return WuweiElement::kEarth;
  if (name == "火") return WuweiElement::kFire;
  return std::nullopt;
}

std::string_view NameOf(Clock clock) {
  for (const auto& [each, name] : kClockNames) {
    if (each == clock) return name;
  }
  return {};
}

std::optional<Clock> ClockNamed(std::string_view name) {
  for (const auto& [clock, each] : kClockNames) {
    if (each == name) return clock;
  }
  return std::nullopt;
}

// Examples: "+116.4" passes the shape check and reads as 116.4; "1234" fails on four whole digits,
// "12." on an empty fraction, ".5" on no whole digits; "180.5" passes the shape check but fails
// the range. The original text is kept beside the number.
std::optional<Longitude> ReadLongitude(std::u16string_view text) {
  // [+-]? digits{1,3} (. digits+)?
  std::size_t at = text.starts_with(u'-') || text.starts_with(u'+') ? 1 : 0;
  const std::size_t whole = at;
  while (at < text.size() && IsDigit(text[at])) ++at;
  if (at == whole || at - whole > 3) return std::nullopt;
  if (at < text.size() && text[at] == u'.') {
    const std::size_t fraction = ++at;
    while (at < text.size() && IsDigit(text[at])) ++at;
    if (at == fraction) return std::nullopt;
  }
  if (at != text.size()) return std::nullopt;
  // Read without the locale, whose decimal point may be a comma; from_chars
  // takes no plus sign.
  const std::string ascii = Utf16ToUtf8(text.substr(text.starts_with(u'+') ? 1 : 0));
  double degrees = 0;
  // The result is not checked, because the shape test above has already limited the text to an
  // optional minus sign, digits and one optional fraction.
  std::from_chars(ascii.data(), ascii.data() + ascii.size(), degrees);
  // Inclusive, so "-180" and "180.0" are kept and "180.01" is refused.
  if (!(degrees >= -180 && degrees <= 180)) return std::nullopt;
  return Longitude{degrees, std::u16string(text)};
}

// An explicit clock wins. Otherwise Beijing time is chosen when any listed option needs an
// instant. With none of them, there is no clock.
std::optional<Clock> ClockRead(const QueryOptions& options) {
  if (options.clock) return options.clock;
  const bool reads_an_instant = options.calendar == InputCalendar::kLunar ||
                                options.convention == PillarConvention::kSolarTerms || options.birthplace ||
                                options.zi == ZiConvention::kSplit || options.uncertainty_minutes || options.chart;
  if (reads_an_instant) return Clock::kBeijing;
  return std::nullopt;
}

}  // namespace velmora
