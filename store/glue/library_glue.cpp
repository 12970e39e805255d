#include "velmora/library_glue.h"

#include <charconv>
#include <cstdio>
#include <utility>

#include "query/places.h"
#include "query/script_lists.h"
#include "query/text_codec.h"
#include "query/version.h"
#include "velmora/query.h"

namespace velmora {
namespace {

StoreError Invalid(std::string message) { return {StoreError::Kind::kInvalid, std::move(message)}; }

// A whole number written in ASCII digits with an optional minus sign, and
// nothing else.
std::optional<int> WholeNumber(const std::u16string& text) {
  const std::string ascii = Utf16ToUtf8(text);
  int number = 0;
  const char* end = ascii.data() + ascii.size();
  const auto [stop, error] = std::from_chars(ascii.data(), end, number);
  if (ascii.empty() || error != std::errc() || stop != end) return std::nullopt;
  return number;
}

// A longitude as the query shows one typed by hand: the shortest decimal
// that reads back as the same number.
std::u16string WrittenLongitude(double degrees) {
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, degrees);
  return error == std::errc() ? Utf8ToUtf16(std::string_view(text, std::size_t(end - text))) : u"0";
}

std::u16string Number(int value) { return Utf8ToUtf16(std::to_string(value)); }

// The facts of a birth's query, without the chart and the uncertainty,
// which change neither its pillars nor its date.
std::optional<Value> FactsOf(const BirthEntry& birth) {
  Result<SavedQuery> query = QueryOf(birth);
  if (!query) return std::nullopt;
  query->options.chart = false;
  query->options.sex.reset();
  query->options.uncertainty_minutes.reset();
  QueryAnswer answer = Ask(query->input, query->options, true);
  if (!answer.HasResult() || !answer.facts.IsObject()) return std::nullopt;
  return std::move(answer.facts);
}

std::string TwoDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

}  // namespace

Result<BirthEntry> BirthEntryOf(const QueryInput& input, const QueryOptions& options) {
  const std::optional<int> year = WholeNumber(input.year);
  const std::optional<int> month = WholeNumber(input.month);
  const std::optional<int> day = WholeNumber(input.day);
  const std::optional<int> hour = WholeNumber(input.hour);
  if (!year) return Invalid("命例的年份应为整数，而不是“" + Utf16ToUtf8(input.year) + "”。");
  if (!month || !day || !hour) return Invalid("命例的月、日、时应为整数。");
  BirthEntry birth;
  birth.calendar = options.calendar;
  birth.year = *year;
  birth.month = *month;
  birth.day = *day;
  birth.hour = *hour;
  birth.minute = options.minute;
  birth.leap_month = options.calendar == InputCalendar::kLunar && options.leap_month;
  if (options.clock) birth.clock = std::string(NameOf(*options.clock));
  if (options.birthplace) {
    if (options.birthplace->name) birth.place = Utf16ToUtf8(*options.birthplace->name);
    birth.longitude = options.birthplace->longitude.degrees;
  }
  birth.pillars = options.convention;
  birth.zi = options.zi;
  birth.chart = options.chart;
  birth.uncertainty_minutes = options.uncertainty_minutes;
  return birth;
}

Result<SavedQuery> QueryOf(const BirthEntry& birth, std::optional<Sex> sex) {
  SavedQuery query;
  query.input = {Number(birth.year), Number(birth.month), Number(birth.day), Number(birth.hour)};
  QueryOptions& options = query.options;
  options.calendar = birth.calendar;
  options.leap_month = birth.calendar == InputCalendar::kLunar && birth.leap_month;
  options.convention = birth.pillars;
  options.minute = birth.minute;
  if (birth.clock) {
    options.clock = ClockNamed(*birth.clock);
    if (!options.clock) return Invalid("命例的时钟“" + *birth.clock + "”不是本程序认识的时钟。");
  }
  if (birth.place) {
    if (const Place* place = FindPlace(*birth.place)) {
      options.birthplace = BirthplaceOf(*place);
    } else if (birth.longitude) {
      options.birthplace =
          Birthplace{{*birth.longitude, WrittenLongitude(*birth.longitude)}, Utf8ToUtf16(*birth.place)};
    } else {
      return Invalid("命例的出生地“" + *birth.place + "”不是内置地名，也没有经度。");
    }
  } else if (birth.longitude) {
    options.birthplace = Birthplace{{*birth.longitude, WrittenLongitude(*birth.longitude)}, std::nullopt};
  }
  options.zi = birth.zi;
  options.uncertainty_minutes = birth.uncertainty_minutes;
  options.chart = birth.chart;
  if (birth.chart) options.sex = sex;
  // A birth outside 1901-2050 is read over the wide range, as the option
  // queries read it.
  options.wide_range = birth.year < 1901 || birth.year > 2050;
  return query;
}

std::optional<FourPillars> QueryPillars(const BirthEntry& birth) {
  const std::optional<Value> facts = FactsOf(birth);
  if (!facts) return std::nullopt;
  const Value& pillars = (*facts)["pillars"];
  auto pillar = [&](std::string_view position) {
    return pillars[position]["stem"].Text() + pillars[position]["branch"].Text();
  };
  FourPillars four{pillar("year"), pillar("month"), pillar("day"), pillar("hour")};
  if (four.year.empty() || four.month.empty() || four.day.empty() || four.hour.empty()) return std::nullopt;
  return four;
}

std::optional<Date> QuerySolarDate(const BirthEntry& birth) {
  if (birth.calendar == InputCalendar::kGregorian) return Date{birth.year, birth.month, birth.day};
  const std::optional<Value> facts = FactsOf(birth);
  if (!facts) return std::nullopt;
  const Value& date = (*facts)["gregorian"];
  if (!date["year"].IsNumber() || !date["month"].IsNumber() || !date["day"].IsNumber()) return std::nullopt;
  return Date{date["year"].Int(), date["month"].Int(), date["day"].Int()};
}

StoreOptions LibraryStoreOptions() {
  StoreOptions options;
  options.program_version = std::string(kVersion);
  options.pillars_of = QueryPillars;
  options.solar_date_of = QuerySolarDate;
  return options;
}

std::string BirthText(const BirthEntry& birth) {
  const bool lunar = birth.calendar == InputCalendar::kLunar;
  std::string text = lunar ? "农历 " : "";
  text += std::to_string(birth.year) + "-" + (lunar && birth.leap_month ? "闰" : "") + TwoDigits(birth.month) + "-" +
          TwoDigits(birth.day) + " ";
  text +=
      birth.minute ? std::to_string(birth.hour) + ":" + TwoDigits(*birth.minute) : std::to_string(birth.hour) + "时";
  return text;
}

bool IsPillar(std::string_view text) {
  const std::u16string pillar = Utf8ToUtf16(text);
  if (pillar.size() != 2) return false;
  const Elements& lists = StemAndBranchElements();
  const std::size_t stem = lists.stems.find(pillar[0]);
  const std::size_t branch = lists.branches.find(pillar[1]);
  // A stem and a branch pair in the cycle when both are yang or both yin.
  return stem != std::u16string::npos && branch != std::u16string::npos && stem % 2 == branch % 2;
}

std::string PillarsText(const std::optional<FourPillars>& pillars) {
  if (!pillars) return {};
  return pillars->year + " " + pillars->month + " " + pillars->day + " " + pillars->hour;
}

}  // namespace velmora
