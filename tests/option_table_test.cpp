// The option table (velmora/option_table.h) against what is written about
// the options: --help, the man page and the README name exactly the table's
// options; and against what the rows point at: the scripts' request keys and
// modules, the window's controls, the request's names for the choices.

#include "velmora/option_table.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "query/query_action.h"
#include "query/script_modules.h"
#include "tests/cli_run.h"

namespace {

using velmora::OptionRow;
using velmora::OptionRows;
using velmora::test::ReadFile;
using velmora::test::RunCli;

const std::string kSource = VELMORA_SOURCE_DIR;

// The options `text` names, each written as `dash` twice and a word; not a
// value glued to one (the name in --save=--x).
std::set<std::string> FlagsIn(const std::string& text, const std::string& dash = "-") {
  const std::regex flag(dash + dash + "([a-z][a-z0-9]*(" + dash + "[a-z0-9]+)*)");
  std::set<std::string> flags;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), flag); it != std::sregex_iterator(); ++it) {
    if (it->position() > 0 && text[std::size_t(it->position()) - 1] == '=') continue;
    flags.insert("--" + std::regex_replace((*it)[1].str(), std::regex(dash), "-"));
  }
  return flags;
}

std::set<std::string> TableFlags() {
  std::set<std::string> flags;
  for (const OptionRow& row : OptionRows()) {
    if (!row.flag.empty()) flags.insert(std::string(row.flag));
  }
  return flags;
}

// The flags of the chart library's rows, or of the others.
std::set<std::string> LibraryFlags(bool library) {
  std::set<std::string> flags;
  for (const OptionRow& row : OptionRows()) {
    if (!row.flag.empty() && (row.scope == velmora::OptionScope::kLibrary) == library)
      flags.insert(std::string(row.flag));
  }
  return flags;
}

// --help in two parts: the query's and the program's options, and the chart
// library's, whose lines also name some of the query's options.
struct Help {
  std::string options, library;
};
Help ReadHelp() {
  const velmora::test::CliRun run = RunCli({"--help"});
  EXPECT_EQ(run.exit_code, 0);
  const std::size_t library = run.out.find("\n命例库");
  EXPECT_NE(library, std::string::npos);
  return {run.out.substr(0, library), run.out.substr(library)};
}

// The options a text names that are no row's.
std::set<std::string> Unknown(const std::set<std::string>& named) {
  std::set<std::string> unknown;
  const std::set<std::string> table = TableFlags();
  for (const std::string& flag : named) {
    if (!table.contains(flag)) unknown.insert(flag);
  }
  return unknown;
}

std::set<std::string> Missing(const std::set<std::string>& named) {
  std::set<std::string> missing;
  for (const std::string& flag : TableFlags()) {
    if (!named.contains(flag)) missing.insert(flag);
  }
  return missing;
}

TEST(OptionTable, HelpShowsEveryRowAndNoOtherOption) {
  const Help help = ReadHelp();
  // The rows' help, in their order, is each part as it is printed.
  EXPECT_NE(help.options.find(velmora::OptionsUsage()), std::string::npos);
  EXPECT_EQ(FlagsIn(help.options), LibraryFlags(false));
  EXPECT_NE(help.library.find(velmora::LibraryOptionsUsage()), std::string::npos);
  const std::set<std::string> library = FlagsIn(help.library);
  EXPECT_EQ(Unknown(library), std::set<std::string>{});
  for (const std::string& flag : LibraryFlags(true)) {
    EXPECT_TRUE(library.contains(flag)) << flag;
  }
}

TEST(OptionTable, ManPageAndReadmeNameEveryOptionOfTheTableAndNoOther) {
  // The man page writes a dash as \-.
  const std::set<std::string> man = FlagsIn(ReadFile(kSource + "/packaging/velmora-query.1"), "\\\\-");
  EXPECT_EQ(Missing(man), std::set<std::string>{});
  EXPECT_EQ(Unknown(man), std::set<std::string>{});
  // The README's section on the command line.
  const std::string readme = ReadFile(kSource + "/README.md");
  const std::size_t from = readme.find("\n## The command line");
  ASSERT_NE(from, std::string::npos);
  const std::string section = readme.substr(from, readme.find("\n## ", from + 1) - from);
  const std::set<std::string> named = FlagsIn(section);
  EXPECT_EQ(Missing(named), (std::set<std::string>{"--version"}));  // --help names it
  EXPECT_EQ(Unknown(named), std::set<std::string>{});
}

// What a row points at is there: its request key is read by the scripts, its
// modules are scripts, its window control is on the form, what it needs is
// a row; no two rows share a flag or a setting.
TEST(OptionTable, RowsPointAtWhatExists) {
  const std::string form = ReadFile(kSource + "/app/form1.ui.in");
  std::string scripts;
  for (const char* name : {"ask", "chart_readings", "conventions"})
    scripts += ReadFile(kSource + "/script/" + name + ".js");
  std::set<std::string_view> flags, settings;
  for (const OptionRow& row : OptionRows()) {
    SCOPED_TRACE(std::string(row.flag.empty() ? row.request_key : row.flag));
    if (!row.flag.empty()) {
      EXPECT_TRUE(flags.insert(row.flag).second);
    }
    if (!row.setting.empty()) {
      EXPECT_TRUE(settings.insert(row.setting).second);
    }
    if (!row.request_key.empty()) {
      EXPECT_NE(scripts.find("q." + std::string(row.request_key)), std::string::npos);
    }
    std::istringstream modules{std::string(row.modules)};
    for (std::string module; modules >> module;) {
      EXPECT_TRUE(std::filesystem::exists(kSource + "/script/" + module + ".js")) << module;
    }
    if (!row.control.empty()) {
      EXPECT_NE(form.find("name=\"" + std::string(row.control) + "\""), std::string::npos);
      EXPECT_FALSE(row.setting.empty());
    }
    if (!row.needs.empty()) {
      EXPECT_NE(velmora::OptionNamed(row.needs), nullptr);
    }
    const bool query = row.scope == velmora::OptionScope::kQuery;
    EXPECT_EQ(query, row.get != nullptr || row.read != nullptr);
    if (query && (row.form == velmora::OptionForm::kText || row.form == velmora::OptionForm::kOptionalText)) {
      EXPECT_TRUE(row.read && row.text);
    }
    // Only a text may be glued, and the library's rows are listed with the
    // library.
    EXPECT_TRUE(!row.glued || row.form == velmora::OptionForm::kText);
    EXPECT_EQ(row.scope == velmora::OptionScope::kLibrary, row.section == 3);
  }
}

// An option asked alone (with what it needs) loads the modules its row
// names, each with the modules it needs.
TEST(OptionTable, AnOptionLoadsTheModulesItsRowNames) {
  for (const OptionRow& row : OptionRows()) {
    if (row.modules.empty()) continue;
    SCOPED_TRACE(std::string(row.flag));
    const std::string value = row.form == velmora::OptionForm::kWord           ? std::string(row.words[0].word)
                              : row.form == velmora::OptionForm::kNumber       ? std::to_string(row.low)
                              : row.form == velmora::OptionForm::kOptionalText ? std::string(row.fallback)
                                                                               : std::string();
    velmora::QueryOptions options;
    ASSERT_EQ(velmora::ReadOptionValue(row, value, options), std::nullopt);
    for (const OptionRow* needed = velmora::OptionNamed(row.needs); needed;
         needed = velmora::OptionNamed(needed->needs)) {
      ASSERT_EQ(velmora::ReadOptionValue(*needed, std::to_string(needed->low), options), std::nullopt);
    }
    const std::vector<std::string_view>& loaded = velmora::ProgramsOfQuery(options, false);
    std::istringstream modules{std::string(row.modules)};
    for (std::string module; modules >> module;) {
      for (const std::string_view program : velmora::ProgramsFor({std::string_view(module)})) {
        EXPECT_NE(std::find(loaded.begin(), loaded.end(), program), loaded.end()) << module;
      }
    }
  }
}

// Each value word sets its choice, which reads back as the choice's name:
// the name the request and the facts use for it.
TEST(OptionTable, WordsAndTheirChoicesGoBothWays) {
  for (const OptionRow& row : OptionRows()) {
    for (const velmora::OptionWord& word : row.words) {
      SCOPED_TRACE(std::string(row.flag) + " " + std::string(word.word));
      velmora::QueryOptions options;
      ASSERT_EQ(velmora::ReadOptionValue(row, word.word, options), std::nullopt);
      EXPECT_EQ(row.get(options) == velmora::kNotGiven ? 0 : row.get(options), word.choice);
      // It reads back as its choice's name, the first word of the choice;
      // a choice at the default is not given, so it reads back as nothing.
      const std::string name = velmora::OptionValueText(row, options);
      std::string_view first;
      for (const velmora::OptionWord& other : row.words) {
        if (first.empty() && other.choice == word.choice) first = other.word;
      }
      if (!name.empty()) {
        EXPECT_EQ(name, first);
      }
      if (row.flag == "--clock") {
        EXPECT_EQ(velmora::ClockNamed(word.word), velmora::Clock(word.choice));
        EXPECT_EQ(velmora::NameOf(velmora::Clock(word.choice)), word.word);
      }
      if (row.flag == "--gender" && !name.empty()) {
        EXPECT_EQ(velmora::NameOf(velmora::Sex(word.choice)), name);
      }
    }
  }
  EXPECT_EQ(velmora::WordList(*velmora::OptionNamed("--clock")), "beijing、utc8、xinjiang、local 或 solar");
  EXPECT_EQ(velmora::WordList(*velmora::OptionNamed("--gender")), "male 或 female");
}

// The rows refuse what does not go together, each with its reason; and
// every value the window or a saved chart could hold reads back the same.
TEST(OptionTable, CombinationsAndValuesAsTheCommandLineWritesThem) {
  struct Case {
    velmora::QueryOptions options;
    std::string problem;
  };
  velmora::QueryOptions leap, sex, month, local, fine;
  leap.leap_month = true;
  sex.sex = velmora::Sex::kFemale;
  month.flow_month = 3;
  local.clock = velmora::Clock::kSolar;
  fine = local;
  fine.birthplace = velmora::Birthplace{{87.6, u"87.6"}, std::nullopt};
  for (const Case& c : std::initializer_list<Case>{{leap, "--leap 只与 --lunar 同用。"},
                                                   {sex, "--gender 只与 --chart 同用。"},
                                                   {month, "--month 只与 --year 同用。"},
                                                   {local, "--clock solar 需要出生地"},
                                                   {fine, ""}}) {
    const std::optional<velmora::OptionProblem> problem = velmora::CheckOptionCombinations(c.options);
    EXPECT_EQ(problem ? problem->text.substr(0, c.problem.size()) : "", c.problem);
  }
  EXPECT_EQ(velmora::OptionRefusedByFind(fine), nullptr);
  fine.chart = true;
  ASSERT_NE(velmora::OptionRefusedByFind(fine), nullptr);
  EXPECT_EQ(velmora::OptionRefusedByFind(fine)->flag, "--chart");

  // Every row's value, written and read again.
  velmora::QueryOptions all;
  for (const auto& [flag, value] :
       std::initializer_list<std::pair<std::string_view, std::string_view>>{{"--solar-terms", ""},
                                                                            {"--lunar", ""},
                                                                            {"--leap", ""},
                                                                            {"--place", "哈尔滨"},
                                                                            {"--clock", "utc8"},
                                                                            {"--zi", "split"},
                                                                            {"--uncertainty", "30"},
                                                                            {"--chart", ""},
                                                                            {"--gender", "坤"},
                                                                            {"--relations", "全"},
                                                                            {"--wuwei", "火"},
                                                                            {"--luck-reckoning", "shichen"},
                                                                            {"--luck-month-end", "roll"},
                                                                            {"--decades", "8"},
                                                                            {"--ruling-stem", ""},
                                                                            {"--day", "3"},
                                                                            {"--shensha", "常用"},
                                                                            {"--year", "2026"},
                                                                            {"--month", "3"}}) {
    ASSERT_EQ(velmora::ReadOptionValue(*velmora::OptionNamed(flag), value, all), std::nullopt) << flag;
  }
  velmora::QueryOptions again;
  for (const OptionRow& row : OptionRows()) {
    if (row.scope != velmora::OptionScope::kQuery || row.flag == "--longitude") continue;
    const std::string text = velmora::OptionValueText(row, all);
    if (!text.empty()) {
      ASSERT_EQ(velmora::ReadOptionValue(row, text, again), std::nullopt) << row.flag;
    }
  }
  EXPECT_EQ(again, all);
  EXPECT_EQ(velmora::OptionValueText(*velmora::OptionNamed("--gender"), all), "female");
  EXPECT_EQ(velmora::OptionValueText(*velmora::OptionNamed("--longitude"), all), "126.65");
}

// The command line's refusals, as the rows word them: a value missing or
// refused for each form of option, an option without the one it needs, a
// value without what it needs, and an option --find does not take. Each is
// the first line of standard error, exit 2.
TEST(OptionTable, UsageErrorsAsTheRowsWordThem) {
  const std::string find =
      "velmora-query: --find 只与 --from、--to、--zi、--clock、--place、--longitude、--json、--batch 与 --jobs 同用。";
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--clock"}, "velmora-query: --clock 后面应有一个值。"},
      {{"--clock", "mars", "1985", "2", "23", "15"},
       "velmora-query: --clock 只能是 beijing、utc8、xinjiang、local 或 solar，而不是“mars”。"},
      {{"--clock=utc8", "1985", "2", "23", "15"}, "velmora-query: 不认识的选项“--clock=utc8”。"},
      {{"--zi", "24", "1985", "2", "23", "15"},
       "velmora-query: --zi 只能是 23（23点换日，默认）或 split（早晚子时），而不是“24”。"},
      {{"--chart", "--gender", "x", "1985", "2", "23", "15"},
       "velmora-query: --gender 只能是 male、female（或 男、女，乾、坤），而不是“x”。"},
      {{"--uncertainty", "99999999999999", "1985", "2", "23", "15"},
       "velmora-query: --uncertainty 应为 1 到 180 之间的整数（分钟），而不是“99999999999999”。"},
      {{"--uncertainty"}, "velmora-query: --uncertainty 后面应有一个值。"},
      {{"--year"},
       "velmora-query: --year 应为 1645 到 2200 之间的公历年份（历表自1645年1月28日至2200年12月31日），而不是“”。"},
      {{"--year", "2026", "--month", "13", "1985", "2", "23", "15"},
       "velmora-query: --month 应为 1 到 12 之间的整数（寅月为 1），而不是“13”。"},
      {{"--batch", "--jobs", "999999999999"}, "velmora-query: --jobs 应为 1 到 256 之间的整数，而不是“999999999999”。"},
      {{"--longitude", "181", "1985", "2", "23", "15"}, "经度应为-180到180之间的数，东经为正，西经为负。"},
      {{"--place", "wulumuq", "1985", "2", "23", "15"},
       "velmora-query: 不认识的地名“wulumuq”。相近的有：乌鲁木齐（wulumuqi）。也可用 --longitude 给出经度。"},
      {{"--chart", "--shensha=", "1985", "2", "23", "15"}, "velmora-query: --shensha= 后面应有规则集的名字。"},
      {{"--relations=", "1985", "2", "23", "15"}, "velmora-query: --relations= 后面应有规则集的名字。"},
      {{"--chart", "--luck-reckoning", "days", "1985", "2", "23", "15"},
       "velmora-query: --luck-reckoning 只能是 minutes、whole-minutes、china95 或 shichen，而不是“days”。"},
      {{"--chart", "--decades", "13", "1985", "2", "23", "15"},
       "velmora-query: --decades 应为 8 到 12 之间的整数，而不是“13”。"},
      {{"--decades", "8", "1985", "2", "23", "15"}, "velmora-query: --decades 只与 --chart 同用。"},
      {{"--year", "2026", "--day", "3", "1985", "2", "23", "15"}, "velmora-query: --day 只与 --month 同用。"},
      {{"--wuwei", "火", "1985", "2", "23", "15"}, "velmora-query: --wuwei 只与 --relations 或 --year 同用。"},
      {{"--find", "--relations", "乙丑", "戊寅", "癸巳"}, find},
      {{"--gender", "male", "1985", "2", "23", "15"}, "velmora-query: --gender 只与 --chart 同用。"},
      // The rows' needs come first, in the rows' order, then the values'.
      {{"--clock", "solar", "--month", "3", "1985", "2", "23", "15"}, "velmora-query: --month 只与 --year 同用。"},
      {{"--clock", "local", "1985", "2", "23", "15"},
       "velmora-query: --clock local 需要出生地：请用 --longitude 度（如 --longitude 87.6）或 --place 地名（如 --place "
       "乌鲁木齐）给出。"},
      {{"--find", "--leap", "乙丑", "戊寅", "癸巳"}, "velmora-query: --leap 只与 --lunar 同用。"},
      {{"--find", "--year", "2000", "乙丑", "戊寅", "癸巳"}, find},
      {{"--find", "--shensha", "乙丑", "戊寅", "癸巳"}, find},
      {{"--find", "--uncertainty", "5", "乙丑", "戊寅", "癸巳"}, find},
  };
  for (const auto& c : cases) {
    const velmora::test::CliRun run = RunCli(c.args);
    EXPECT_EQ(run.exit_code, 2) << c.error;
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.error);
  }
  // What --find takes it takes without a word.
  EXPECT_EQ(
      RunCli({"--find", "--solar-terms", "--zi", "split", "--clock", "utc8", "--place", "北京", "乙丑", "戊寅", "癸巳"})
          .exit_code,
      0);
}

}  // namespace
