#pragma once
// Every option, one row each: the one place that says how an option is
// written on the command line and what it sets in the request, its part of
// --help, what it cannot be combined with, the window's control for it and
// the setting that remembers it, and whether a saved chart keeps it.
//
// The command line's parser and --help, the --find check, and the window's
// options page (read, fill, keep, restore) all walk these rows; none of them
// names an option's words itself. A new option is a row here (with a field
// in QueryOptions when it asks something new of the calendar) and, for a
// school's choice, its named entry in script/conventions.js; its value words
// are the entry's names. docs/options.md tells the steps.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "velmora/request.h"

namespace velmora {

// How an option takes its value on the command line.
enum class OptionForm {
  kSwitch,  // no value: --chart
  kWord,    // one of the row's words, the next argument: --zi split
  kNumber,  // a whole number in the row's range, the next argument: --year 2026
  kText,    // a text the row reads itself, the next argument: --place 哈尔滨
  // A text after "=" (--shensha=常用), or the next argument unless it is an
  // option or holds a digit (so it is no year), else the row's default.
  kOptionalText,
};

// Whose option it is: the query's (a field of QueryOptions), the program's
// (how velmora-query runs: --batch, --json, …), or the chart library's
// commands and their conditions (--save, --list --pillar, …); the command
// line keeps the last two itself (cli/velmora_query.cpp,
// cli/library_commands.cpp).
enum class OptionScope { kQuery, kProgram, kLibrary };

// One value word: as the command line writes it, the choice it stands for
// (the request's enum as a number; several words may stand for one), and
// its line in --help (empty: none, as for another spelling of a choice).
struct OptionWord {
  std::string_view word;
  int choice = 0;
  std::string_view help;
};

// A value or a combination refused: the reason, whether the usage hint
// follows it, and whether "velmora-query: " leads it (not for a reason in
// the calendar's own words).
struct OptionProblem {
  std::string text;
  bool with_usage = true;
  bool program_named = true;
};

// The option at its default (not given): what OptionRow::get answers.
inline constexpr int kNotGiven = -1;

struct OptionRow {
  // ---- The command line.
  std::string_view flag;   // "--zi"; empty: the option has no flag (the minute is written in the hour)
  std::string_view alias;  // another spelling of the flag ("-h"), or empty
  OptionScope scope = OptionScope::kQuery;
  OptionForm form = OptionForm::kSwitch;
  std::span<const OptionWord> words;  // kWord: the value words, the first of each choice its name
  int low = 0, high = 0;              // kNumber: the range
  // A value refused: "<flag> <refused>，而不是“<value>”。"; empty for kWord:
  // "只能是 " and the words.
  std::string_view refused;
  // A missing value is refused as an empty one (with `refused`), rather than
  // with "<flag> 后面应有一个值。".
  bool missing_is_empty = false;
  // kText: the value may be any text, so the next argument is refused when it
  // is an option (a value forgotten), and a value that starts with "--" is
  // written glued: --save=--x.
  bool glued = false;
  // Its part of --help: `help`, a line for each word with help, then
  // `help_more`. `section` 1 lists the query's options, 2 how results are
  // written, 3 the chart library's; 0 is not listed (the usage lines at the
  // top name it).
  std::string_view help;
  std::string_view help_more;
  int section = 1;

  // kOptionalText: the value when none is written.
  std::string_view fallback;

  // ---- Combinations.
  std::string_view needs;  // the flag it is given only with: --leap needs --lunar
  bool with_find = false;  // may be given with --find (the reverse lookup)
  // What else its value needs (--clock local needs a birthplace), checked
  // after every row's `needs`; none when it has all it needs.
  std::optional<OptionProblem> (*check)(const QueryOptions&) = nullptr;

  // ---- The calendar's request: the key the scripts read (script/ask.js),
  // and the modules that answer it beyond the plain query's, which the
  // loading table (query/query_action.cpp) loads when the option is given.
  std::string_view request_key;
  std::string_view modules;

  // ---- The window: the options page's control (its object name in
  // app/form1.ui.in; empty: the window asks it elsewhere), and its key under
  // "options/" in the user's settings. The control holds the option's value
  // as the command line writes it (app/option_controls.h).
  std::string_view control;
  std::string_view setting;
  // The window asks it for the chart alone (the chart window, a saved
  // chart), not for the query's lines.
  bool chart_only = false;

  // ---- A saved chart (命例): the key of the saved birth that keeps it
  // (velmora/request_json.h), "chart.sex" for the chart's own, empty when a
  // saved chart does not keep it. A key the library has not kept from its
  // start is the row's own: the row's value is kept under it as the command
  // line reads it (BirthEntry::choices), with no change to the library.
  std::string_view kept_as;

  // ---- The request value (kQuery rows; empty for kProgram rows).
  // The option's value as a number: 1 for a switch given, the choice of a
  // word, the number; kNotGiven at the default. Not for kText rows.
  int (*get)(const QueryOptions&) = nullptr;
  void (*set)(QueryOptions&, int) = nullptr;
  // kText and kOptionalText: reads the value into the options (the reason
  // when it cannot), and the value as the command line would write it
  // ("" when not given).
  std::optional<OptionProblem> (*read)(std::string_view value, QueryOptions&) = nullptr;
  std::string (*text)(const QueryOptions&) = nullptr;
};

// The rows, in the order --help lists them.
std::span<const OptionRow> OptionRows();

// The row of `flag` (or of its alias), or none.
const OptionRow* OptionNamed(std::string_view flag);

// Reads `value` as `row`'s value into `options` (kQuery rows); the reason
// when it cannot. A kSwitch row takes no value.
std::optional<OptionProblem> ReadOptionValue(const OptionRow& row, std::string_view value, QueryOptions& options);

// The option's value in `options` as the command line writes it: "" when it
// is not given, "1" for a switch given, a word, a number, a text.
std::string OptionValueText(const OptionRow& row, const QueryOptions& options);

// A kNumber row's value: a whole number of decimal digits in the row's
// range, else none.
std::optional<int> OptionNumber(const OptionRow& row, std::string_view value);
// The reason a value of `row` is refused: "<flag> <refused>，而不是“<value>”。".
OptionProblem RefusedValue(const OptionRow& row, std::string_view value);

// Whether `options` gives the option (not at its default).
bool OptionGiven(const OptionRow& row, const QueryOptions& options);

// The words of a kWord row as a refusal lists them: "a、b 或 c".
std::string WordList(const OptionRow& row);

// --help's part for the options: each row's help in order, with a blank
// line between sections 1 and 2.
std::string OptionsUsage();

// --help's part for the chart library's options: each section 3 row's help.
std::string LibraryOptionsUsage();

// The first combination `options` gives that the rows refuse: an option
// without the option it needs, then a value without what it needs (each
// row's check). None when all go together.
std::optional<OptionProblem> CheckOptionCombinations(const QueryOptions& options);

// A --find query with an option the reverse lookup does not take: that
// option's row, else none.
const OptionRow* OptionRefusedByFind(const QueryOptions& options);

}  // namespace velmora
