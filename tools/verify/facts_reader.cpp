/*
 * Turns one query's facts JSON into a Facts record and redraws the nine result lines from that
 * record. ReadFacts pulls each field, cross-checks the lunar month and day names against their
 * numbers, and reports any missing key, wrong type or mismatch in `error` instead of throwing. The
 * record keeps the weekday as one character and joins each pillar into two. DrawLines rebuilds the
 * result text from that record, so the text can be compared with the facts line by line.
 */
#include "tools/verify/facts_reader.h"

#include <nlohmann/json.hpp>

#include "query/text_codec.h"

namespace velmora::verify {
namespace {

using nlohmann::json;

// Index i holds the numeral for i + 1; days 21 to 29 are written with 廿.
const std::u16string kNumerals[] = {u"一",   u"二",   u"三",   u"四",   u"五",   u"六",   u"七",   u"八",
                                    u"九",   u"十",   u"十一", u"十二", u"十三", u"十四", u"十五", u"十六",
                                    u"十七", u"十八", u"十九", u"二十", u"廿一", u"廿二", u"廿三", u"廿四",
                                    u"廿五", u"廿六", u"廿七", u"廿八", u"廿九", u"三十"};
// Ideographic space that separates the pillar pairs, as the result lines write them.
constexpr char16_t kSpace = u'\u3000';

// 1…12 for 正月 … 十二月, 0 if not a month's name.
int MonthOfName(const std::u16string& name) {
  if (name == u"正月") return 1;
  // Month 1 is 正月 rather than 一月, so the loop starts at 二 (i = 1) and returns i + 1; for example,
  // 十二月 is found at i = 11 and gives 12.
  for (int i = 1; i < 12; ++i) {
    if (name == kNumerals[i] + u"月") return i + 1;
  }
  return 0;
}

// 1…30 for 初一 … 三十, 0 if not a day's name.
int DayOfName(const std::u16string& name) {
  for (int i = 0; i < 30; ++i) {
    // Days 1 to 10 take 初, so i = 3 matches 初四 and i = 9 matches 初十; later days stand bare, so 三十
    // at i = 29 gives 30.
    if (name == (i < 10 ? u"初" + kNumerals[i] : kNumerals[i])) return i + 1;
  }
  return 0;
}

std::u16string Text(const json& value) { return Utf8ToUtf16(value.get<std::string>()); }

std::u16string Number(int value) { return Utf8ToUtf16(std::to_string(value)); }

}  // namespace

Facts ReadFacts(const std::string& text) {
  Facts facts;
  // Parsing runs without exceptions; malformed text yields a discarded value, which fails the
  // object test below.
  const json value = json::parse(text, nullptr, false);
  if (!value.is_object()) {
    facts.error = "facts are not a JSON object";
    return facts;
  }
  // A missing key makes at() throw, and a wrong kind makes get() throw. Fields read before the
  // throw keep their values, but error is set.
  try {
    const json& gregorian = value.at("gregorian");
    facts.year = gregorian.at("year").get<int>();
    facts.month_number = gregorian.at("month").get<int>();
    facts.day_number = gregorian.at("day").get<int>();
    facts.hour = gregorian.at("hour").get<int>();
    const std::u16string weekday = Text(gregorian.at("weekday"));
    // Only the character after 星期 is kept: 星期三 becomes 三.
    if (weekday.size() != 3 || !weekday.starts_with(u"星期")) throw std::runtime_error("weekday");
    facts.weekday = weekday.substr(2);

    const json& lunar = value.at("lunar");
    facts.year_pillar = Text(lunar.at("year_name"));
    facts.leap = lunar.at("leap").get<bool>();
    facts.month = lunar.at("month").get<int>();
    facts.day = lunar.at("day").get<int>();
    facts.month_name = Text(lunar.at("month_name"));
    facts.day_name = Text(lunar.at("day_name"));
    facts.hour_branch = Text(lunar.at("hour_branch"));
    // A name lookup returns 0 when nothing matches, so an unknown name also fails here.
    if (MonthOfName(facts.month_name) != facts.month) throw std::runtime_error("lunar month name and number");
    if (DayOfName(facts.day_name) != facts.day) throw std::runtime_error("lunar day name and number");

    for (const json& element : value.at("absent_elements")) facts.absent += Text(element);
    // An empty list takes the same phrase the result line and the checker use.
    if (facts.absent.empty()) facts.absent = u"什么都不缺";

    const json& festival = value.at("spring_festival");
    facts.festival_month = festival.at("month").get<int>();
    facts.festival_day = festival.at("day").get<int>();
    facts.before = Text(festival.at("year_before"));
    facts.after = Text(festival.at("year_after"));

    const char* const kPillars[] = {"year", "month", "day", "hour"};
    for (int i = 0; i < 4; ++i) {
      const json& pillar = value.at("pillars").at(kPillars[i]);
      // Stem and branch are joined into one pillar, for example 甲子, which CycleIndex in the checks
      // expects as exactly two characters.
      facts.pillars[i] = Text(pillar.at("stem")) + Text(pillar.at("branch"));
      // Separators go between pairs only, giving four pairs split by three spaces.
      if (i) facts.elements += kSpace, facts.directions += kSpace;
      facts.elements += Text(pillar.at("stem_element")) + Text(pillar.at("branch_element"));
      facts.directions += Text(pillar.at("stem_direction")) + Text(pillar.at("branch_direction"));
    }
    facts.animal = Text(value.at("zodiac"));
  } catch (const std::exception& problem) {
    facts.error = std::string("facts do not read: ") + problem.what();
  }
  return facts;
}

// Builds the lines from the record's fields alone, with 闰 before a leap month's name and Gregorian
// numbers unpadded, so any difference from the real result text points to a line that disagrees
// with its facts.
std::vector<std::u16string> DrawLines(const Facts& f) {
  const std::u16string sp(1, kSpace);
  return {u"查询结果：",
          u"公历：" + Number(f.year) + u"年" + Number(f.month_number) + u"月" + Number(f.day_number) + u"日（星期" +
              f.weekday + u"）" + Number(f.hour) + u"点",
          u"农历：" + f.year_pillar + u"年" + (f.leap ? u"闰" : u"") + f.month_name + f.day_name + u"日" +
              f.hour_branch + u"时",
          u"五行缺：" + f.absent,
          u"春节：" + Number(f.festival_month) + u"月" + Number(f.festival_day) + u"日 节前：" + f.before +
              u"年 节后：" + f.after + u"年",
          u"八字：" + f.pillars[0] + sp + f.pillars[1] + sp + f.pillars[2] + sp + f.pillars[3],
          u"五行：" + f.elements,
          u"方位：" + f.directions,
          u"生肖：" + f.animal};
}

}  // namespace velmora::verify
