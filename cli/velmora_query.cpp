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
#include "query/script_lists.h"
#include "query/text_codec.h"
#include "query/version.h"
#include "velmora/facts.h"
#include "velmora/option_table.h"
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

// The usage around the options' lines, which the option table writes
// (velmora/option_table.h).
constexpr std::string_view kUsageHead =
    "用法：velmora-query [选项] 年 月 日 时\n"
    "      velmora-query --batch [--jobs N] [选项]\n"
    "      velmora-query --find [--from 年] [--to 年] [--zi split] [--clock 时钟] [--place 地名 | --longitude 度] "
    "[--json] "
    "年柱 月柱 日柱 [时柱]\n"
    "      velmora-query --almanac [--json] 年 月 [日]\n"
    "      velmora-query --help | --version\n"
    "\n"
    "由出生时间（公历1901—2050年；带任一选项时为1645年1月28日至2200年12月31日）查询农历日期、八字、五行、方位与生肖。\n"
    "1912年前的农历月为清代时宪历所颁，1912年起按天象（GB/T 33661-2017）推算；因ΔT而可能有别的农历日期另行注明。\n"
    "  年  公历年份，整数，照输入原样显示（含空格时请加引号）\n"
    "  月  1 到 12\n"
    "  日  1 到 31\n"
    "  时  0 到 23，或带分钟写作 时:分（0:00 到 23:59）\n"
    "  月、日、时可带前导零，如 1985 02 03 09:05。\n"
    "\n";
constexpr std::string_view kUsageTail =
    "\n"
    "文本输出中来自输入的控制字符按 JSON 的写法转义（如 \\u0001），无效的 UTF-8 换成 U+FFFD。\n"
    "\n"
    "退出码：0 成功；1 查询没有结果、输入读取失败或输出失败；2 输入被拒绝或用法错误。\n";

// The whole of --help: the program's usage, then the chart library's.
std::string Usage() {
  return std::string(kUsageHead) + velmora::OptionsUsage() + std::string(kUsageTail) + velmora::cli::LibraryUsage();
}

struct Options {
  bool batch = false;
  bool find = false;     // 八字反查: the positional arguments are pillars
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

bool HasDigit(std::string_view text) { return text.find_first_of("0123456789") != std::string_view::npos; }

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

// The row of an option as typed, and the value glued to it with "=" (only
// an option whose value may be left out takes one, --shensha=常用, and one
// whose text may start with "--", --save=--x).
const velmora::OptionRow* RowOf(std::string_view arg, std::optional<std::string_view>& glued) {
  if (const velmora::OptionRow* row = velmora::OptionNamed(arg)) return row;
  const std::size_t equals = arg.find('=');
  if (equals == std::string_view::npos) return nullptr;
  const velmora::OptionRow* row = velmora::OptionNamed(arg.substr(0, equals));
  if (!row || (row->form != velmora::OptionForm::kOptionalText && !row->glued)) return nullptr;
  glued = arg.substr(equals + 1);
  return row;
}

// Sets the program's option `row` (velmora-query's own, not the query's).
ArgumentProblem ReadProgramOption(const velmora::OptionRow& row, std::string_view value, Options& options) {
  const std::string_view flag = row.flag;
  if (flag == "--help") options.help = true;
  if (flag == "--version") options.version = true;
  if (flag == "--batch") options.batch = true;
  if (flag == "--find") options.find = true;
  if (flag == "--almanac") options.almanac = true;
  if (flag == "--shensha-sets") options.shensha_sets = true;
  if (flag == "--json") options.ask.json = true;
  if (flag == "--jobs") {
    const std::optional<int> jobs = velmora::OptionNumber(row, value);
    if (!jobs) return velmora::RefusedValue(row, value).text;
    options.jobs = unsigned(*jobs);
  }
  return {};
}

// --shensha-sets lists the sets alone: with no query, only --json.
std::string CheckShenshaSets(const Options& options) {
  if (!options.shensha_sets) return "";
  if (!options.positional.empty() || options.batch || options.find || options.almanac ||
      !(options.ask.query == velmora::QueryOptions{}))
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
    const velmora::ShenshaSetsFacts sets = velmora::ReadShenshaSets(listing);
    for (const velmora::ShenshaSetListing& set : sets.sets) {
      std::cout << "神煞规则集 " << set.name << "（" << set.rows.size() << " 条）：\n";
      for (const velmora::ShenshaRule& row : set.rows)
        std::cout << "  " << row.name << "\t" << row.key << "\t" << row.source << '\n';
    }
    std::cout << "变体（以 + 加在规则集名后，如 全+阴刃前）：\n";
    for (const velmora::ShenshaVariant& variant : sets.variants)
      std::cout << "  " << variant.name << "\t" << variant.about << '\n';
  }
  return std::cout.flush() ? kExitOk : kExitNoResult;
}

ArgumentProblem ProblemOf(velmora::OptionProblem problem) {
  return {std::move(problem.text), problem.with_usage, problem.program_named};
}

// Reads the arguments by the option table: each option's row says how it
// takes its value and what it sets; the rows also say which options go
// together.
ArgumentProblem ParseArguments(int argc, char** argv, Options& options) {
  velmora::QueryOptions& query = options.ask.query;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    std::optional<std::string_view> glued;
    if (options_end || !IsOption(arg)) {
      options.positional.push_back(arg);
    } else if (arg == "--") {
      options_end = true;
    } else if (const velmora::OptionRow* row = RowOf(arg, glued)) {
      std::string_view value;
      if (glued) {
        value = *glued;
      } else if (row->form == velmora::OptionForm::kOptionalText) {
        // The next argument unless it is an option or holds a digit (then it
        // is the year).
        const bool next = i + 1 < argc && !IsOption(argv[i + 1]) && !HasDigit(argv[i + 1]);
        value = next ? std::string_view(argv[++i]) : row->fallback;
      } else if (row->form != velmora::OptionForm::kSwitch) {
        if (i + 1 < argc) {
          value = argv[++i];
        } else if (!row->missing_is_empty) {
          return std::string(arg) + " 后面应有一个值。";
        }
        // The next word is an option forgotten its value, not a name, note
        // or tag: one that is meant so is given glued.
        if (row->glued && value.starts_with("--")) {
          return std::string(arg) + " 后面应有一个值，而不是选项“" + std::string(value) + "”；要以 -- 开头，请写作 " +
                 std::string(arg) + "=" + std::string(value) + "。";
        }
      }
      if (row->scope == velmora::OptionScope::kProgram) {
        if (ArgumentProblem problem = ReadProgramOption(*row, value, options); !problem.text.empty()) return problem;
      } else if (row->scope == velmora::OptionScope::kLibrary) {
        if (std::string problem = velmora::cli::ReadLibraryOption(*row, std::string(value), options.library);
            !problem.empty())
          return problem;
      } else if (std::optional<velmora::OptionProblem> problem = velmora::ReadOptionValue(*row, value, query)) {
        return ProblemOf(std::move(*problem));
      }
    } else {
      return "不认识的选项“" + std::string(arg) + "”。";
    }
  }
  if (options.help) return options.positional.empty() && !options.batch ? "" : "--help 不与其他参数同用。";
  if (std::string problem = CheckShenshaSets(options); !problem.empty()) return problem;
  if (options.shensha_sets) return {};
  if (options.version) return options.positional.empty() && !options.batch ? "" : "--version 不与其他参数同用。";
  if (std::string problem = velmora::cli::CheckLibraryRequest(options.library, options.ask, options.positional,
                                                              options.batch, options.jobs != 0);
      !problem.empty() || options.library.command)
    return problem;
  if (options.batch && !options.positional.empty()) return "--batch 从标准输入读取查询，不另带年月日时。";
  if (!options.batch && options.jobs) return "--jobs 只用于 --batch。";
  if (std::optional<velmora::OptionProblem> problem = velmora::CheckOptionCombinations(query))
    return ProblemOf(std::move(*problem));
  if ((query.find_from || query.find_to) && !options.find) return "--from、--to 只与 --find 同用。";
  if (query.find_from && query.find_to && *query.find_from > *query.find_to)
    return "--from 的年份应不晚于 --to 的年份。";
  if (options.almanac) {
    if (!(query == velmora::QueryOptions{}) || options.find) return "--almanac 只与 --json、--batch 与 --jobs 同用。";
    if (!options.batch && (options.positional.size() < 2 || options.positional.size() > 3)) {
      return "--almanac 后应给出 年 月（一个月）或 年 月 日（一天），如 2026 12 15。";
    }
    return {};
  }
  if (options.find) {
    // The rows say which options the reverse lookup takes; this names them.
    if (velmora::OptionRefusedByFind(query))
      return "--find 只与 --from、--to、--zi、--clock、--place、--longitude、--json、--batch 与 --jobs 同用。";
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
  return answer.outcome == Outcome::kResult && !velmora::ReadFindFacts(answer.facts).intervals.empty() ? kExitOk
                                                                                                       : kExitNoResult;
}

// Writes a single answer: its JSON line with --json, else its lines (each
// escaped for the terminal when `escape`) or its reason on standard error;
// then the exit code.
int WriteAnswer(const Options& options, const Answer& answer, const std::string& json_line, bool escape) {
  errno = 0;
  if (options.ask.json) {
    std::cout << json_line << '\n';
  } else if (answer.outcome == Outcome::kResult) {
    for (const std::string& line : answer.lines) std::cout << (escape ? ShownText(line) : line) << '\n';
  } else {
    std::cerr << ShownText(answer.reason) << '\n';
  }
  const int error = errno;
  ReportEngineError(options.ask, answer);
  if (!std::cout.flush()) return WriteFailed(errno ? errno : error);
  if (answer.outcome == Outcome::kRejected) return kExitUsage;
  return answer.outcome == Outcome::kResult ? kExitOk : kExitNoResult;
}

int RunAlmanac(const Options& options) {
  const Answer answer = velmora::cli::Almanac(options.positional, options.ask);
  const std::string json = options.ask.json ? velmora::cli::AlmanacJsonLine(options.positional, answer) : "";
  return WriteAnswer(options, answer, json, false);
}

int RunOne(const Options& options) {
  const Fields fields{options.positional[0], options.positional[1], options.positional[2], options.positional[3]};
  const Answer answer = velmora::cli::Ask(fields, options.ask);
  const std::string json = options.ask.json ? velmora::cli::JsonLine(fields, answer) : "";
  return WriteAnswer(options, answer, json, true);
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
      std::cerr << (argc == 1 ? "\n" + Usage() : std::string("用法见 velmora-query --help。\n"));
    }
    return kExitUsage;
  }
  if (options.help) {
    errno = 0;
    std::cout << Usage();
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
