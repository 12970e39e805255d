// The calendar's modules as a query loads them: each set of programs has the
// loader first, every module after the modules it needs, each once, and no
// more than asked for; and the names the C++ side gives the calendar's
// choices are the calendar's own.

#include "query/script_modules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "query/script_host.h"
#include "query/script_lists.h"
#include "query/text_codec.h"
#include "velmora/request.h"

namespace velmora {
namespace {

// The module of each bytecode, by where it lies.
std::string ModuleOf(std::string_view program) {
  for (const ScriptModule& module : ScriptModules()) {
    if (module.bytecode.data() == program.data()) return std::string(module.name);
  }
  return program.data() == ScriptLoaderBytecode().data() ? "(loader)" : "(unknown)";
}

std::vector<std::string> Names(const std::vector<std::string_view>& programs) {
  std::vector<std::string> names;
  for (std::string_view program : programs) names.push_back(ModuleOf(program));
  return names;
}

const ScriptModule* Module(std::string_view name) {
  for (const ScriptModule& module : ScriptModules()) {
    if (module.name == name) return &module;
  }
  return nullptr;
}

TEST(ScriptModules, ProgramsForLoadsNeedsFirstEachOnce) {
  ASSERT_NE(Module("calendar"), nullptr);
  EXPECT_EQ(QueryTemplateBytecode().data(), Module("calendar")->bytecode.data());
  EXPECT_EQ(Names(ProgramsFor({})), std::vector<std::string>{"(loader)"});
  EXPECT_EQ(Names(ProgramsFor({"ten_gods"})), (std::vector<std::string>{"(loader)", "calendar", "ten_gods"}));

  const std::vector<std::vector<std::string_view>> asked = {
      {"ask"},
      {"chart"},
      {"chart", "ask", "uncertainty"},
      {"terms", "clocks"},
      {"lists"},
      {"chart_text", "lunar_input"},
  };
  for (const std::vector<std::string_view>& wanted : asked) {
    const std::vector<std::string> names = Names(ProgramsFor(wanted));
    std::string what;
    for (std::string_view name : wanted) what.append(name).append(" ");
    ASSERT_FALSE(names.empty()) << what;
    EXPECT_EQ(names.front(), "(loader)") << what;
    std::set<std::string> loaded;
    for (std::size_t i = 1; i < names.size(); ++i) {
      const ScriptModule* module = Module(names[i]);
      ASSERT_NE(module, nullptr) << what << ": " << names[i];
      EXPECT_TRUE(loaded.insert(names[i]).second) << what << ": " << names[i] << " twice";
      for (std::string_view need : module->needs) {
        EXPECT_TRUE(loaded.count(std::string(need))) << what << ": " << names[i] << " before " << need;
      }
    }
    // Every module wanted, and no other than those and what they need.
    for (std::string_view name : wanted) EXPECT_TRUE(loaded.count(std::string(name))) << what << ": " << name;
    for (const std::string& name : loaded) {
      bool needed = std::find(wanted.begin(), wanted.end(), name) != wanted.end();
      for (const std::string& other : loaded) {
        const auto& needs = Module(other)->needs;
        needed = needed || std::find(needs.begin(), needs.end(), name) != needs.end();
      }
      EXPECT_TRUE(needed) << what << ": " << name << " is neither wanted nor needed";
    }
  }

  // A name that is no module is left out; the same set gives the same list,
  // whatever its order and however often a name comes.
  EXPECT_EQ(ProgramsFor({"no_such_module", "ten_gods"}), ProgramsFor({"ten_gods"}));
  EXPECT_EQ(ProgramsFor({"no_such_module"}), ProgramsFor({}));
  EXPECT_EQ(ProgramsFor({"ask", "chart"}), ProgramsFor({"chart", "ask"}));
  EXPECT_EQ(ProgramsFor({"ask", "chart", "ask"}), ProgramsFor({"chart", "ask"}));
}

// What each module declares it needs is all its body needs to run.
TEST(ScriptModules, EachModuleRunsWithWhatItNeeds) {
  for (const ScriptModule& module : ScriptModules()) {
    const std::string name(module.name);
    const ScriptResult result = RunScript(ProgramsFor({module.name}), "", "typeof need('" + name + "')");
    EXPECT_EQ(result.text, u"object") << name << ": " << result.error;
  }
}

// The C++ names of the clocks are the calendar's, in its order.
TEST(ScriptModules, ClockNamesAreTheCalendars) {
  const Clock clocks[] = {Clock::kBeijing, Clock::kUtc8, Clock::kXinjiang, Clock::kLocal, Clock::kSolar};
  const ScriptCall choices = CallScript(ProgramsFor({"clocks"}), "clocks.choices", Value());
  ASSERT_TRUE(choices.error.empty()) << choices.error;
  ASSERT_EQ(choices.answer.size(), std::size(clocks)) << ToJson(choices.answer);
  for (std::size_t i = 0; i < std::size(clocks); ++i) {
    EXPECT_EQ(choices.answer[i]["name"].Text(), NameOf(clocks[i]));
    EXPECT_EQ(ClockNamed(NameOf(clocks[i])), clocks[i]) << NameOf(clocks[i]);
    EXPECT_FALSE(choices.answer[i]["choice"].Text().empty());
  }
  EXPECT_EQ(ClockNamed("Beijing"), std::nullopt);
  EXPECT_EQ(ClockNamed(""), std::nullopt);
}

// The conventions' names are those the calendar's conventions module knows.
TEST(ScriptModules, ConventionNamesAreTheCalendars) {
  const std::string known = Utf16ToUtf8(
      RunScript(
          ProgramsFor({"conventions"}), "",
          "var c=need('conventions');JSON.stringify([Object.keys(c.zi),Object.keys(c.pillars),Object.keys(c.luck),"
          "Object.keys(c.monthEnd)])")
          .text);
  const Value names = Value::List{
      Value::List{std::string(NameOf(ZiConvention::kAt23)), std::string(NameOf(ZiConvention::kSplit))},
      Value::List{std::string(NameOf(PillarConvention::kLunarMonths)),
                  std::string(NameOf(PillarConvention::kSolarTerms))},
      Value::List{std::string(NameOf(LuckReckoning::kMinutes)), std::string(NameOf(LuckReckoning::kWholeMinutes)),
                  std::string(NameOf(LuckReckoning::kChina95)), std::string(NameOf(LuckReckoning::kShichen))},
      Value::List{std::string(NameOf(LuckMonthEnd::kClamp)), std::string(NameOf(LuckMonthEnd::kRoll))}};
  EXPECT_EQ(known, ToJson(names));
}

// The lists the front ends offer, read from the calendar.
TEST(ScriptLists, ReadFromTheCalendar) {
  const std::vector<LunarMonthName>& months = LunarMonthNames();
  ASSERT_EQ(months.size(), 12u);
  EXPECT_EQ(months.front().written, u"正");
  EXPECT_EQ(months.back().written, u"十二");
  EXPECT_EQ(months.back().called, u"腊");

  const Clock clocks[] = {Clock::kBeijing, Clock::kUtc8, Clock::kXinjiang, Clock::kLocal, Clock::kSolar};
  const std::vector<ClockChoice>& choices = ClockChoices();
  ASSERT_EQ(choices.size(), std::size(clocks));
  for (std::size_t i = 0; i < choices.size(); ++i) {
    EXPECT_EQ(choices[i].clock, clocks[i]);
    EXPECT_EQ(Utf16ToUtf8(choices[i].name), NameOf(clocks[i]));
    EXPECT_FALSE(choices[i].choice.empty());
  }

  const Elements& elements = StemAndBranchElements();
  EXPECT_EQ(elements.names, (std::vector<std::u16string>{u"木", u"火", u"土", u"金", u"水"}));
  EXPECT_EQ(elements.stems, u"甲乙丙丁戊己庚辛壬癸");
  EXPECT_EQ(elements.stem_elements, (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4}));
  EXPECT_EQ(elements.branches, u"子丑寅卯辰巳午未申酉戌亥");
  EXPECT_EQ(elements.branch_elements, (std::vector<int>{4, 2, 0, 0, 2, 1, 1, 2, 3, 3, 2, 4}));
}

}  // namespace
}  // namespace velmora
