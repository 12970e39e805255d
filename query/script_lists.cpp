/*
 * Reads fixed lists held by the calendar scripts by calling a script function with a null request
 * and converting its answer. Each accessor builds its result once, in a function-local static, and
 * C++ makes concurrent first callers wait for that one build. Most lists come from the module
 * "lists" through ListsPrograms; the 神煞 and relation lists load their own modules by name through
 * ProgramsFor. Texts arrive as UTF-8 in a Value and are turned into UTF-16 for the front ends.
 */
#include "query/script_lists.h"

#include "query/program_sets.h"
#include "query/script_host.h"
#include "query/script_modules.h"
#include "query/text_codec.h"

namespace velmora {
namespace {

// What the function `name` of the module "lists" answers.
Value ReadList(const char* name) { return CallScript(ListsPrograms(), std::string("lists.") + name, Value()).answer; }

// A member that is missing or not text reads as empty, since Value::Text then returns an empty
// string.
std::u16string Text16(const Value& value) { return Utf8ToUtf16(value.Text()); }

}  // namespace

const std::vector<std::string_view>& ListsPrograms() {
  // Built once, so each ReadList call reuses the same loader-plus-needs list instead of resolving
  // module needs again.
  static const std::vector<std::string_view> programs = ModulePrograms({ModuleId::kLists});
  return programs;
}

const std::vector<LunarMonthName>& LunarMonthNames() {
  static const std::vector<LunarMonthName> names = [] {
    std::vector<LunarMonthName> list;
    // A failed call answers null, whose Items() are empty, so the cached list then stays empty for
    // the rest of the process.
    const Value months = ReadList("monthNames");
    for (const Value& month : months.Items()) list.push_back({Text16(month["written"]), Text16(month["called"])});
    return list;
  }();
  return names;
}

const std::vector<std::u16string>& LunarDayNames() {
  static const std::vector<std::u16string> names = [] {
    std::vector<std::u16string> list;
    const Value days = ReadList("dayNames");
    for (const Value& day : days.Items()) list.push_back(Text16(day));
    return list;
  }();
  return names;
}

const std::vector<ClockChoice>& ClockChoices() {
  static const std::vector<ClockChoice> clocks = [] {
    std::vector<ClockChoice> list;
    const Value clocks = ReadList("clocks");
    for (const Value& clock : clocks.Items()) {
      // A clock the request cannot name is not offered.
      if (const std::optional<Clock> named = ClockNamed(clock["name"].Text())) {
        list.push_back({*named, Text16(clock["name"]), Text16(clock["choice"])});
      }
    }
    return list;
  }();
  return clocks;
}

const Elements& StemAndBranchElements() {
  static const Elements elements = [] {
    const Value read = ReadList("elements");
    Elements table;
    for (const Value& name : read["names"].Items()) table.names.push_back(Text16(name));
    for (const Value& stem : read["stems"].Items()) {
      table.stems += Text16(stem["name"]);
      // An element that is not a number reads as 0 through Value::Int, which also truncates any
      // fraction.
      table.stem_elements.push_back(stem["element"].Int());
    }
    for (const Value& branch : read["branches"].Items()) {
      table.branches += Text16(branch["name"]);
      table.branch_elements.push_back(branch["element"].Int());
    }
    return table;
  }();
  return elements;
}

const std::vector<std::string>& ShenshaSetNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    const Value names = ReadList("shenshaSetNames");
    for (const Value& name : names.Items()) list.push_back(name.Text());
    return list;
  }();
  return names;
}

const Value& ShenshaSets() {
  // Kept whole as a Value rather than copied into C++ types; a failed call leaves it null.
  static const Value sets = CallScript(ProgramsFor({"shensha"}), "shensha.listing", Value()).answer;
  return sets;
}

const std::vector<std::string>& RelationSetNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    const Value read = CallScript(ProgramsFor({"relations"}), "relations.setNamesList", Value()).answer;
    for (const Value& name : read.Items()) list.push_back(name.Text());
    return list;
  }();
  return names;
}

}  // namespace velmora
