/*
 * Keeps one table of rows, one per option, which drives reading the command line, writing options
 * back as text, checking their combinations and printing --help. Each row reaches into
 * QueryOptions through get and set lambdas that trade ints, with kNotGiven for an option at its
 * default, or through read and text for options taking free text. A word row's OptionWord entries
 * map a word to the int its set lambda turns into the request's enum. ReadOptionValue goes from a
 * value to the options, OptionValueText and OptionGiven go back, and CheckOptionCombinations then
 * checks the options as a whole.
 */
#include "velmora/option_table.h"

#include <array>

#include "query/places.h"
#include "query/text_codec.h"

namespace velmora {
namespace {

// ---- Value words. Each choice's first word is its name; the choice is the
// request's enum as a number.

constexpr OptionWord kClockWords[] = {
    {"beijing", int(Clock::kBeijing), "北京时间：1929 年起为 UTC+8，之前为北京地方平时（UTC+7:45:40），去掉夏令时"},
    {"utc8", int(Clock::kUtc8), "东八区时间：各年都按 UTC+8，照钟面读，不去夏令时（多数软件的做法）"},
    {"xinjiang", int(Clock::kXinjiang), "新疆时间（UTC+6）"},
    {"local", int(Clock::kLocal), "出生地的地方平太阳时（需 --longitude 或 --place）"},
    {"solar", int(Clock::kSolar), "出生地的真太阳时，如旧时以时辰记的出生（需 --longitude 或 --place）"},
};

// These words carry no help, so OptionsUsage prints no word lines for them and --zi's help spells
// them out itself; WordList still names them, as "23 或 split".
constexpr OptionWord kZiWords[] = {
    {"23", int(ZiConvention::kAt23), ""},
    {"split", int(ZiConvention::kSplit), ""},
};

// The sex as people write it: the English word, 男 女, 乾 坤.
constexpr OptionWord kSexWords[] = {
    {"male", int(Sex::kMale), ""}, {"female", int(Sex::kFemale), ""}, {"男", int(Sex::kMale), ""},
    {"女", int(Sex::kFemale), ""}, {"乾", int(Sex::kMale), ""},       {"坤", int(Sex::kFemale), ""},
};

// The window's 年份范围: 1901—2050, or 1645—2200.
constexpr OptionWord kRangeWords[] = {
    {"1901-2050", 0, ""},
    {"1645-2200", 1, ""},
};
// The 起运 reckonings (script/conventions.js names them too).
constexpr OptionWord kReckoningWords[] = {
    {"minutes", int(LuckReckoning::kMinutes), "三天为一年，精确到秒：每 30 秒一小时，余秒每秒两分钟"},
    {"whole-minutes", int(LuckReckoning::kWholeMinutes),
     "按整分钟：每 4320 分钟一年、360 分钟一月、12 分钟一天，余下每分钟两小时"},
    {"china95", int(LuckReckoning::kChina95), "同上，只算年、月、日，不计小时"},
    {"shichen", int(LuckReckoning::kShichen), "按日期与时辰：相差一天为四个月，一个时辰为十天"},
};

// No help here either: --luck-month-end's own help line names clamp and roll.
constexpr OptionWord kMonthEndWords[] = {
    {"clamp", int(LuckMonthEnd::kClamp), ""},
    {"roll", int(LuckMonthEnd::kRoll), ""},
};

// The element 午未六合 makes.
constexpr OptionWord kWuweiWords[] = {
    {"土", int(WuweiElement::kEarth), ""},
    {"火", int(WuweiElement::kFire), ""},
};

// ---- Readers of the options that take a text.

std::optional<OptionProblem> ReadLongitudeOption(std::string_view value, QueryOptions& options) {
  // ReadLongitude takes UTF-16, so the UTF-8 value is converted first; a text it cannot read is
  // refused with kBadLongitude, turned back into UTF-8 for the message.
  const std::optional<Longitude> longitude = ReadLongitude(Utf8ToUtf16(value));
  // The calendar's own words, as the window shows them.
  if (!longitude) return OptionProblem{Utf16ToUtf8(kBadLongitude), false, false};
  // Replaces any birthplace already set, a place's name included, so whichever of --longitude and
  // --place is read last decides the birthplace.
  options.birthplace = Birthplace{*longitude, std::nullopt};
  return std::nullopt;
}

// A built-in place by any of its names; one not known is answered with the
// nearest names, or with the longitude to give instead.
std::optional<OptionProblem> ReadPlaceOption(std::string_view value, QueryOptions& options) {
  // A known place fills the whole birthplace, its longitude and its name, through BirthplaceOf.
  if (const Place* place = FindPlace(value)) {
    options.birthplace = BirthplaceOf(*place);
    return std::nullopt;
  }
  std::string known;
  // Joins the near places as name（pinyin）, separated by 、; for two places the list reads like
  // A（a）、B（b）.
  for (const Place* near : NearestPlaces(value)) {
    known += (known.empty() ? "" : "、") + Utf16ToUtf8(near->name) + "（" + near->pinyin + "）";
  }
  // With nothing near, the message points to --longitude instead, with an example value.
  if (known.empty()) {
    return OptionProblem{"不认识的地名“" + std::string(value) +
                             "”，内置地名中也没有相近的。请用 --longitude 给出出生地的经度（东经为正，西经为负），如 "
                             "--longitude 87.6。",
                         false};
  }
  return OptionProblem{
      "不认识的地名“" + std::string(value) + "”。相近的有：" + known + "。也可用 --longitude 给出经度。", false};
}

// A 神煞 set by its name; the calendar checks that it has the set.
std::optional<OptionProblem> ReadShenshaOption(std::string_view value, QueryOptions& options) {
  // Only emptiness is refused here; the name itself is stored in shensha_set as given.
  if (value.empty()) return OptionProblem{"--shensha= 后面应有规则集的名字。"};
  options.shensha_set = std::string(value);
  return std::nullopt;
}

// The set of relations by its name; the calendar checks that it has the
// set. The usual set is the one --relations lists unnamed, so naming it asks
// the same.
std::optional<OptionProblem> ReadRelationsOption(std::string_view value, QueryOptions& options) {
  // Naming a set also turns the relations on, as --relations alone does.
  if (value.empty()) return OptionProblem{"--relations= 后面应有规则集的名字。"};
  options.relations = true;
  // The default set is stored as no set at all, so naming it and a bare --relations leave the
  // options equal, and the row's text lambda still gives the default name back.
  if (value == kDefaultRelationSet)
    options.relation_set.reset();
  else
    options.relation_set = std::string(value);
  return std::nullopt;
}

// 午未's element is a choice of the relations, which the 流年 also reads.
std::optional<OptionProblem> CheckWuweiHasRelations(const QueryOptions& options) {
  // Passes when 午未 keeps its default element, or when --relations or --year is also given; only a
  // changed element without either is refused.
  if (options.wuwei == WuweiElement::kEarth || options.relations || options.flow_year) return std::nullopt;
  // Given alone, --wuwei 火 ends here.
  return OptionProblem{"--wuwei 只与 --relations 或 --year 同用。"};
}

// The local sun's clocks read the birthplace's longitude.
std::optional<OptionProblem> CheckClockHasPlace(const QueryOptions& options) {
  // Refused only when the clock is local or solar and no birthplace was given; an unset clock or
  // any other clock passes.
  if (!options.clock || (*options.clock != Clock::kLocal && *options.clock != Clock::kSolar) || options.birthplace)
    return std::nullopt;
  return OptionProblem{"--clock " + std::string(NameOf(*options.clock)) +
                           " 需要出生地：请用 --longitude 度（如 --longitude 87.6）或 --place 地名（如 --place "
                           "乌鲁木齐）给出。",
                       false};
}

// A switch that is off reads as not given, so OptionGiven and OptionValueText treat it like an
// absent flag; on reads as 1, the value the set lambdas compare with.
int Given(bool given) { return given ? 1 : kNotGiven; }
// An unset number reads as not given; a set one is handed on as its value.
int Given(const std::optional<int>& value) { return value ? *value : kNotGiven; }

// Every member of a row has its default, so a row names only what it sets;
// GCC warns of the members a designated initializer leaves out all the same.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// clang-format off
// One row per option, in the order --help lists them. The help texts are
// --help's lines as they are printed; a kWord row's word lines come between
// `help` and `help_more`.
constexpr OptionRow kRows[] = {
    {.flag = "--solar-terms",
     .help = "--solar-terms  按节气排年柱、月柱（立春换年，交节换月，精确到秒），结果多一行节令。\n"
             "               例：velmora-query --solar-terms 1985 2 4 5:30\n",
     .with_find = true,
     .request_key = "pillars", .modules = "terms",
     .control = "RadioButton_SolarTerms", .setting = "solar_terms",
     .kept_as = "pillars",
     .get = [](const QueryOptions& o) { return Given(o.convention == PillarConvention::kSolarTerms); },
     .set = [](QueryOptions& o, int on) {
       // Any value other than 1 goes back to the lunar-month convention, so setting kNotGiven or 0
       // resets the row.
       o.convention = on == 1 ? PillarConvention::kSolarTerms : PillarConvention::kLunarMonths;
     }},
    {.flag = "--lunar",
     .help = "--lunar        年 月 日 为农历日期（日 1 到 30），闰月写作 闰4。\n"
             "               例：velmora-query --lunar 2020 闰4 1 12\n",
     .request_key = "calendar", .modules = "lunar_input",
     .control = "RadioButton_NL", .setting = "lunar",
     .kept_as = "calendar",
     .get = [](const QueryOptions& o) { return Given(o.calendar == InputCalendar::kLunar); },
     .set = [](QueryOptions& o, int on) { o.calendar = on == 1 ? InputCalendar::kLunar : InputCalendar::kGregorian; }},
    {.flag = "--leap",
     .help = "--leap         与 --lunar 同用：月为闰月（不便输入“闰”字时用）。\n"
             "               例：velmora-query --lunar --leap 2020 4 1 12\n",
     .needs = "--lunar",
     .request_key = "leap",
     .control = "CheckBox_Leap", .setting = "leap",
     .kept_as = "leap_month",
     .get = [](const QueryOptions& o) { return Given(o.leap_month); },
     .set = [](QueryOptions& o, int on) { o.leap_month = on == 1; }},
    {.flag = "--longitude", .form = OptionForm::kText,
     .help = "--longitude 度 按出生地经度（东经为正，-180 到 180）换算真太阳时，以真太阳时排日柱、时柱，结果多一行真太阳时。\n"
             "               例：velmora-query --longitude 87.6 1985 2 23 15\n",
     .with_find = true,
     .request_key = "longitude",
     .control = "Edit_Longitude", .setting = "longitude",
     .kept_as = "longitude",
     .read = ReadLongitudeOption,
     .text = [](const QueryOptions& o) {
       // Gives the longitude as it was written, not the number, so writing it back keeps the
       // user's spelling; a birthplace from --place also makes this row read as given, with that
       // place's longitude text.
       return o.birthplace ? Utf16ToUtf8(o.birthplace->longitude.written) : std::string();
     }},
    {.flag = "--place", .form = OptionForm::kText,
     .help = "--place 地名   同上，取内置地名的经度：中文、拼音或常见拼法（如 乌鲁木齐、wulumuqi、Urumqi），\n"
             "               空格不计，拼写另不计大小写、连字符与撇号。不认识的地名列出相近的内置地名（如有）。\n"
             "               例：velmora-query --place 哈尔滨 1985 2 23 15\n",
     .with_find = true,
     .request_key = "place",
     .control = "ComboBox_Place", .setting = "place",
     .kept_as = "place",
     .read = ReadPlaceOption,
     .text = [](const QueryOptions& o) {
       // Empty for a birthplace given by --longitude, which keeps no name.
       return o.birthplace && o.birthplace->name ? Utf16ToUtf8(*o.birthplace->name) : std::string();
     }},
    // The window's switch for the birthplace (true solar time): the two rows
    // above read their controls only while it is on.
    {.section = 0, .with_find = true,
     .control = "CheckBox_TrueSolar", .setting = "true_solar",
     .kept_as = "place longitude",
     .get = [](const QueryOptions& o) { return Given(o.birthplace.has_value()); },
     .set = [](QueryOptions& o, int on) { if (on != 1) o.birthplace.reset(); }},
    {.flag = "--clock", .form = OptionForm::kWord, .words = kClockWords,
     .help = "--clock 时钟   所给时间所用的时钟（默认 beijing）：\n",
     .help_more = "               按节气排时，年柱、月柱按出生的绝对时刻与节气比较；农历日期、日柱、时柱按该时钟的标准时间，\n"
                  "               有出生地时按真太阳时。带 --lunar、--solar-terms、出生地、--clock、--zi split、--uncertainty\n"
                  "               或 --chart 的查询都如此换算；不带这些选项（只给分钟或只用 --json）时照所给钟点排。\n"
                  "               例：velmora-query --place wulumuqi --clock xinjiang 1985 2 23 13\n",
     .with_find = true, .check = CheckClockHasPlace,
     .request_key = "clock",
     .control = "ComboBox_Clock", .setting = "clock",
     .kept_as = "clock",
     .get = [](const QueryOptions& o) { return o.clock ? int(*o.clock) : kNotGiven; },
     .set = [](QueryOptions& o, int clock) { o.clock = Clock(clock); }},
    {.flag = "--zi", .form = OptionForm::kWord, .words = kZiWords,
     .refused = "只能是 23（23点换日，默认）或 split（早晚子时）",
     .help = "--zi split     早晚子时：23 点到 24 点仍是当天的日柱，时柱为子时、天干随次日。默认 --zi 23：23 点换日。\n",
     .with_find = true,
     .request_key = "zi",
     .control = "ComboBox_Zi", .setting = "zi",
     .kept_as = "zi",
     .get = [](const QueryOptions& o) { return o.zi == ZiConvention::kSplit ? int(o.zi) : kNotGiven; },
     .set = [](QueryOptions& o, int zi) { o.zi = ZiConvention(zi); }},
    {.flag = "--uncertainty", .form = OptionForm::kNumber, .low = 1, .high = 180,
     .refused = "应为 1 到 180 之间的整数（分钟）",
     .help = "--uncertainty 分钟  出生时间前后的误差（1 到 180 分钟）：列出这段时间内八字变化的每个时刻与此后的八字。\n"
             "               例：velmora-query --solar-terms --uncertainty 30 1985 2 4 5:00\n",
     .request_key = "uncertainty", .modules = "uncertainty terms",
     .control = "SpinBox_Uncertainty", .setting = "uncertainty",
     .kept_as = "uncertainty_minutes",
     .get = [](const QueryOptions& o) { return Given(o.uncertainty_minutes); },
     .set = [](QueryOptions& o, int minutes) { o.uncertainty_minutes = minutes; }},
    // The window asks for the chart with its own button, which opens the
    // chart window.
    {.flag = "--chart",
     .help = "--chart        在结果后附命盘（按节气排）：十神、藏干、纳音、十二长生、空亡、胎元、胎息、命宫、身宫。\n",
     .request_key = "chart", .modules = "chart chart_text uncertainty terms",
     .kept_as = "chart",
     .get = [](const QueryOptions& o) { return Given(o.chart); },
     .set = [](QueryOptions& o, int on) { o.chart = on == 1; }},
    // The window's control is the group of the three radio buttons; each
    // names its word by its property "choice" (none: not given).
    {.flag = "--gender", .form = OptionForm::kWord, .words = kSexWords,
     .refused = "只能是 male、female（或 男、女，乾、坤）",
     .help = "--gender 性别  与 --chart 同用：male 或 female（也可写 男、女，乾、坤），命盘另排大运、流年与小运。\n"
             "               例：velmora-query --chart --gender male 1985 2 23 15\n",
     .needs = "--chart",
     .request_key = "sex",
     .control = "GroupBox_Chart", .setting = "luck", .chart_only = true,
     .kept_as = "chart.sex",
     .get = [](const QueryOptions& o) { return o.sex ? int(*o.sex) : kNotGiven; },
     .set = [](QueryOptions& o, int sex) { o.sex = Sex(sex); }},
    // The chart window shows the relations with every chart, of the set
    // chosen on the options page. The set's names are the calendar's
    // (script/relations.js), which checks the name.
    {.flag = "--relations", .form = OptionForm::kOptionalText,
     .help = "--relations [规则集]\n"
             "               刑冲合会：四柱之间的天干五合、相冲，地支六合、三合、半合、拱合、三会、六冲、刑、六害、六破；\n"
             "               带 --chart 时另列与当年（或 --year 所给之年）的大运、流年之间的关系。\n"
             "               规则集默认 常用（以上各种）；全 另加暗合、天干相克、伏吟、反吟、双合、双冲。\n"
             "               也可写 --relations=名字。\n",
     .fallback = kDefaultRelationSet,
     .request_key = "relations", .modules = "chart_readings relations reading_text",
     .control = "ComboBox_Relations", .setting = "relations", .chart_only = true,
     .read = ReadRelationsOption,
     .text = [](const QueryOptions& o) {
       // With the relations on and no set named, reports the default set by name, matching how
       // ReadRelationsOption stores it.
       return o.relations ? o.relation_set.value_or(std::string(kDefaultRelationSet)) : std::string();
     }},
    // The set's names are the calendar's (script/shensha_sets.js), which
    // checks the name; the window offers them as its list reads them.
    {.flag = "--shensha", .form = OptionForm::kOptionalText,
     .help = "--shensha [规则集]  神煞，按所给规则集（默认 常用；名字不含数字，也可写 --shensha=名字）列于各柱。\n",
     .fallback = kDefaultShenshaSet,
     .request_key = "shensha", .modules = "chart_readings shensha reading_text",
     .control = "ComboBox_Shensha", .setting = "shensha", .chart_only = true,
     .read = ReadShenshaOption,
     .text = [](const QueryOptions& o) { return o.shensha_set.value_or(std::string()); }},
    // The chart window chooses the year and the month of the 流年 itself.
    {.flag = "--year", .form = OptionForm::kNumber, .low = 1645, .high = 2200,
     .refused = "应为 1645 到 2200 之间的公历年份（历表自1645年1月28日至2200年12月31日）", .missing_is_empty = true,
     .help = "--year N       流年 N（1645 到 2200）：其干支、大运，立春起按节分的十二个流月（起止时刻精确到分钟，中国民用时）\n"
             "               及其与四柱的关系。\n",
     .request_key = "flow_year", .modules = "chart_readings relations flow reading_text",
     .kept_as = "flow_year",
     .get = [](const QueryOptions& o) { return Given(o.flow_year); },
     .set = [](QueryOptions& o, int year) { o.flow_year = year; }},
    {.flag = "--month", .form = OptionForm::kNumber, .low = 1, .high = 12,
     .refused = "应为 1 到 12 之间的整数（寅月为 1）", .missing_is_empty = true,
     .help = "--month K      与 --year 同用：第 K 个流月（寅月为 1）的流日，自交节之日至下一节的前一日，每日的日柱。\n"
             "               例：velmora-query --chart --gender male --relations --shensha --year 2026 --month 3 1985 2 23 15\n",
     .needs = "--year",
     .request_key = "flow_month",
     .kept_as = "flow_month",
     .get = [](const QueryOptions& o) { return Given(o.flow_month); },
     .set = [](QueryOptions& o, int month) { o.flow_month = month; }},
    {.flag = "--day", .form = OptionForm::kNumber, .low = 1, .high = 31,
     .refused = "应为 1 到 31 之间的整数（流月的第几天，交节之日为 1）",
     .help = "--day D        与 --month 同用：该流月的第 D 天（交节之日为 1）：其十二个时辰的干支（流时），\n"
             "               并列与该日的关系。\n",
     .needs = "--month",
     .request_key = "flow_day",
     .kept_as = "flow_day",
     .get = [](const QueryOptions& o) { return Given(o.flow_day); },
     .set = [](QueryOptions& o, int day) { o.flow_day = day; }},
    {.flag = "--shensha-sets", .scope = OptionScope::kProgram,
     .help = "--shensha-sets 列出每个神煞规则集及其各条（查法与出处）和可加的变体，可与 --json 同用。\n"
             "               神煞规则集可加变体，以 + 连接，如 --shensha 全+阴刃前+不自见。\n"},
    {.flag = "--wuwei", .form = OptionForm::kWord, .words = kWuweiWords,
     .help = "--wuwei 五行   午未六合所化：土（默认）或 火。与 --relations 或 --year 同用。\n",
     .check = CheckWuweiHasRelations,
     .request_key = "wuwei",
     .control = "ComboBox_Wuwei", .setting = "wuwei", .chart_only = true,
     .kept_as = "wuwei",
     .get = [](const QueryOptions& o) { return o.wuwei == WuweiElement::kEarth ? kNotGiven : int(o.wuwei); },
     .set = [](QueryOptions& o, int element) { o.wuwei = WuweiElement(element); }},
    {.flag = "--luck-reckoning", .form = OptionForm::kWord, .words = kReckoningWords,
     .help = "--luck-reckoning 算法  与 --chart 同用，起运的算法（默认 minutes）：\n",
     .needs = "--chart",
     .request_key = "luck",
     .control = "ComboBox_Reckoning", .setting = "luck_reckoning", .chart_only = true,
     .kept_as = "luck",
     .get = [](const QueryOptions& o) { return o.luck == LuckReckoning::kMinutes ? kNotGiven : int(o.luck); },
     .set = [](QueryOptions& o, int reckoning) { o.luck = LuckReckoning(reckoning); }},
    {.flag = "--luck-month-end", .form = OptionForm::kWord, .words = kMonthEndWords,
     .help = "--luck-month-end clamp|roll  交运落在月末之后时：clamp 取该月最后一天（默认），roll 顺延到下月。\n",
     .needs = "--chart",
     .request_key = "luck_month_end",
     .control = "ComboBox_MonthEnd", .setting = "luck_month_end", .chart_only = true,
     .kept_as = "luck_month_end",
     .get = [](const QueryOptions& o) {
       // clamp is the default, so it reads as not given and is not written back; only roll is.
       return o.luck_month_end == LuckMonthEnd::kClamp ? kNotGiven : int(o.luck_month_end);
     },
     .set = [](QueryOptions& o, int rule) { o.luck_month_end = LuckMonthEnd(rule); }},
    {.flag = "--decades", .form = OptionForm::kNumber, .low = 8, .high = 12,
     .refused = "应为 8 到 12 之间的整数",
     .help = "--decades N    大运排几步（8 到 12，默认 10）。\n",
     .needs = "--chart",
     .request_key = "decades",
     .control = "ComboBox_Decades", .setting = "decades", .chart_only = true,
     .kept_as = "decades",
     .get = [](const QueryOptions& o) { return Given(o.decades); },
     .set = [](QueryOptions& o, int count) { o.decades = count; }},
    {.flag = "--ruling-stem",
     .help = "--ruling-stem  与 --chart 同用：命盘另列人元司令（出生之日当令的天干）。\n",
     .needs = "--chart",
     .request_key = "ruling_stem",
     .kept_as = "ruling_stem",
     .get = [](const QueryOptions& o) { return Given(o.ruling_stem_line); },
     .set = [](QueryOptions& o, int on) { o.ruling_stem_line = on == 1; }},
    // The years the reverse lookup searches; --find's help and the usage's
    // line name them.
    {.flag = "--from", .form = OptionForm::kNumber, .low = 1645, .high = 2200,
     .refused = "应为 1645 到 2200 之间的公历年份（历表自1645年1月28日至2200年12月31日）", .missing_is_empty = true,
     .section = 0, .with_find = true,
     .get = [](const QueryOptions& o) { return Given(o.find_from); },
     .set = [](QueryOptions& o, int year) { o.find_from = year; }},
    {.flag = "--to", .form = OptionForm::kNumber, .low = 1645, .high = 2200,
     .refused = "应为 1645 到 2200 之间的公历年份（历表自1645年1月28日至2200年12月31日）", .missing_is_empty = true,
     .section = 0, .with_find = true,
     .get = [](const QueryOptions& o) { return Given(o.find_to); },
     .set = [](QueryOptions& o, int year) { o.find_to = year; }},
    // The window's 年份范围: the years 1645-2200 for a query with no other
    // option too (every option query has them). A saved chart reads them
    // when its year is outside 1901-2050.
    {.form = OptionForm::kWord, .words = kRangeWords, .section = 0,
     .control = "ComboBox_Range", .setting = "range",
     .kept_as = "year",
     .get = [](const QueryOptions& o) { return o.wide_range ? 1 : kNotGiven; },
     .set = [](QueryOptions& o, int wide) { o.wide_range = wide == 1; }},
    // The minute has no flag: the command line writes it in the hour (时:分).
    {.form = OptionForm::kNumber, .low = 0, .high = 59, .section = 0,
     .request_key = "minute",
     .control = "SpinBox_Minute", .setting = "minute",
     .kept_as = "minute",
     .get = [](const QueryOptions& o) { return Given(o.minute); },
     .set = [](QueryOptions& o, int minute) { o.minute = minute; }},

    // ---- The program's options: how velmora-query runs and writes.
    {.flag = "--find", .scope = OptionScope::kProgram,
     .help = "--find         八字反查：由三柱（年、月、日）或四柱干支找出 1645年1月28日至2200年12月31日间\n"
             "               （或 --from 年 至 --to 年之间）按节气排得这些柱的每一段时间，\n"
             "               起时在内、止时不在内，精确到秒，并说明每个边界的由来（交节、换时辰、子时换日、范围起止）。\n"
             "               干支可分开写或连写；可与 --zi、--clock、--place、--longitude、--json、--batch 同用，\n"
             "               时间按 --clock 所给的时钟。不可能的组合（不合五虎遁、五鼠遁或阴阳）说明原因，退出码为 2；\n"
             "               范围内找不到时说明年柱、月柱在范围外最近出现的年份，退出码为 1。\n"
             "               例：velmora-query --find 乙丑 戊寅 癸巳 庚申　　velmora-query --find 乙丑戊寅癸巳\n"},
    {.flag = "--almanac", .scope = OptionScope::kProgram,
     .help = "--almanac      黄历：年 月 日 给出当天的建除、黄道黑道（日与十二时辰）、二十八宿、九星、彭祖百忌、冲煞、胎神、\n"
             "               喜神福神财神贵神方位、七十二候、月相（朔望弦的时刻）、数九三伏梅雨、节日节气、宜忌与神煞\n"
             "               （协纪辨方）；年 月 给出该月每天一行。月按节（交节之日起）。与 --batch 同用时每行一个 年 月 日。\n"
             "               例：velmora-query --almanac 2026 12 15　　velmora-query --almanac 2026 12\n"},
    {.flag = "--batch", .scope = OptionScope::kProgram,
     .help = "--batch   从标准输入逐行读取查询，每行四项以制表符分隔（年、月、日、时）；\n"
             "          与 --find 同用时每行一个八字。\n"
             "          每行输出一行：结果各行（含选项所加的行与命盘）以制表符相连，或 error、制表符与原因。\n"
             "          超过 1 MB 的行只输出 error；读不了标准输入时在标准错误说明原因，退出码为 1。\n",
     .section = 2},
    {.flag = "--jobs", .scope = OptionScope::kProgram, .form = OptionForm::kNumber, .low = 1, .high = 256,
     .refused = "应为 1 到 256 之间的整数", .missing_is_empty = true,
     .help = "--jobs N  批量查询同时使用的线程数（1 到 256），默认为处理器核数，多于核数的 4 倍时按 4 倍；\n"
             "          输出顺序与输入相同。\n",
     .section = 2},
    {.flag = "--json", .scope = OptionScope::kProgram,
     .help = "--json    以 JSON 输出：单次查询输出一个对象，批量查询每行输出一个对象（JSON Lines），\n"
             "          出错时对象含 error 字段。例：velmora-query --json 1985 2 23 15\n",
     .section = 2},
    // The usage's first lines name these two.
    {.flag = "--help", .alias = "-h", .scope = OptionScope::kProgram, .section = 0},
    {.flag = "--version", .scope = OptionScope::kProgram, .section = 0},

    // ---- The chart library's commands (命例库) and what they take; the
    // command line reads their values (cli/library_commands.cpp).
    {.flag = "--save", .scope = OptionScope::kLibrary, .form = OptionForm::kText, .glued = true,
     .help = "--save 姓名 [--note 备注] [--tag 标签]… [查询选项] 年 月 日 时\n"
             "               保存一个命例（出生时间与全部查询选项，含 --relations、--shensha、--year、--month），\n"
             "               输出“已保存命例 编号：姓名”（带 --json 时输出该命例的 JSON）。--gender 在此可不带 --chart。\n"
             "               姓名、备注、标签以 -- 开头时须连写，如 --save=--x。\n"
             "               例：velmora-query --save 张三 --tag 客户 --solar-terms --gender male 1985 2 23 15:30\n",
     .section = 3},
    {.flag = "--note", .scope = OptionScope::kLibrary, .form = OptionForm::kText, .glued = true,
     .help = "--note 备注    与 --save 同用：命例的备注。\n", .section = 3},
    {.flag = "--tag", .scope = OptionScope::kLibrary, .form = OptionForm::kText, .glued = true,
     .help = "--tag 标签     与 --save 同用：给命例加标签，可多次给出；与 --list 同用：只列出带此标签的命例。\n",
     .section = 3},
    {.flag = "--list", .scope = OptionScope::kLibrary,
     .help = "--list         列出命例，每行一个：编号、姓名、出生时间、四柱（以制表符分隔）。可加以下条件，须全部满足：\n",
     .section = 3},
    {.flag = "--search", .scope = OptionScope::kLibrary, .form = OptionForm::kText,
     .help = "--search 文字  姓名、备注或标签含此文字（照字面比较，英文字母不分大小写）。\n", .section = 3},
    {.flag = "--pillar", .scope = OptionScope::kLibrary, .form = OptionForm::kText,
     .help = "--pillar 干支  四柱中有此柱，如 癸巳；指定柱位写作 年:乙丑、月:戊寅、日:癸巳、时:庚申。可多次给出。\n",
     .section = 3},
    {.flag = "--born", .scope = OptionScope::kLibrary, .form = OptionForm::kText,
     .help = "--born 起..止  公历出生日期在此范围内（含两端），每端写作 YYYY、YYYY-MM 或 YYYY-MM-DD，可空一端。\n"
             "               例：velmora-query --list --pillar 日:癸巳 --born 1980..1990\n",
     .section = 3},
    {.flag = "--show", .scope = OptionScope::kLibrary, .form = OptionForm::kText,
     .help = "--show 编号    按保存的选项查询该命例（另加 --chart 时附命盘）。\n", .section = 3},
    {.flag = "--delete", .scope = OptionScope::kLibrary, .form = OptionForm::kText,
     .help = "--delete 编号  删除该命例。\n", .section = 3},
    {.flag = "--export", .scope = OptionScope::kLibrary, .form = OptionForm::kText,
     .help = "--export 文件  把全部命例导出为 JSON Lines（每行一个命例）；文件为 - 时写到标准输出。\n", .section = 3},
    {.flag = "--import", .scope = OptionScope::kLibrary, .form = OptionForm::kText,
     .help = "--import 文件  导入 JSON Lines 文件（- 为标准输入）：报告添加、跳过的重复与拒绝的行（附行号与原因）。\n",
     .section = 3},
    {.flag = "--library", .scope = OptionScope::kLibrary, .form = OptionForm::kText,
     .help = "--library 文件 使用另一个命例库文件（也可用环境变量 VELMORA_LIBRARY 指定）。\n", .section = 3},
};
// clang-format on
#pragma GCC diagnostic pop

}  // namespace

// The table in --help order; a row's position is also the order in which the combination checks
// and the --find refusal meet it.
std::span<const OptionRow> OptionRows() { return kRows; }

const OptionRow* OptionNamed(std::string_view flag) {
  // Empty text finds no row; otherwise it could match a row that gives no flag or no alias.
  if (flag.empty()) return nullptr;
  for (const OptionRow& row : kRows) {
    // Matches the alias too, so -h finds the --help row; the first match in table order wins.
    if (row.flag == flag || row.alias == flag) return &row;
  }
  return nullptr;
}

// Reads a row's number, or nothing when the text is not a whole number from low to high.
std::optional<int> OptionNumber(const OptionRow& row, std::string_view value) {
  // Saturates past the range, so that no run of digits overflows.
  int number = 0;
  for (char c : value) {
    // Only decimal digits pass: no sign, no spaces, no decimal point; leading zeros are allowed,
    // so --month 03 reads as 3.
    if (c < '0' || c > '9') return std::nullopt;
    // Once the number exceeds high it stops growing: with high 180, 99999 goes 9, 99, 999 and
    // stays 999, refused below instead of overflowing int.
    number = number > row.high ? number : number * 10 + (c - '0');
  }
  // An empty value is refused here, after the loop, since the loop leaves it at 0, which lies in
  // range for the minute's low of 0.
  if (value.empty() || number < row.low || number > row.high) return std::nullopt;
  return number;
}

// Builds the refusal for a bad word or number, quoting the value as given.
OptionProblem RefusedValue(const OptionRow& row, std::string_view value) {
  // A row without its own refusal text lists its words instead: --clock x gives "--clock 只能是
  // beijing、utc8、xinjiang、local 或 solar，而不是“x”。".
  const std::string expected = row.refused.empty() ? "只能是 " + WordList(row) : std::string(row.refused);
  return OptionProblem{std::string(row.flag) + " " + expected + "，而不是“" + std::string(value) + "”。"};
}

// Applies one flag's value to the options by the row's form, returning the problem to report, or
// nothing when the value was taken.
std::optional<OptionProblem> ReadOptionValue(const OptionRow& row, std::string_view value, QueryOptions& options) {
  switch (row.form) {
    case OptionForm::kSwitch:
      // A switch ignores the value and sets 1, which the set lambdas read as on.
      row.set(options, 1);
      return std::nullopt;
    case OptionForm::kWord:
      for (const OptionWord& word : row.words) {
        // A byte-for-byte match, so case counts: Male is refused though male is a word.
        if (word.word == value) {
          row.set(options, word.choice);
          return std::nullopt;
        }
      }
      return RefusedValue(row, value);
    case OptionForm::kNumber:
      // Digits and range are checked by OptionNumber against the row's low and high.
      if (const std::optional<int> number = OptionNumber(row, value)) {
        row.set(options, *number);
        return std::nullopt;
      }
      return RefusedValue(row, value);
    case OptionForm::kText:
    case OptionForm::kOptionalText:
      // Both text forms go to the row's own reader, which both sets the options and makes any
      // complaint.
      return row.read(value, options);
  }
  // Reached only for a form value outside the cases above; it then changes nothing.
  return std::nullopt;
}

// The reverse of ReadOptionValue: the option's current value as the text the command line would
// take, or empty when it is at its default.
std::string OptionValueText(const OptionRow& row, const QueryOptions& options) {
  // A text lambda takes precedence, so text rows write back exactly what they hold, such as a
  // longitude's written form.
  if (row.text) return row.text(options);
  // Rows with neither get nor text, like the program's options, have no value to write.
  if (!row.get) return {};
  const int value = row.get(options);
  // An option at its default writes nothing, so only changed options come back as text.
  if (value == kNotGiven) return {};
  switch (row.form) {
    case OptionForm::kSwitch:
      return "1";
    case OptionForm::kWord:
      // The first word with this choice is its name, since names come first: Sex::kMale writes
      // male, never 男 or 乾.
      for (const OptionWord& word : row.words) {
        if (word.choice == value) return std::string(word.word);
      }
      return {};
    // Numbers are written in decimal: --uncertainty 30 gives "30".
    default:
      return std::to_string(value);
  }
}

// Whether the row's option differs from its default; CheckOptionCombinations and
// OptionRefusedByFind both ask this.
bool OptionGiven(const OptionRow& row, const QueryOptions& options) {
  // With a get lambda, given means anything but kNotGiven, whatever text the row may also have.
  if (row.get) return row.get(options) != kNotGiven;
  // Otherwise only a text row with nonempty text counts; rows with neither are never given.
  return row.text && !row.text(options).empty();
}

// The distinct choices of a word row, joined for messages such as RefusedValue's.
std::string WordList(const OptionRow& row) {
  // Each choice once, by its name (its first word).
  std::string list;
  // Counts the distinct choices first, so that the last name can be joined with 或 instead of 、.
  std::size_t named = 0, count = 0;
  for (std::size_t i = 0; i < row.words.size(); ++i) {
    bool first = true;
    // A word is its choice's first when no earlier word has the same choice; for the sex words
    // that is male and female only, so count is 2.
    for (std::size_t j = 0; j < i; ++j) first = first && row.words[j].choice != row.words[i].choice;
    count += first;
  }
  for (std::size_t i = 0; i < row.words.size(); ++i) {
    bool first = true;
    for (std::size_t j = 0; j < i; ++j) first = first && row.words[j].choice != row.words[i].choice;
    if (!first) continue;
    // A separator comes before every name after the first: with five clock choices the list is
    // beijing、utc8、xinjiang、local 或 solar.
    if (named) list += named + 1 == count ? " 或 " : "、";
    list += row.words[i].word;
    ++named;
  }
  return list;
}

// Builds --help's option text from the rows' help strings.
std::string OptionsUsage() {
  std::string usage;
  // Sections 1 and 2 only, in that order, with a blank line between; rows of section 0 and the
  // library's section 3 are left out.
  for (const int section : {1, 2}) {
    if (section == 2) usage += '\n';
    for (const OptionRow& row : kRows) {
      if (row.section != section) continue;
      usage += row.help;
      for (const OptionWord& word : row.words) {
        // Only words with help get a line; the zi, month-end, range, sex and wuwei words print
        // none.
        if (word.help.empty()) continue;
        // The word in a column of ten, under the help's text.
        usage += std::string(15, ' ') + std::string(word.word);
        // Pads the word to ten columns, or one space if it is longer: utc8 is followed by 6
        // spaces, whole-minutes (13 bytes) by one; size counts bytes, not characters.
        usage += std::string(word.word.size() < 10 ? 10 - word.word.size() : 1, ' ');
        usage += std::string(word.help) + '\n';
      }
      // help_more follows the word lines, so a word row's help is split around them.
      usage += row.help_more;
    }
  }
  return usage;
}

// Section 3 only, with no word lines, since those rows have no words.
std::string LibraryOptionsUsage() {
  std::string usage;
  for (const OptionRow& row : kRows) {
    if (row.section == 3) usage += row.help;
  }
  return usage;
}

// Returns the first problem with the options as a whole, or nothing.
std::optional<OptionProblem> CheckOptionCombinations(const QueryOptions& options) {
  for (const OptionRow& row : kRows) {
    // First pass: each given option whose needs names another option must find that one given too;
    // in table order, --day with --month but no --year is refused for --month, whose row comes
    // first.
    if (row.needs.empty() || !OptionGiven(row, options)) continue;
    const OptionRow* needed = OptionNamed(row.needs);
    // A needs that names no row is passed over instead of refused.
    if (needed && !OptionGiven(*needed, options))
      return OptionProblem{std::string(row.flag) + " 只与 " + std::string(row.needs) + " 同用。"};
  }
  for (const OptionRow& row : kRows) {
    // Second pass, reached only once every needs holds: each row's own check, the first problem
    // found being returned.
    if (!row.check) continue;
    if (std::optional<OptionProblem> problem = row.check(options)) return problem;
  }
  return std::nullopt;
}

// The option that stops a --find query, or null when none does.
const OptionRow* OptionRefusedByFind(const QueryOptions& options) {
  for (const OptionRow& row : kRows) {
    // The first query option given that --find does not take is returned so its flag can be named;
    // program and library options are never refused here.
    if (row.scope == OptionScope::kQuery && !row.with_find && OptionGiven(row, options)) return &row;
  }
  return nullptr;
}

}  // namespace velmora
