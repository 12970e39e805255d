#include "cli/library_commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <nlohmann/json.hpp>
#include <utility>

#include "cli/line_reader.h"
#include "cli/shown_text.h"
#include "velmora/library_glue.h"
#include "velmora/system_reason.h"

namespace velmora::cli {
namespace {

using Json = nlohmann::ordered_json;

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitRefused = 2;

// Charts read from the library at a time when listing.
constexpr std::size_t kListPage = 1000;

std::string Dump(const Json& object) { return object.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string_view CommandName(LibraryCommand command) {
  switch (command) {
    case LibraryCommand::kSave:
      return "--save";
    case LibraryCommand::kList:
      return "--list";
    case LibraryCommand::kShow:
      return "--show";
    case LibraryCommand::kDelete:
      return "--delete";
    case LibraryCommand::kExport:
      return "--export";
    case LibraryCommand::kImport:
      return "--import";
  }
  return {};
}

// A chart id: a whole number from 1, in ASCII digits.
std::optional<std::int64_t> ChartId(std::string_view text) {
  std::int64_t id = 0;
  if (text.empty() || text.size() > 18) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    id = id * 10 + (c - '0');
  }
  return id > 0 ? std::optional(id) : std::nullopt;
}

// The marks that reorder the text around them on a terminal: the bidi
// embeddings and overrides (U+202A–U+202E), isolates (U+2066–U+2069) and
// marks (U+200E, U+200F, U+061C), in UTF-8.
constexpr std::pair<std::string_view, std::string_view> kBidiControls[] = {
    {"\\u202a", "\xE2\x80\xAA"}, {"\\u202b", "\xE2\x80\xAB"}, {"\\u202c", "\xE2\x80\xAC"}, {"\\u202d", "\xE2\x80\xAD"},
    {"\\u202e", "\xE2\x80\xAE"}, {"\\u2066", "\xE2\x81\xA6"}, {"\\u2067", "\xE2\x81\xA7"}, {"\\u2068", "\xE2\x81\xA8"},
    {"\\u2069", "\xE2\x81\xA9"}, {"\\u200e", "\xE2\x80\x8E"}, {"\\u200f", "\xE2\x80\x8F"}, {"\\u061c", "\xD8\x9C"}};

// A text from the library on one line of the text output: control
// characters escaped, and a tab (the list's separator) too; the bidi
// controls escaped the same way, so that a name cannot reorder the rest of
// its line. The JSON keeps them as they are.
std::string OneLine(std::string_view text) {
  std::string shown = ShownText(text);
  for (const auto& [escape, bytes] : kBidiControls) {
    for (std::size_t at = shown.find(bytes); at != std::string::npos; at = shown.find(bytes, at + escape.size())) {
      shown.replace(at, bytes.size(), escape);
    }
  }
  return shown;
}

// How a damaged row is told: by id, with what is wrong, and how to remove it.
void TellDamaged(const std::vector<DamagedChart>& damaged) {
  for (const DamagedChart& row : damaged) {
    std::cerr << "velmora-query: 命例 " << row.id << " 已损坏，未列出：" << OneLine(row.reason) << "（可用 --delete "
              << row.id << " 删除）\n";
  }
}

// Says why the command failed: on standard error, or with --json as an
// object with "error" on standard output. A reason in the calendar's own
// words is shown as a query shows it, without the program's name.
int Fail(const AskOptions& ask, const std::string& reason, int code, bool named = true) {
  if (ask.json) {
    std::cout << Dump(Json{{"error", reason}}) << '\n';
    if (!std::cout.flush()) return kExitFailed;
  } else {
    std::cerr << (named ? "velmora-query: " : "") << ShownText(reason) << '\n';
  }
  return code;
}

int ExitCodeOf(const StoreError& error) {
  switch (error.kind) {
    case StoreError::Kind::kInvalid:
    case StoreError::Kind::kConflict:
    case StoreError::Kind::kBadPath:
      return kExitRefused;
    default:
      return kExitFailed;
  }
}

int Fail(const AskOptions& ask, const StoreError& error) { return Fail(ask, error.message, ExitCodeOf(error)); }

int Finish() { return std::cout.flush() ? kExitOk : kExitFailed; }

Result<ChartStore> OpenLibrary(const LibraryRequest& request, bool writes) {
  const std::filesystem::path path = request.library ? std::filesystem::path(*request.library) : DefaultLibraryPath();
  if (path.empty()) {
    return StoreError{StoreError::Kind::kUnreadable,
                      "找不到命例库的位置：没有设置 HOME。请用 --library 或环境变量 VELMORA_LIBRARY 指定文件。"};
  }
  StoreOptions options = LibraryStoreOptions();
  // A command that only reads starts sooner, creates nothing, changes no
  // file, and works on read-only media.
  options.verify_on_open = writes;
  options.read_only = !writes;
  return ChartStore::Open(path, std::move(options));
}

// The four fields a saved birth is typed as: a leap month as 闰N, the
// minute as H:MM.
struct TypedFields {
  std::string year, month, day, hour;
  Fields fields() const { return {year, month, day, hour}; }
};

TypedFields FieldsOf(const BirthEntry& birth) {
  TypedFields typed{std::to_string(birth.year), std::to_string(birth.month), std::to_string(birth.day),
                    std::to_string(birth.hour)};
  if (birth.calendar == InputCalendar::kLunar && birth.leap_month) typed.month = "闰" + typed.month;
  if (birth.minute) typed.hour += (*birth.minute < 10 ? ":0" : ":") + std::to_string(*birth.minute);
  return typed;
}

int Save(const LibraryRequest& request, const AskOptions& ask, const std::vector<std::string_view>& positional) {
  const Fields fields{positional[0], positional[1], positional[2], positional[3]};
  QueryInput input;
  QueryOptions options;
  if (std::string problem = ReadFields(fields, ask, input, options); !problem.empty()) {
    return Fail(ask, problem, kExitRefused, false);
  }
  // The calendar's own words for a birth it has no answer for.
  AskOptions check = ask;
  check.json = false;
  const Answer answer = Ask(fields, check);
  if (answer.outcome != Outcome::kResult) {
    return Fail(ask, answer.reason, answer.outcome == Outcome::kRejected ? kExitRefused : kExitFailed, false);
  }
  Result<BirthEntry> birth = BirthEntryOf(input, options);
  if (!birth) return Fail(ask, birth.error());
  SavedChart chart;
  chart.name = request.name;
  chart.sex = options.sex;
  chart.birth = std::move(*birth);
  chart.note = request.note.value_or("");
  chart.tags = request.tags;
  Result<ChartStore> store = OpenLibrary(request, true);
  if (!store) return Fail(ask, store.error());
  const Result<std::int64_t> id = store->Save(chart);
  if (!id) return Fail(ask, id.error());
  const std::string saved_text = "已保存命例 " + std::to_string(*id) + "：" + OneLine(chart.name);
  if (ask.json) {
    const Result<SavedChart> saved = store->Get(*id);
    std::cout << (saved ? ChartToJsonLine(*saved) : Dump(Json{{"id", *id}})) << '\n';
  } else {
    std::cout << saved_text << '\n';
  }
  // The chart is in the library whatever happens to the output: said on
  // standard error, so that a retry does not save it twice.
  if (!std::cout.flush()) {
    std::cout.clear();
    std::cerr << "velmora-query: " << saved_text << "（无法写出结果：" << std::strerror(errno) << "）\n";
  }
  return kExitOk;
}

std::string ListLine(const SavedChart& chart) {
  std::string line = std::to_string(chart.id) + '\t' + OneLine(chart.name) + '\t' + BirthText(chart.birth);
  return line + '\t' + PillarsText(chart.pillars);
}

int List(const LibraryRequest& request, const AskOptions& ask) {
  Result<ChartStore> store = OpenLibrary(request, false);
  if (!store) return Fail(ask, store.error());
  ChartFilter filter;
  filter.search = request.search;
  filter.tags = request.tags;
  filter.pillars = request.pillars;
  filter.born_from = request.born_from;
  filter.born_to = request.born_to;
  filter.limit = kListPage;
  // Page by page, so that a library of any size is listed in bounded memory;
  // a damaged row is told and the others listed.
  std::vector<DamagedChart> damaged;
  for (;;) {
    std::vector<DamagedChart> damaged_here;
    const Result<std::vector<SavedChart>> page = store->List(filter, &damaged_here);
    if (!page) return Fail(ask, page.error());
    for (const SavedChart& chart : *page) std::cout << (ask.json ? ChartToJsonLine(chart) : ListLine(chart)) << '\n';
    if (page->size() + damaged_here.size() < kListPage) {
      damaged.insert(damaged.end(), damaged_here.begin(), damaged_here.end());
      break;
    }
    filter.after_id = std::max(page->empty() ? 0 : page->back().id, damaged_here.empty() ? 0 : damaged_here.back().id);
    damaged.insert(damaged.end(), damaged_here.begin(), damaged_here.end());
  }
  TellDamaged(damaged);
  const int code = Finish();
  return damaged.empty() ? code : kExitFailed;
}

int Show(const LibraryRequest& request, const AskOptions& ask) {
  Result<ChartStore> store = OpenLibrary(request, false);
  if (!store) return Fail(ask, store.error());
  const Result<SavedChart> chart = store->Get(request.id);
  if (!chart) return Fail(ask, chart.error());
  Result<SavedQuery> query = QueryOf(chart->birth, chart->sex);
  if (!query) return Fail(ask, query.error());
  // The saved query with its options; --chart adds the chart to one saved
  // without it.
  AskOptions saved = ask;
  saved.query = query->options;
  if (ask.query.chart && !saved.query.chart) {
    saved.query.chart = true;
    saved.query.sex = chart->sex;
  }
  const TypedFields typed = FieldsOf(chart->birth);
  const Answer answer = Ask(typed.fields(), saved);
  if (ask.json) {
    // The chart's record first, under a key of its own (the facts hold the
    // 命盘 as "chart"), then the query's object as --json gives it.
    const std::string object = JsonLine(typed.fields(), answer);
    std::cout << "{\"saved\":" << ChartToJsonLine(*chart) << ',' << std::string_view(object).substr(1) << '\n';
  } else if (answer.outcome == Outcome::kResult) {
    std::cout << "命例 " << chart->id << "：" << OneLine(chart->name);
    if (chart->sex) std::cout << (*chart->sex == Sex::kMale ? "（男）" : "（女）");
    std::cout << '\n';
    if (!chart->tags.empty()) {
      std::string tags;
      for (const std::string& tag : chart->tags) tags += (tags.empty() ? "" : "、") + tag;
      std::cout << "标签：" << OneLine(tags) << '\n';
    }
    if (!chart->note.empty()) std::cout << "备注：" << OneLine(chart->note) << '\n';
    for (const std::string& line : answer.lines) std::cout << OneLine(line) << '\n';
  } else {
    std::cerr << ShownText(answer.reason) << '\n';
  }
  if (ask.debug && !answer.error.empty()) std::cerr << "velmora-query: " << answer.error << '\n';
  if (!std::cout.flush()) return kExitFailed;
  if (answer.outcome == Outcome::kRejected) return kExitRefused;
  return answer.outcome == Outcome::kResult ? kExitOk : kExitFailed;
}

int Delete(const LibraryRequest& request, const AskOptions& ask) {
  Result<ChartStore> store = OpenLibrary(request, true);
  if (!store) return Fail(ask, store.error());
  const Result<SavedChart> deleted = store->Delete(request.id);
  if (!deleted) return Fail(ask, deleted.error());
  if (ask.json) {
    std::cout << ChartToJsonLine(*deleted) << '\n';
  } else {
    std::cout << "已删除命例 " << deleted->id << "：" << OneLine(deleted->name) << '\n';
  }
  return Finish();
}

int Export(const LibraryRequest& request, const AskOptions& ask) {
  Result<ChartStore> store = OpenLibrary(request, false);
  if (!store) return Fail(ask, store.error());
  // A damaged row is told and the others exported.
  std::vector<DamagedChart> damaged;
  if (request.file == "-") {
    const Result<std::size_t> written = store->ExportJsonLines(std::cout, &damaged);
    if (!written) return Fail(ask, written.error());
    TellDamaged(damaged);
    const int code = Finish();
    return damaged.empty() ? code : kExitFailed;
  }
  const Result<std::size_t> written = store->ExportJsonLines(std::filesystem::path(request.file), &damaged);
  if (!written) return Fail(ask, written.error());
  TellDamaged(damaged);
  if (ask.json) {
    std::cout << Dump(Json{{"exported", *written}, {"file", request.file}}) << '\n';
  } else {
    std::cout << "已导出 " << *written << " 个命例到 " << OneLine(request.file) << '\n';
  }
  const int code = Finish();
  return damaged.empty() ? code : kExitFailed;
}

// The import's report as it goes: each refused line as it is met (on
// standard error, or with --json as an entry of "refused"), then the totals.
class ImportReporter {
 public:
  explicit ImportReporter(const AskOptions& ask) : json_(ask.json) {
    if (json_) std::cout << "{\"refused\":[";
  }

  void Refused(const RefusedLine& line) {
    if (json_) {
      std::cout << (first_ ? "\n" : ",\n") << Dump(Json{{"line", line.line}, {"reason", line.reason}});
    } else {
      std::cerr << "velmora-query: 第 " << line.line << " 行：" << ShownText(line.reason) << '\n';
    }
    first_ = false;
  }

  // The totals, and why the import stopped early when it did.
  void Finish(const ImportReport& report, const std::string& problem) {
    if (json_) {
      Json totals{{"added", report.added}, {"skipped_duplicates", report.skipped_duplicates}};
      if (!problem.empty()) totals["error"] = problem;
      std::cout << "]," << Dump(totals).substr(1) << '\n';
      return;
    }
    std::cout << "已添加 " << report.added << " 个命例，跳过重复 " << report.skipped_duplicates << " 个，拒绝 "
              << report.refused_count << " 行。\n";
    if (!problem.empty()) std::cerr << "velmora-query: " << ShownText(problem) << '\n';
  }

  // The import failed part-way (a full disk): why, with what was committed
  // before and the first line not committed, to resume from.
  void Fail(const std::string& reason, const ImportReport& committed) {
    if (json_) {
      std::cout << "],"
                << Dump(Json{{"error", reason},
                             {"added", committed.added},
                             {"skipped_duplicates", committed.skipped_duplicates},
                             {"resume_from_line", committed.committed_through_line + 1}})
                       .substr(1)
                << '\n';
    } else {
      std::cerr << "velmora-query: " << ShownText(reason) << '\n';
    }
  }

 private:
  bool json_;
  bool first_ = true;
};

int Import(const LibraryRequest& request, const AskOptions& ask) {
  // The input is read in lines bounded as --batch bounds them: a line too
  // long is refused unkept, an endless one (/dev/zero) ends the import.
  const bool standard_input = request.file == "-";
  const std::string name = standard_input ? std::string("标准输入") : "文件“" + request.file + "”";
  const int fd = standard_input ? STDIN_FILENO : open(request.file.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Fail(ask, "无法读取" + name + "：" + SystemReason(errno) + "。", kExitFailed);
  struct CloseInput {
    int fd;
    ~CloseInput() {
      if (fd != STDIN_FILENO) close(fd);
    }
  } close_input{fd};
  struct stat status {};
  if (fstat(fd, &status) != 0) return Fail(ask, "无法读取" + name + "：" + SystemReason(errno) + "。", kExitFailed);
  if (S_ISDIR(status.st_mode)) return Fail(ask, "无法读取" + name + "：这是一个文件夹。", kExitFailed);

  // The first line before the library is opened: input that cannot be read
  // at all leaves the library as it was.
  LineReader reader(fd, name);
  InputLine line;
  bool pending = reader.Next(line);
  if (!pending && !reader.problem().empty()) return Fail(ask, reader.problem(), kExitFailed);

  Result<ChartStore> store = OpenLibrary(request, true);
  if (!store) return Fail(ask, store.error());
  ImportReporter reporter(ask);
  ImportOptions options;
  options.on_refused = [&](const RefusedLine& refused) { reporter.Refused(refused); };
  ImportReport committed;
  options.on_commit = [&committed](const ImportReport& so_far) { committed = so_far; };
  auto next_line = [&](ImportLine& next) {
    if (!pending && !reader.Next(line)) return false;
    pending = false;
    next.text.swap(line.text);
    next.too_long = line.too_long;
    return true;
  };
  const Result<ImportReport> report = store->ImportJsonLines(next_line, options);
  if (!report) {
    reporter.Fail(report.error().message, committed);
    std::cout.flush();
    return ExitCodeOf(report.error());
  }
  std::string problem = reader.problem();
  if (!problem.empty() && !reader.endless()) problem += "只导入了出错前的部分。";
  reporter.Finish(*report, problem);
  if (!std::cout.flush()) return kExitFailed;
  if (!problem.empty() && !reader.endless()) return kExitFailed;
  return report->refused_count == 0 && problem.empty() ? kExitOk : kExitRefused;
}

}  // namespace

std::string LibraryUsage() {
  return "\n"
         "命例库（保存在本机的一个 SQLite 文件中，默认为 $XDG_DATA_HOME/velmora/charts.db，\n"
         "即 ~/.local/share/velmora/charts.db）：\n" +
         LibraryOptionsUsage() +
         "以上命令都可加 --json：命例以 JSON 输出（见 docs/json.md）。\n"
         "--list、--show、--export 只读取命例库：不建立也不改动任何文件，在只读的介质上也可用。\n"
         "命例库命令的退出码：0 成功；1 命例库或文件无法读写、没有该编号的命例；2 输入被拒绝（含导入时有被拒绝的行，\n"
         "               命例库或导出的路径是文件夹、FIFO 或设备，导出到命例库本身）。\n";
}

std::string ReadLibraryOption(const OptionRow& row, const std::string& value, LibraryRequest& request) {
  const std::string_view arg = row.flag;
  auto command = [&](LibraryCommand chosen) -> std::string {
    if (request.command && *request.command != chosen) {
      return std::string(CommandName(*request.command)) + " 与 " + std::string(arg) + " 不能同用。";
    }
    if (request.command) return std::string(arg) + " 只能给出一次。";
    request.command = chosen;
    return {};
  };
  if (arg == "--list") return command(LibraryCommand::kList);
  if (arg == "--save") {
    if (value.empty()) return "--save 后面应有命例的姓名。";
    request.name = value;
    return command(LibraryCommand::kSave);
  }
  if (arg == "--show" || arg == "--delete") {
    const std::optional<std::int64_t> id = ChartId(value);
    if (!id) return std::string(arg) + " 后面应为命例的编号（正整数），而不是“" + value + "”。";
    request.id = *id;
    return command(arg == "--show" ? LibraryCommand::kShow : LibraryCommand::kDelete);
  }
  if (arg == "--export" || arg == "--import") {
    if (value.empty())
      return std::string(arg) + " 后面应有文件名（- 为标准" + (arg == "--export" ? "输出" : "输入") + "）。";
    request.file = value;
    return command(arg == "--export" ? LibraryCommand::kExport : LibraryCommand::kImport);
  }
  if (arg == "--note") {
    if (request.note) return "--note 只能给出一次。";
    request.note = value;
  } else if (arg == "--tag") {
    if (value.empty()) return "--tag 后面的标签不能为空。";
    request.tags.push_back(value);
  } else if (arg == "--search") {
    if (request.search) return "--search 只能给出一次。";
    request.search = value;
  } else if (arg == "--pillar") {
    const std::optional<PillarFilter> pillar = ParsePillarFilter(value);
    if (!pillar || !IsPillar(pillar->pillar)) {
      return "--pillar 应为一柱干支，如 癸巳，或带柱位，如 年:乙丑、月:戊寅、日:癸巳、时:庚申，而不是“" + value + "”。";
    }
    request.pillars.push_back(*pillar);
  } else if (arg == "--born") {
    if (request.born) return "--born 只能给出一次。";
    if (!ParseBornRange(value, request.born_from, request.born_to)) {
      return "--born 应写作 起..止，每端为 YYYY、YYYY-MM 或 YYYY-MM-DD（可空一端），如 1980..1990-06，而不是“" + value +
             "”。";
    }
    request.born = true;
  } else if (arg == "--library") {
    if (value.empty()) return "--library 后面应有命例库的文件名。";
    request.library = value;
  }
  return {};
}

std::string CheckLibraryRequest(const LibraryRequest& request, const AskOptions& ask,
                                const std::vector<std::string_view>& positional, bool batch, bool jobs) {
  if (!request.command) {
    if (request.library)
      return "--library 只与命例库命令（--save、--list、--show、--delete、--export、--import）同用。";
    if (request.note) return "--note 只与 --save 同用。";
    if (!request.tags.empty()) return "--tag 只与 --save 或 --list 同用。";
    if (request.search) return "--search 只与 --list 同用。";
    if (!request.pillars.empty()) return "--pillar 只与 --list 同用。";
    if (request.born) return "--born 只与 --list 同用。";
    return {};
  }
  const LibraryCommand command = *request.command;
  const std::string name(CommandName(command));
  if (batch) return name + " 不与 --batch 同用。";
  if (jobs) return "--jobs 只用于 --batch。";
  if (request.note && command != LibraryCommand::kSave) return "--note 只与 --save 同用。";
  if (!request.tags.empty() && command != LibraryCommand::kSave && command != LibraryCommand::kList) {
    return "--tag 只与 --save 或 --list 同用。";
  }
  if (command != LibraryCommand::kList && (request.search || !request.pillars.empty() || request.born)) {
    return std::string(request.search             ? "--search"
                       : !request.pillars.empty() ? "--pillar"
                                                  : "--born") +
           " 只与 --list 同用。";
  }
  if (command == LibraryCommand::kSave) {
    const QueryOptions& query = ask.query;
    if (query.leap_month && query.calendar != InputCalendar::kLunar) return "--leap 只与 --lunar 同用。";
    if (positional.size() != 4) return "--save 应给出姓名和出生的年、月、日、时四项。";
    return {};
  }
  // The query's options belong to a saved chart; --show takes only --chart.
  QueryOptions plain;
  plain.chart = command == LibraryCommand::kShow && ask.query.chart;
  if (!(ask.query == plain)) {
    return command == LibraryCommand::kShow ? "--show 按保存的选项查询，只另加 --chart。"
                                            : "查询选项只与 --save（或 --show 的 --chart）同用。";
  }
  if (!positional.empty()) return name + " 不另带年月日时。";
  return {};
}

int RunLibraryCommand(const LibraryRequest& request, const AskOptions& ask,
                      const std::vector<std::string_view>& positional) {
  switch (*request.command) {
    case LibraryCommand::kSave:
      return Save(request, ask, positional);
    case LibraryCommand::kList:
      return List(request, ask);
    case LibraryCommand::kShow:
      return Show(request, ask);
    case LibraryCommand::kDelete:
      return Delete(request, ask);
    case LibraryCommand::kExport:
      return Export(request, ask);
    case LibraryCommand::kImport:
      return Import(request, ask);
  }
  return kExitFailed;
}

}  // namespace velmora::cli
