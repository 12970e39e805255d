// velmora-query: the calendar query on the command line, over the same core
// as the window. One query from the arguments, or many from standard input
// with --batch (one fresh engine per query, on several threads).

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/almanac_answer.h"
#include "cli/answer.h"
#include "cli/find_answer.h"
#include "cli/library_commands.h"
#include "cli/line_reader.h"
#include "cli/ordered_batch.h"
#include "cli/shown_text.h"
#include "query/places.h"
#include "query/script_lists.h"
#include "query/text_codec.h"
#include "query/version.h"
#include "velmora/system_reason.h"

namespace {

using velmora::cli::Answer;
using velmora::cli::Fields;
using velmora::cli::InputLine;
using velmora::cli::Outcome;
using velmora::cli::ShownText;

constexpr int kExitOk = 0;
constexpr int kExitNoResult = 1;
constexpr int kExitUsage = 2;
constexpr unsigned kJobsPerCore = 4;  // --jobs beyond this many a core are not used

constexpr std::string_view kUsage =
    "用法：velmora-query [选项] 年 月 日 时\n"
    "      velmora-query --batch [--jobs N] [选项]\n"
    "      velmora-query --find [--zi split] [--clock 时钟] [--place 地名 | --longitude 度] [--json] 年柱 月柱 日柱 "
    "[时柱]\n"
    "      velmora-query --almanac [--json] 年 月 [日]\n"
    "      velmora-query --help | --version\n"
    "\n"
    "由出生时间（公历1901—2050年）查询农历日期、八字、五行、方位与生肖。\n"
    "  年  公历年份，整数，照输入原样显示（含空格时请加引号）\n"
    "  月  1 到 12\n"
    "  日  1 到 31\n"
    "  时  0 到 23，或带分钟写作 时:分（0:00 到 23:59）\n"
    "  月、日、时可带前导零，如 1985 02 03 09:05。\n"
    "\n"
    "--solar-terms  按节气排年柱、月柱（立春换年，交节换月，精确到秒），结果多一行节令。\n"
    "               例：velmora-query --solar-terms 1985 2 4 5:30\n"
    "--lunar        年 月 日 为农历日期（日 1 到 30），闰月写作 闰4。\n"
    "               例：velmora-query --lunar 2020 闰4 1 12\n"
    "--leap         与 --lunar 同用：月为闰月（不便输入“闰”字时用）。\n"
    "               例：velmora-query --lunar --leap 2020 4 1 12\n"
    "--longitude 度 按出生地经度（东经为正，-180 到 180）换算真太阳时，以真太阳时排日柱、时柱，结果多一行真太阳时。\n"
    "               例：velmora-query --longitude 87.6 1985 2 23 15\n"
    "--place 地名   同上，取内置地名的经度：中文、拼音或常见拼法（如 乌鲁木齐、wulumuqi、Urumqi），\n"
    "               空格不计，拼写另不计大小写、连字符与撇号。不认识的地名列出相近的内置地名（如有）。\n"
    "               例：velmora-query --place 哈尔滨 1985 2 23 15\n"
    "--clock 时钟   所给时间所用的时钟（默认 beijing）：\n"
    "               beijing   北京时间：1929 年起为 UTC+8，之前为北京地方平时（UTC+7:45:40），去掉夏令时\n"
    "               utc8      东八区时间：各年都按 UTC+8，照钟面读，不去夏令时（多数软件的做法）\n"
    "               xinjiang  新疆时间（UTC+6）\n"
    "               local     出生地的地方平太阳时（需 --longitude 或 --place）\n"
    "               solar     出生地的真太阳时，如旧时以时辰记的出生（需 --longitude 或 --place）\n"
    "               按节气排时，年柱、月柱按出生的绝对时刻与节气比较；农历日期、日柱、时柱按该时钟的标准时间，\n"
    "               有出生地时按真太阳时。带 --lunar、--solar-terms、出生地、--clock、--zi split、--uncertainty\n"
    "               或 --chart 的查询都如此换算；不带这些选项（只给分钟或只用 --json）时照所给钟点排。\n"
    "               例：velmora-query --place wulumuqi --clock xinjiang 1985 2 23 13\n"
    "--zi split     早晚子时：23 点到 24 点仍是当天的日柱，时柱为子时、天干随次日。默认 --zi 23：23 点换日。\n"
    "--uncertainty 分钟  出生时间前后的误差（1 到 180 分钟）：列出这段时间内八字变化的每个时刻与此后的八字。\n"
    "               例：velmora-query --solar-terms --uncertainty 30 1985 2 4 5:00\n"
    "--chart        在结果后附命盘（按节气排）：十神、藏干、纳音、十二长生、空亡、胎元、胎息、命宫、身宫。\n"
    "--gender 性别  与 --chart 同用：male 或 female（也可写 男、女，乾、坤），命盘另排大运、流年与小运。\n"
    "               例：velmora-query --chart --gender male 1985 2 23 15\n"
    "--relations [规则集]\n"
    "               刑冲合会：四柱之间的天干五合、相冲，地支六合、三合、半合、拱合、三会、六冲、刑、六害、六破；\n"
    "               带 --chart 时另列与当年（或 --year 所给之年）的大运、流年之间的关系。\n"
    "               规则集默认 常用（以上各种）；全 另加暗合、天干相克、伏吟、反吟、双合、双冲。\n"
    "               也可写 --relations=名字。\n"
    "--shensha [规则集]  神煞，按所给规则集（默认 常用；名字不含数字，也可写 --shensha=名字）列于各柱。\n"
    "--year N       流年 N（1901 到 2050）：其干支、大运，立春起按节分的十二个流月（起止时刻精确到分钟，中国民用时）\n"
    "               及其与四柱的关系。\n"
    "--month K      与 --year 同用：第 K 个流月（寅月为 1）的流日，自交节之日至下一节的前一日，每日的日柱。\n"
    "               例：velmora-query --chart --gender male --relations --shensha --year 2026 --month 3 1985 2 23 15\n"
    "--day D        与 --month 同用：该流月的第 D 天（交节之日为 1）：其十二个时辰的干支（流时），\n"
    "               并列与该日的关系。\n"
    "--shensha-sets 列出每个神煞规则集及其各条（查法与出处）和可加的变体，可与 --json 同用。\n"
    "               神煞规则集可加变体，以 + 连接，如 --shensha 全+阴刃前+不自见。\n"
    "--wuwei 五行   午未六合所化：土（默认）或 火。与 --relations 或 --year 同用。\n"
    "--luck-reckoning 算法  与 --chart 同用，起运的算法（默认 minutes）：\n"
    "               minutes        三天为一年，精确到秒：每 30 秒一小时，余秒每秒两分钟\n"
    "               whole-minutes  按整分钟：每 4320 分钟一年、360 分钟一月、12 分钟一天，余下每分钟两小时\n"
    "               china95        同上，只算年、月、日，不计小时\n"
    "               shichen        按日期与时辰：相差一天为四个月，一个时辰为十天\n"
    "--luck-month-end clamp|roll  交运落在月末之后时：clamp 取该月最后一天（默认），roll 顺延到下月。\n"
    "--decades N    大运排几步（8 到 12，默认 10）。\n"
    "--ruling-stem  与 --chart 同用：命盘另列人元司令（出生之日当令的天干）。\n"
    "--find         八字反查：由三柱（年、月、日）或四柱干支找出 1901—2050 年间按节气排得这些柱的每一段时间，\n"
    "               起时在内、止时不在内，精确到秒，并说明每个边界的由来（交节、换时辰、子时换日、范围起止）。\n"
    "               干支可分开写或连写；可与 --zi、--clock、--place、--longitude、--json、--batch 同用，\n"
    "               时间按 --clock 所给的时钟。不可能的组合（不合五虎遁、五鼠遁或阴阳）说明原因，退出码为 2；\n"
    "               范围内找不到时说明年柱、月柱在范围外最近出现的年份，退出码为 1。\n"
    "               例：velmora-query --find 乙丑 戊寅 癸巳 庚申　　velmora-query --find 乙丑戊寅癸巳\n"
    "--almanac      黄历：年 月 日 给出当天的建除、黄道黑道（日与十二时辰）、二十八宿、九星、彭祖百忌、冲煞、胎神、\n"
    "               喜神福神财神贵神方位、七十二候、月相（朔望弦的时刻）、数九三伏梅雨、节日节气、宜忌与神煞\n"
    "               （协纪辨方）；年 月 给出该月每天一行。月按节（交节之日起）。与 --batch 同用时每行一个 年 月 日。\n"
    "               例：velmora-query --almanac 2026 12 15　　velmora-query --almanac 2026 12\n"
    "\n"
    "--batch   从标准输入逐行读取查询，每行四项以制表符分隔（年、月、日、时）；\n"
    "          与 --find 同用时每行一个八字。\n"
    "          每行输出一行：结果各行（含选项所加的行与命盘）以制表符相连，或 error、制表符与原因。\n"
    "          超过 1 MB 的行只输出 error；读不了标准输入时在标准错误说明原因，退出码为 1。\n"
    "--jobs N  批量查询同时使用的线程数（1 到 256），默认为处理器核数，多于核数的 4 倍时按 4 倍；\n"
    "          输出顺序与输入相同。\n"
    "--json    以 JSON 输出：单次查询输出一个对象，批量查询每行输出一个对象（JSON Lines），\n"
    "          出错时对象含 error 字段。例：velmora-query --json 1985 2 23 15\n"
    "\n"
    "文本输出中来自输入的控制字符按 JSON 的写法转义（如 \\u0001），无效的 UTF-8 换成 U+FFFD。\n"
    "\n"
    "退出码：0 成功；1 查询没有结果、输入读取失败或输出失败；2 输入被拒绝或用法错误。\n";

struct Options {
  bool batch = false;
  bool find = false;  // 八字反查: the positional arguments are pillars
  bool almanac = false;  // 黄历: the positional arguments are a day or a month
  bool help = false;
  bool version = false;
  velmora::cli::AskOptions ask;
  unsigned jobs = 0;  // 0: one per core
  std::vector<std::string_view> positional;
  velmora::cli::LibraryRequest library;  // the chart library's commands
  bool shensha_sets = false;             // --shensha-sets: list the 神煞 sets
};

// Empty when the arguments make sense; else the reason. A reason that names
// what to type instead is shown without the usage; one in the calendar's own
// words is shown as the calendar shows it, without the program's name.
struct ArgumentProblem {
  std::string text;
  bool show_usage = true;
  bool named = true;
  ArgumentProblem() = default;
  ArgumentProblem(std::string problem, bool usage = true, bool program_named = true)
      : text(std::move(problem)), show_usage(usage), named(program_named) {}
  ArgumentProblem(const char* problem) : text(problem) {}
};

// An argument that starts with "-" is an option, except "-" itself and a
// negative number (rejected later as a year, month, day or hour, with the
// field named); so "-x" is never taken for the year.
bool IsOption(std::string_view arg) { return arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9'); }

// The clock names the script knows, for messages: "beijing、utc8 … 或 solar".
std::string ClockNames() {
  const auto& clocks = velmora::ClockChoices();
  std::string names;
  for (std::size_t i = 0; i < clocks.size(); ++i) {
    if (i) names += i + 1 == clocks.size() ? " 或 " : "、";
    names += velmora::Utf16ToUtf8(clocks[i].name);
  }
  return names;
}

bool HasDigit(std::string_view text) { return text.find_first_of("0123456789") != std::string_view::npos; }

// The sex for the chart's luck, as people write it.
std::optional<velmora::Sex> SexNamed(std::string_view value) {
  if (value == "male" || value == "男" || value == "乾") return velmora::Sex::kMale;
  if (value == "female" || value == "女" || value == "坤") return velmora::Sex::kFemale;
  return std::nullopt;
}

// Fewer or more than the four fields: what was typed, each in quotes, and
// for a date written in one (1985-02-23) that the fields are apart.
std::string FieldCountProblem(const std::vector<std::string_view>& typed) {
  std::string problem = "应给出年、月、日、时四项";
  if (typed.empty()) return problem + "。";
  problem += "，而这里有 " + std::to_string(typed.size()) + " 项：";
  bool joined = false;
  for (std::string_view field : typed) {
    problem += "“" + std::string(field) + "”";
    const std::size_t mark = field.find_first_of("-/.");
    joined = joined || (mark != std::string_view::npos && mark > 0 && mark + 1 < field.size() &&
                        std::isdigit(static_cast<unsigned char>(field[mark - 1])) &&
                        std::isdigit(static_cast<unsigned char>(field[mark + 1])));
  }
  return problem + (joined ? "。年、月、日、时之间用空格分开，如 1985 2 23 15。" : "。");
}

// --- The school options ----------------------------------------------------
// The choices between schools beyond the chart's basics: the 起运 reckoning,
// 交运 at a month's end, the decades, the 人元司令 line, the set of
// relations and 午未's element, the 流日, and the list of 神煞 sets. Each is
// read here, apart from the rest, and named to the scripts by the request.

bool IsSchoolOption(std::string_view arg) {
  return arg == "--relations" || arg.starts_with("--relations=") || arg == "--luck-reckoning" ||
         arg == "--luck-month-end" || arg == "--decades" || arg == "--ruling-stem" || arg == "--wuwei" ||
         arg == "--day" || arg == "--shensha-sets";
}

// A whole number from 0 to 9999 written in `value`, or -1.
int SmallNumber(std::string_view value) {
  int number = 0;
  for (char c : value) number = c >= '0' && c <= '9' && number < 10000 ? number * 10 + (c - '0') : 10000;
  return value.empty() || number >= 10000 ? -1 : number;
}

// Reads the school option argv[i] and its value (advancing i past it).
ArgumentProblem ReadSchoolOption(int argc, char** argv, int& i, Options& options) {
  velmora::QueryOptions& query = options.ask.query;
  const std::string_view arg = argv[i];
  if (arg == "--relations" || arg.starts_with("--relations=")) {
    // As --shensha: the set's name after "=", or the next argument unless it
    // is an option or holds a digit (then it is the year).
    query.relations = true;
    const bool glued = arg.starts_with("--relations=");
    if (glued)
      query.relation_set = std::string(arg.substr(12));
    else if (i + 1 < argc && !IsOption(argv[i + 1]) && !HasDigit(argv[i + 1]))
      query.relation_set = std::string(argv[++i]);
    if (query.relation_set && query.relation_set->empty()) return "--relations= 后面应有规则集的名字。";
    return {};
  }
  if (arg == "--ruling-stem") {
    query.ruling_stem_line = true;
    return {};
  }
  if (arg == "--shensha-sets") {
    options.shensha_sets = true;
    return {};
  }
  if (i + 1 >= argc) return std::string(arg) + " 后面应有一个值。";
  const std::string_view value = argv[++i];
  const std::string quoted = "，而不是“" + std::string(value) + "”。";
  if (arg == "--luck-reckoning") {
    const std::optional<velmora::LuckReckoning> reckoning = velmora::LuckReckoningNamed(value);
    if (!reckoning) return "--luck-reckoning 只能是 minutes、whole-minutes、china95 或 shichen" + quoted;
    query.luck = *reckoning;
  } else if (arg == "--luck-month-end") {
    const std::optional<velmora::LuckMonthEnd> rule = velmora::LuckMonthEndNamed(value);
    if (!rule) return "--luck-month-end 只能是 clamp 或 roll" + quoted;
    query.luck_month_end = *rule;
  } else if (arg == "--decades") {
    const int decades = SmallNumber(value);
    if (decades < 8 || decades > 12) return "--decades 应为 8 到 12 之间的整数" + quoted;
    query.decades = decades;
  } else if (arg == "--wuwei") {
    const std::optional<velmora::WuweiElement> element = velmora::WuweiElementNamed(value);
    if (!element) return "--wuwei 只能是 土 或 火" + quoted;
    query.wuwei = *element;
  } else if (arg == "--day") {
    const int day = SmallNumber(value);
    if (day < 1 || day > 31) return "--day 应为 1 到 31 之间的整数（流月的第几天，交节之日为 1）" + quoted;
    query.flow_day = day;
  }
  return {};
}

// Whether the school options go with the rest; the reason when not.
std::string CheckSchoolOptions(const Options& options) {
  const velmora::QueryOptions& query = options.ask.query;
  const bool luck_options = query.luck != velmora::LuckReckoning::kMinutes ||
                            query.luck_month_end != velmora::LuckMonthEnd::kClamp || query.decades;
  if ((luck_options || query.ruling_stem_line) && !query.chart)
    return "--luck-reckoning、--luck-month-end、--decades 与 --ruling-stem 只与 --chart 同用。";
  if (query.flow_day && !query.flow_month) return "--day 只与 --year、--month 同用。";
  if (query.wuwei != velmora::WuweiElement::kEarth && !query.relations && !query.flow_year)
    return "--wuwei 只与 --relations 或 --year 同用。";
  if (options.shensha_sets && (!options.positional.empty() || options.batch || options.find || options.almanac ||
                               query.chart || query.relations || query.shensha_set || query.flow_year))
    return "--shensha-sets 只与 --json 同用。";
  return "";
}

// --shensha-sets: every set of 神煞 rules with its rows, and the variants.
int RunShenshaSets(const Options& options) {
  const velmora::Value& listing = velmora::ShenshaSets();
  errno = 0;
  if (options.ask.json) {
    std::cout << velmora::ToJson(listing) << '\n';
  } else {
    for (const velmora::Value& set : listing["sets"].Items()) {
      std::cout << "神煞规则集 " << set["name"].Text() << "（" << set["rows"].size() << " 条）：\n";
      for (const velmora::Value& row : set["rows"].Items())
        std::cout << "  " << row["name"].Text() << "\t" << row["key"].Text() << "\t" << row["source"].Text() << '\n';
    }
    std::cout << "变体（以 + 加在规则集名后，如 全+阴刃前）：\n";
    for (const velmora::Value& variant : listing["variants"].Items())
      std::cout << "  " << variant["name"].Text() << "\t" << variant["about"].Text() << '\n';
  }
  return std::cout.flush() ? kExitOk : kExitNoResult;
}

// --- end of the school options ---------------------------------------------

ArgumentProblem ParseArguments(int argc, char** argv, Options& options) {
  velmora::QueryOptions& query = options.ask.query;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (options_end || !IsOption(arg)) {
      options.positional.push_back(arg);
    } else if (arg == "--") {
      options_end = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--batch") {
      options.batch = true;
    } else if (arg == "--find") {
      options.find = true;
    } else if (arg == "--almanac") {
      options.almanac = true;
    } else if (arg == "--json") {
      options.ask.json = true;
    } else if (arg == "--solar-terms") {
      query.convention = velmora::PillarConvention::kSolarTerms;
    } else if (arg == "--lunar") {
      query.calendar = velmora::InputCalendar::kLunar;
    } else if (arg == "--leap") {
      query.leap_month = true;
    } else if (arg == "--chart") {
      query.chart = true;
    } else if (IsSchoolOption(arg)) {
      if (ArgumentProblem problem = ReadSchoolOption(argc, argv, i, options); !problem.text.empty()) return problem;
    } else if (arg == "--shensha" || arg.starts_with("--shensha=")) {
      // The set's name: after "=", or the next argument unless it is an
      // option or holds a digit (then it is the year).
      const bool glued = arg.starts_with("--shensha=");
      const bool next = !glued && i + 1 < argc && !IsOption(argv[i + 1]) && !HasDigit(argv[i + 1]);
      query.shensha_set = glued  ? std::string(arg.substr(10))
                          : next ? std::string(argv[++i])
                                 : std::string(velmora::kDefaultShenshaSet);
      if (query.shensha_set->empty()) return "--shensha= 后面应有规则集的名字。";
    } else if (arg == "--year" || arg == "--month") {
      const std::string_view value = i + 1 < argc ? argv[++i] : "";
      const bool year = arg == "--year";
      int number = 0;
      for (char c : value) number = c >= '0' && c <= '9' && number < 10000 ? number * 10 + (c - '0') : 10000;
      if (value.empty() || (year ? number < 1901 || number > 2050 : number < 1 || number > 12)) {
        return year ? "--year 应为 1901 到 2050 之间的公历年份，而不是“" + std::string(value) + "”。"
                    : "--month 应为 1 到 12 之间的整数（寅月为 1），而不是“" + std::string(value) + "”。";
      }
      (year ? query.flow_year : query.flow_month) = number;
    } else if (arg == "--longitude" || arg == "--place" || arg == "--clock" || arg == "--zi" || arg == "--gender" ||
               arg == "--uncertainty") {
      if (i + 1 >= argc) return std::string(arg) + " 后面应有一个值。";
      const std::string_view value = argv[++i];
      if (arg == "--longitude") {
        const std::optional<velmora::Longitude> longitude = velmora::ReadLongitude(velmora::Utf8ToUtf16(value));
        if (!longitude) return {velmora::Utf16ToUtf8(velmora::kBadLongitude), false, false};
        query.birthplace = velmora::Birthplace{*longitude, std::nullopt};
      } else if (arg == "--clock") {
        query.clock = velmora::ClockNamed(value);
        if (!query.clock) return "--clock 只能是 " + ClockNames() + "，而不是“" + std::string(value) + "”。";
      } else if (arg == "--zi") {
        if (value != "split" && value != "23")
          return "--zi 只能是 23（23点换日，默认）或 split（早晚子时），而不是“" + std::string(value) + "”。";
        query.zi = value == "split" ? velmora::ZiConvention::kSplit : velmora::ZiConvention::kAt23;
      } else if (arg == "--gender") {
        query.sex = SexNamed(value);
        if (!query.sex)
          return "--gender 只能是 male、female（或 男、女，乾、坤），而不是“" + std::string(value) + "”。";
      } else if (arg == "--uncertainty") {
        int minutes = 0;
        for (char c : value) minutes = c >= '0' && c <= '9' && minutes < 1000 ? minutes * 10 + (c - '0') : 1000;
        if (value.empty() || minutes < 1 || minutes > 180) {
          return "--uncertainty 应为 1 到 180 之间的整数（分钟），而不是“" + std::string(value) + "”。";
        }
        query.uncertainty_minutes = minutes;
      } else if (const velmora::Place* place = velmora::FindPlace(value)) {
        query.birthplace = velmora::BirthplaceOf(*place);
      } else {
        std::string known;
        for (const velmora::Place* near : velmora::NearestPlaces(value)) {
          known += (known.empty() ? "" : "、") + velmora::Utf16ToUtf8(near->name) + "（" + near->pinyin + "）";
        }
        if (known.empty()) {
          return {"不认识的地名“" + std::string(value) +
                      "”，内置地名中也没有相近的。请用 --longitude 给出出生地的经度（东经为正，西经为负），如 "
                      "--longitude 87.6。",
                  false};
        }
        return {"不认识的地名“" + std::string(value) + "”。相近的有：" + known + "。也可用 --longitude 给出经度。",
                false};
      }
    } else if (arg == "--jobs") {
      const std::string_view value = i + 1 < argc ? argv[++i] : "";
      unsigned jobs = 0;
      for (char c : value) jobs = c >= '0' && c <= '9' && jobs < 1000 ? jobs * 10 + (c - '0') : 1000;
      if (value.empty() || jobs < 1 || jobs > 256) {
        return "--jobs 应为 1 到 256 之间的整数，而不是“" + std::string(value) + "”。";
      }
      options.jobs = jobs;
    } else if (velmora::cli::IsLibraryOption(arg)) {
      if (std::string problem = velmora::cli::ReadLibraryOption(argc, argv, i, options.library); !problem.empty())
        return problem;
    } else {
      return "不认识的选项“" + std::string(arg) + "”。";
    }
  }
  if (options.help) return options.positional.empty() && !options.batch ? "" : "--help 不与其他参数同用。";
  if (std::string problem = CheckSchoolOptions(options); !problem.empty()) return problem;
  if (options.shensha_sets) return {};
  if (options.version) return options.positional.empty() && !options.batch ? "" : "--version 不与其他参数同用。";
  if (std::string problem = velmora::cli::CheckLibraryRequest(options.library, options.ask, options.positional,
                                                              options.batch, options.jobs != 0);
      !problem.empty() || options.library.command)
    return problem;
  if (options.batch && !options.positional.empty()) return "--batch 从标准输入读取查询，不另带年月日时。";
  if (!options.batch && options.jobs) return "--jobs 只用于 --batch。";
  if (query.leap_month && query.calendar != velmora::InputCalendar::kLunar) return "--leap 只与 --lunar 同用。";
  if (query.sex && !query.chart) return "--gender 只与 --chart 同用。";
  if (query.flow_month && !query.flow_year) return "--month 只与 --year 同用。";
  // The local sun's clocks read the birthplace's longitude.
  if (query.clock && (*query.clock == velmora::Clock::kLocal || *query.clock == velmora::Clock::kSolar) &&
      !query.birthplace) {
    return {"--clock " + std::string(velmora::NameOf(*query.clock)) +
                " 需要出生地：请用 --longitude 度（如 --longitude 87.6）或 --place 地名（如 --place 乌鲁木齐）给出。",
            false};
  }
  if (options.almanac) {
    if (!(query == velmora::QueryOptions{}) || options.find) return "--almanac 只与 --json、--batch 与 --jobs 同用。";
    if (!options.batch && (options.positional.size() < 2 || options.positional.size() > 3)) {
      return "--almanac 后应给出 年 月（一个月）或 年 月 日（一天），如 2026 12 15。";
    }
    return {};
  }
  if (options.find) {
    if (query.calendar == velmora::InputCalendar::kLunar || query.chart || query.uncertainty_minutes ||
        query.relations || query.shensha_set || query.flow_year || query.wuwei != velmora::WuweiElement::kEarth) {
      return "--find 只与 --zi、--clock、--place、--longitude、--json、--batch 与 --jobs 同用。";
    }
    if (!options.batch && (options.positional.empty() || options.positional.size() > 4)) {
      return "--find 后应给出三柱或四柱干支，如 乙丑 戊寅 癸巳 庚申。";
    }
    return {};
  }
  if (!options.batch && options.positional.size() != 4) return FieldCountProblem(options.positional);
  return {};
}

// Output that could not be written: the reason on standard error, exit 1.
// A reader that went away (a closed pipe, as `| head` leaves) is no fault
// to report; the exit code still says the output is incomplete.
int WriteFailed(int error) {
  if (error != EPIPE) {
    const std::string reason = error == ENOSPC  ? "设备上没有空间"
                               : error == EBADF ? "标准输出没有打开"
                                                : velmora::SystemReason(error);
    std::cerr << "velmora-query: 无法写出结果（" << reason << "）。\n";
  }
  return kExitNoResult;
}

// With VELMORA_DEBUG=1, a failing script's error and stack go to standard error.
void ReportEngineError(const velmora::cli::AskOptions& ask, const Answer& answer) {
  if (ask.debug && !answer.error.empty()) std::cerr << "velmora-query: " << answer.error << '\n';
}

// The pillars given as arguments, one text.
std::string JoinedPillars(const std::vector<std::string_view>& parts) {
  std::string text;
  for (const std::string_view part : parts) {
    if (!text.empty()) text += ' ';
    text += part;
  }
  return text;
}

int RunFind(const Options& options) {
  const std::string pillars = JoinedPillars(options.positional);
  const Answer answer = velmora::cli::Find(pillars, options.ask);
  if (options.ask.json) {
    std::cout << velmora::cli::FindJsonLine(pillars, answer) << '\n';
  } else if (answer.outcome == Outcome::kResult) {
    for (const std::string& line : answer.lines) std::cout << ShownText(line) << '\n';
  } else {
    std::cerr << ShownText(answer.reason) << '\n';
  }
  ReportEngineError(options.ask, answer);
  if (!std::cout.flush()) return kExitNoResult;
  if (answer.outcome == Outcome::kRejected) return kExitUsage;
  return answer.outcome == Outcome::kResult && answer.facts["intervals"].size() ? kExitOk : kExitNoResult;
}

int RunAlmanac(const Options& options) {
  const Answer answer = velmora::cli::Almanac(options.positional, options.ask);
  errno = 0;
  if (options.ask.json) {
    std::cout << velmora::cli::AlmanacJsonLine(options.positional, answer) << '\n';
  } else if (answer.outcome == Outcome::kResult) {
    for (const std::string& line : answer.lines) std::cout << line << '\n';
  } else {
    std::cerr << ShownText(answer.reason) << '\n';
  }
  const int error = errno;
  ReportEngineError(options.ask, answer);
  if (!std::cout.flush()) return WriteFailed(errno ? errno : error);
  if (answer.outcome == Outcome::kRejected) return kExitUsage;
  return answer.outcome == Outcome::kResult ? kExitOk : kExitNoResult;
}

int RunOne(const Options& options) {
  const Fields fields{options.positional[0], options.positional[1], options.positional[2], options.positional[3]};
  const Answer answer = velmora::cli::Ask(fields, options.ask);
  errno = 0;
  if (options.ask.json) {
    std::cout << velmora::cli::JsonLine(fields, answer) << '\n';
  } else if (answer.outcome == Outcome::kResult) {
    for (const std::string& line : answer.lines) std::cout << ShownText(line) << '\n';
  } else {
    std::cerr << ShownText(answer.reason) << '\n';
  }
  const int error = errno;
  ReportEngineError(options.ask, answer);
  if (!std::cout.flush()) return WriteFailed(errno ? errno : error);
  if (answer.outcome == Outcome::kRejected) return kExitUsage;
  return answer.outcome == Outcome::kResult ? kExitOk : kExitNoResult;
}

std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t pos = 0;;) {
    const std::size_t tab = line.find('\t', pos);
    fields.push_back(line.substr(pos, tab == std::string_view::npos ? std::string_view::npos : tab - pos));
    if (tab == std::string_view::npos) return fields;
    pos = tab + 1;
  }
}

// A batch output line must stay one line of tab-separated fields, so line
// breaks and tabs inside a field (a year typed with them) become spaces.
std::string FlattenField(std::string text) {
  for (char& c : text) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

std::string LineTooLongReason() {
  return "这一行超过 1 MB（" + std::to_string(velmora::cli::LineReader::kMaxLineBytes) + " 字节），没有查询。";
}

// A batch line's answer as text: its lines joined by tabs (a line break
// inside a shown year becomes a space), or "error", a tab and the reason.
std::string BatchText(const Answer& answer) {
  if (answer.outcome != Outcome::kResult) return "error\t" + ShownText(FlattenField(answer.reason));
  std::string out;
  for (const std::string& text_line : answer.lines) {
    if (!out.empty()) out += '\t';
    out += ShownText(FlattenField(text_line));
  }
  return out;
}

std::string AnswerBatchLine(const InputLine& input, const velmora::cli::AskOptions& ask) {
  const bool json = ask.json;
  const std::string_view line = input.text;
  if (input.too_long) {
    // JSON names the line by its start.
    return json ? velmora::cli::JsonLine(input.text + "…", LineTooLongReason()) : "error\t" + LineTooLongReason();
  }
  const std::vector<std::string_view> parts = SplitTabs(line);
  if (parts.size() != 4) {
    const std::string reason = velmora::cli::FieldCountReason(parts.size());
    return json ? velmora::cli::JsonLine(line, reason) : "error\t" + reason;
  }
  const Fields fields{parts[0], parts[1], parts[2], parts[3]};
  const Answer answer = velmora::cli::Ask(fields, ask);
  ReportEngineError(ask, answer);
  if (json) return velmora::cli::JsonLine(fields, answer);
  return BatchText(answer);
}

// A batch line of --find: the whole line is the pillars.
std::string FindBatchLine(const InputLine& input, const velmora::cli::AskOptions& ask) {
  if (input.too_long) {
    return ask.json ? velmora::cli::JsonLine(input.text + "…", LineTooLongReason()) : "error\t" + LineTooLongReason();
  }
  const Answer answer = velmora::cli::Find(input.text, ask);
  ReportEngineError(ask, answer);
  if (ask.json) return velmora::cli::FindJsonLine(input.text, answer);
  return BatchText(answer);
}

// A batch line of --almanac: 年 月 日 (or 年 月), apart by tabs or spaces.
std::string AlmanacBatchLine(const InputLine& input, const velmora::cli::AskOptions& ask) {
  if (input.too_long) {
    return ask.json ? velmora::cli::JsonLine(input.text + "…", LineTooLongReason()) : "error\t" + LineTooLongReason();
  }
  const std::vector<std::string_view> fields = velmora::cli::AlmanacFields(input.text);
  const Answer answer = velmora::cli::Almanac(fields, ask);
  ReportEngineError(ask, answer);
  if (ask.json) return velmora::cli::AlmanacJsonLine(fields, answer);
  return BatchText(answer);
}

int RunBatch(const Options& options) {
  std::ios::sync_with_stdio(false);
  // More threads than a few per core only cost memory and time to start:
  // at most four a core.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const unsigned jobs = options.jobs ? std::min(options.jobs, kJobsPerCore * cores) : cores;
  const velmora::cli::AskOptions ask = options.ask;
  const bool find = options.find, almanac = options.almanac;
  velmora::cli::LineReader lines(STDIN_FILENO);
  errno = 0;
  const bool ok = velmora::cli::AnswerLinesInOrder(lines, std::cout, jobs, [ask, find, almanac](const InputLine& line) {
    return almanac ? AlmanacBatchLine(line, ask) : find ? FindBatchLine(line, ask) : AnswerBatchLine(line, ask);
  });
  const int error = errno;
  if (!lines.problem().empty())
    std::cerr << "velmora-query: " << lines.problem() << '\n';
  else if (!ok)
    return WriteFailed(error);
  return ok ? kExitOk : kExitNoResult;
}

}  // namespace

int main(int argc, char** argv) {
  // A closed pipe is a failed write, answered with exit 1, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  Options options;
  const char* debug = std::getenv("VELMORA_DEBUG");
  options.ask.debug = debug && std::string_view(debug) == "1";
  if (const ArgumentProblem problem = ParseArguments(argc, argv, options); !problem.text.empty()) {
    std::cerr << (problem.named ? "velmora-query: " : "") << ShownText(problem.text) << "\n";
    // The whole usage when nothing was asked; else the one line that was
    // wrong, and where the usage is.
    if (problem.show_usage) {
      std::cerr << (argc == 1 ? "\n" + std::string(kUsage) + std::string(velmora::cli::kLibraryUsage)
                              : std::string("用法见 velmora-query --help。\n"));
    }
    return kExitUsage;
  }
  if (options.help) {
    errno = 0;
    std::cout << kUsage << velmora::cli::kLibraryUsage;
    return std::cout.flush() ? kExitOk : WriteFailed(errno);
  }
  if (options.version) {
    errno = 0;
    std::cout << "velmora-query " << velmora::kVersion << '\n';
    return std::cout.flush() ? kExitOk : WriteFailed(errno);
  }
  if (options.shensha_sets) return RunShenshaSets(options);
  if (options.library.command) return velmora::cli::RunLibraryCommand(options.library, options.ask, options.positional);
  if (options.batch) return RunBatch(options);
  if (options.almanac) return RunAlmanac(options);
  return options.find ? RunFind(options) : RunOne(options);
}
