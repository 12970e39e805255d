/*
 * Converts between a birth as the library saves it and the query that answers it, and computes the
 * library's search index by running that query. BirthEntryOf reads the query's text fields as
 * whole numbers and copies its options into a BirthEntry. QueryOf goes the other way and resolves
 * a saved place name against the built-in places or the saved longitude. QueryIndex builds the
 * query through QueryOf, drops the options that change neither the pillars nor the date, asks
 * AskIndex, and keeps the four pillars and the Gregorian date. LibraryStoreOptions hands
 * QueryIndex to the store as its index callback; the rest formats births and pillars as text.
 */
#include "velmora/library_glue.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <thread>
#include <utility>

#include "query/places.h"
#include "query/query_action.h"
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
  // Empty text, an out-of-range value such as "99999999999", and trailing characters as in "12a"
  // all give nullopt. from_chars also refuses a leading '+' or a space, so " 7" is refused while
  // "-7" gives -7.
  if (ascii.empty() || error != std::errc() || stop != end) return std::nullopt;
  return number;
}

// A longitude as the query shows one typed by hand: the shortest decimal
// that reads back as the same number.
std::u16string WrittenLongitude(double degrees) {
  char text[32];
  // With no format given, to_chars writes the shortest text that parses back to the same double,
  // so 116.4 becomes "116.4" rather than a long expansion; 32 bytes hold any such form.
  const auto [end, error] = std::to_chars(text, text + sizeof text, degrees);
  return error == std::errc() ? Utf8ToUtf16(std::string_view(text, std::size_t(end - text))) : u"0";
}

std::u16string Number(int value) { return Utf8ToUtf16(std::to_string(value)); }

// The query that reads a birth's index: its own, on the clock it reads
// (a chart, an uncertainty or a reading may be what makes it read Beijing
// time, with daylight saving taken off), without what changes neither the
// pillars nor the date.
std::optional<SavedQuery> IndexQueryOf(const BirthEntry& birth, std::string& why) {
  Result<SavedQuery> query = QueryOf(birth);
  if (!query) {
    why = query.error().message;
    return std::nullopt;
  }
  QueryOptions& options = query->options;
  // Checked before ClockRead replaces the clock, while the entered clock is still known.
  // birth.clock is set here, because QueryOf fills options.clock only from it.
  if ((options.clock == Clock::kLocal || options.clock == Clock::kSolar) && !options.birthplace) {
    why = "命例的时钟（clock）“" + *birth.clock + "”需要出生地：地名（place）或经度（longitude）。";
    return std::nullopt;
  }
  // The clock becomes the one the full query reads, so the index matches the pillars the saved
  // query shows. The resets below clear every option that changes neither the pillars nor the
  // date.
  options.clock = ClockRead(options);
  options.chart = false;
  options.sex.reset();
  options.uncertainty_minutes.reset();
  options.relations = false;
  options.shensha_set.reset();
  options.flow_year.reset();
  options.flow_month.reset();
  return std::move(*query);
}

std::string TwoDigits(int value) {
  char text[16];
  // %02d pads to two digits, so 3 becomes "03"; a value of 100 still prints all three digits. The
  // 16-byte buffer holds any int.
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

}  // namespace

Result<BirthEntry> BirthEntryOf(const QueryInput& input, const QueryOptions& options) {
  const std::optional<int> year = WholeNumber(input.year);
  const std::optional<int> month = WholeNumber(input.month);
  const std::optional<int> day = WholeNumber(input.day);
  const std::optional<int> hour = WholeNumber(input.hour);
  // Only the year's message quotes the text it got; a bad month, day or hour shares one message.
  if (!year) return Invalid("命例的年份应为整数，而不是“" + Utf16ToUtf8(input.year) + "”。");
  if (!month || !day || !hour) return Invalid("命例的月、日、时应为整数。");
  BirthEntry birth;
  birth.calendar = options.calendar;
  birth.year = *year;
  birth.month = *month;
  birth.day = *day;
  birth.hour = *hour;
  birth.minute = options.minute;
  // The leap flag is kept only for a lunar date, so a Gregorian entry with leap_month set is
  // stored as false; QueryOf applies the same rule.
  birth.leap_month = options.calendar == InputCalendar::kLunar && options.leap_month;
  if (options.clock) birth.clock = std::string(NameOf(*options.clock));
  if (options.birthplace) {
    if (options.birthplace->name) birth.place = Utf16ToUtf8(*options.birthplace->name);
    // The longitude is stored even when the place has a name, so QueryOf can still answer if that
    // name is not a built-in place.
    birth.longitude = options.birthplace->longitude.degrees;
  }
  birth.pillars = options.convention;
  birth.zi = options.zi;
  birth.chart = options.chart;
  birth.uncertainty_minutes = options.uncertainty_minutes;
  birth.relations = options.relations;
  birth.shensha = options.shensha_set;
  birth.flow_year = options.flow_year;
  birth.flow_month = options.flow_month;
  CopyKeptChoices(options, birth.choices);
  return birth;
}

Result<SavedQuery> QueryOf(const BirthEntry& birth, std::optional<Sex> sex) {
  SavedQuery query;
  // The numbers go back as decimal text, the form BirthEntryOf parses: 1985 becomes u"1985".
  query.input = {Number(birth.year), Number(birth.month), Number(birth.day), Number(birth.hour)};
  QueryOptions& options = query.options;
  options.calendar = birth.calendar;
  options.leap_month = birth.calendar == InputCalendar::kLunar && birth.leap_month;
  options.convention = birth.pillars;
  options.minute = birth.minute;
  if (birth.clock) {
    options.clock = ClockNamed(*birth.clock);
    if (!options.clock) return Invalid("命例的时钟（clock）“" + *birth.clock + "”不是本程序认识的时钟。");
  }
  if (birth.place) {
    // A built-in place wins and brings its own longitude. Otherwise the saved longitude is used
    // under the saved name. With neither, the birth is refused.
    if (const Place* place = FindPlace(*birth.place)) {
      options.birthplace = BirthplaceOf(*place);
    } else if (birth.longitude) {
      options.birthplace =
          Birthplace{{*birth.longitude, WrittenLongitude(*birth.longitude)}, Utf8ToUtf16(*birth.place)};
    } else {
      return Invalid("命例的出生地（place）“" + *birth.place + "”不是内置地名，也没有经度（longitude）。");
    }
  } else if (birth.longitude) {
    options.birthplace = Birthplace{{*birth.longitude, WrittenLongitude(*birth.longitude)}, std::nullopt};
  }
  options.zi = birth.zi;
  options.uncertainty_minutes = birth.uncertainty_minutes;
  options.chart = birth.chart;
  // The sex reaches the query only when the chart is shown; otherwise options.sex stays empty.
  if (birth.chart) options.sex = sex;
  // A birth outside 1901-2050 is read over the wide range, as the option
  // queries read it.
  options.wide_range = birth.year < 1901 || birth.year > 2050;
  options.relations = birth.relations;
  options.shensha_set = birth.shensha;
  options.flow_year = birth.flow_year;
  options.flow_month = birth.flow_month;
  CopyKeptChoices(birth.choices, options);
  return query;
}

ChartIndex QueryIndex(const BirthEntry& birth) {
  ChartIndex index;
  // On failure, IndexQueryOf has already written its reason into index.refused.
  const std::optional<SavedQuery> query = IndexQueryOf(birth, index.refused);
  if (!query) return index;
  IndexAnswer answer = AskIndex(query->input, query->options);
  // Any answer without exactly four pillars counts as no result. Its message is kept, or
  // kNoResultMessage is used when the message is empty.
  if (answer.pillars.size() != 4) {
    index.refused = !answer.message.empty() ? answer.message : std::string(kNoResultMessage);
    return index;
  }
  index.pillars = FourPillars{answer.pillars[0], answer.pillars[1], answer.pillars[2], answer.pillars[3]};
  // A year of 0 in the answer leaves solar_date empty.
  if (answer.year != 0) index.solar_date = Date{answer.year, answer.month, answer.day};
  return index;
}

std::optional<FourPillars> QueryPillars(const BirthEntry& birth) { return QueryIndex(birth).pillars; }

std::optional<Date> QuerySolarDate(const BirthEntry& birth) {
  // A Gregorian birth is already its own date; only a lunar one needs the index query.
  if (birth.calendar == InputCalendar::kGregorian) return Date{birth.year, birth.month, birth.day};
  return QueryIndex(birth).solar_date;
}

StoreOptions LibraryStoreOptions() {
  StoreOptions options;
  options.program_version = std::string(kVersion);
  options.index_of = QueryIndex;
  // Each query runs in an engine of its own: the index of an import is
  // computed on every core.
  options.index_threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
  return options;
}

std::string BirthText(const BirthEntry& birth) {
  const bool lunar = birth.calendar == InputCalendar::kLunar;
  std::string text = lunar ? "农历 " : "";
  text += std::to_string(birth.year) + "-" + (lunar && birth.leap_month ? "闰" : "") + TwoDigits(birth.month) + "-" +
          TwoDigits(birth.day) + " ";
  // With a minute, 15 and 30 give "15:30"; without one, "15时". The hour is not padded, so 9:05
  // prints as "9:05".
  text +=
      birth.minute ? std::to_string(birth.hour) + ":" + TwoDigits(*birth.minute) : std::to_string(birth.hour) + "时";
  return text;
}

bool IsPillar(std::string_view text) {
  const std::u16string pillar = Utf8ToUtf16(text);
  // Each stem and branch is one UTF-16 code unit, so a pillar is exactly two; a missing character
  // or an extra one fails here.
  if (pillar.size() != 2) return false;
  const Elements& lists = StemAndBranchElements();
  const std::size_t stem = lists.stems.find(pillar[0]);
  const std::size_t branch = lists.branches.find(pillar[1]);
  // A stem and a branch pair in the cycle when both are yang or both yin.
  return stem != std::u16string::npos && branch != std::u16string::npos && stem % 2 == branch % 2;
}

std::string PillarsText(const std::optional<FourPillars>& pillars) {
  // Without pillars the result is an empty string, not spaces.
  if (!pillars) return {};
  return pillars->year + " " + pillars->month + " " + pillars->day + " " + pillars->hour;
}

}  // namespace velmora
