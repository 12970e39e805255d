#pragma once
// The chart library (命例库): people and their births, kept in one SQLite
// file on the user's machine. The birth as entered is the truth; the four
// pillars are stored beside it only as a search index, computed by the
// caller's callback, and rebuilt when the program's version changes. No Qt,
// no calendar: the window and the command line both use this.
//
//   velmora::StoreOptions options;
//   options.program_version = std::string(velmora::kVersion);
//   options.pillars_of = [](const velmora::BirthEntry& birth) { ... };
//   auto opened = velmora::ChartStore::Open(velmora::DefaultLibraryPath(), options);
//   if (!opened) { std::cerr << opened.error().message << '\n'; return 1; }
//   velmora::ChartStore& store = *opened;
//   auto id = store.Save(chart);

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "velmora/request.h"

namespace velmora {

// Sex, InputCalendar, PillarConvention and ZiConvention are the query's own
// choices (velmora/request.h).

// The birth as the user entered it, with the options of the query that
// answers it. Not-given values are empty optionals.
struct BirthEntry {
  InputCalendar calendar = InputCalendar::kGregorian;
  int year = 0;
  int month = 0;              // 1-12
  int day = 0;                // 1-31 (lunar: 1-30)
  int hour = 0;               // 0-23
  std::optional<int> minute;  // 0-59
  bool leap_month = false;    // lunar only: the month is that year's leap month
  // The clock the time was read on, by the query's name for it ("beijing",
  // "utc8", "xinjiang", "local", "solar").
  std::optional<std::string> clock;
  // The birthplace by the query's name for it, and/or its longitude
  // (degrees, east positive).
  std::optional<std::string> place;
  std::optional<double> longitude;
  PillarConvention pillars = PillarConvention::kLunarMonths;
  ZiConvention zi = ZiConvention::kAt23;
  bool chart = false;                      // show the chart (命盘) with the answer
  std::optional<int> uncertainty_minutes;  // 1-180, either way

  bool operator==(const BirthEntry&) const = default;
};

// The four pillars as UTF-8 text, e.g. "乙丑".
struct FourPillars {
  std::string year, month, day, hour;
  bool operator==(const FourPillars&) const = default;
};

struct Date {
  int year = 0, month = 0, day = 0;
  bool operator==(const Date&) const = default;
};

struct SavedChart {
  std::int64_t id = 0;  // given by the store; 0 for one not saved yet
  std::string name;     // not empty
  std::optional<Sex> sex;
  BirthEntry birth;
  std::string note;  // empty: no note
  std::vector<std::string> tags;
  // UTC, "YYYY-MM-DDTHH:MM:SSZ"; always there on a chart read from the
  // store. Set by the store on Save and Update; kept as they are by Restore
  // and, when valid, by import.
  std::optional<std::string> created;
  std::optional<std::string> changed;
  // The search index, as the store computed it; empty when the callback
  // gave none. Ignored on Save, Update and Restore.
  std::optional<FourPillars> pillars;

  bool operator==(const SavedChart&) const = default;
};

// Computes the pillars of a birth. nullopt: the birth has none (outside the
// calendar's range, not a date); Save and import then refuse it.
using PillarsOf = std::function<std::optional<FourPillars>(const BirthEntry&)>;
// The Gregorian date of a lunar birth, for the born-between filter. Solar
// births are indexed by their entered date without it.
using SolarDateOf = std::function<std::optional<Date>(const BirthEntry&)>;

struct StoreOptions {
  // The program's version text. When the file was last indexed by another
  // version, opening rebuilds the pillars (and dates) of every chart.
  std::string program_version;
  PillarsOf pillars_of;       // may be empty: no pillars are indexed
  SolarDateOf solar_date_of;  // may be empty: lunar births have no date
  int busy_timeout_ms = 5000;
  // Run SQLite's quick check of the whole file (tens of milliseconds at
  // 100,000 charts) when opening. Off, it runs before this ChartStore's
  // first write instead: a damaged file is still never written to, and a
  // command that only reads starts sooner.
  bool verify_on_open = true;
  // Only to read: a library that is missing is not created (nor its
  // folders), and nothing in the file or beside it is left changed; every
  // write is refused. It works on read-only media and in folders without
  // write permission. One exception, where the file can be written: an
  // older schema is migrated and an index another version of the program
  // made is rebuilt, as on any open.
  bool read_only = false;
};

struct StoreError {
  enum class Kind {
    kNewerVersion,  // written by a newer Velmora; left untouched
    kNotALibrary,   // empty, not SQLite, or another program's SQLite file
    kCorrupt,       // truncated or damaged; left untouched
    kUnreadable,    // cannot be opened, read or created (permissions, missing, read-only)
    kBadPath,       // a folder, FIFO or device where a file belongs, or an export onto the library: refused
    kInvalid,       // the record is not valid (the message says why)
    kNotFound,      // no chart with that id
    kConflict,      // Restore: the id is taken
    kDatabase,      // SQLite failed (busy beyond the timeout, disk full, ...)
  };
  Kind kind;
  std::string message;  // user-facing, in Chinese
};

// A value or the error that prevented it.
template <typename T>
class Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(StoreError error) : state_(std::move(error)) {}
  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const StoreError& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, StoreError> state_;
};
struct Done {};
using Status = Result<Done>;

enum class PillarPosition { kYear, kMonth, kDay, kHour };

// One pillar to match: at a position, or at any.
struct PillarFilter {
  std::string pillar;
  std::optional<PillarPosition> position;
  bool operator==(const PillarFilter&) const = default;
};

// What List() returns: the charts matching every given condition, by id.
struct ChartFilter {
  // Part of the name, the note or a tag, as literal text (% and _ are not
  // wildcards); ASCII letters match either case.
  std::optional<std::string> search = {};
  std::vector<std::string> tags = {};      // has each of these tags (exactly)
  std::vector<PillarFilter> pillars = {};  // has each of these pillars
  std::optional<Date> born_from = {};      // Gregorian date of birth, inclusive
  std::optional<Date> born_to = {};
  // Paging: only charts with a greater id, and at most `limit` of them.
  std::int64_t after_id = 0;
  std::optional<std::size_t> limit = {};
};

struct RefusedLine {
  std::size_t line = 0;  // from 1
  std::string reason;
};

struct ImportReport {
  std::size_t added = 0;
  std::size_t skipped_duplicates = 0;
  // The refused lines, unless ImportOptions::on_refused took them.
  std::vector<RefusedLine> refused;
  std::size_t refused_count = 0;  // every refused line
};

struct ImportOptions {
  // Charts per transaction: a crash loses at most the batch being written.
  std::size_t batch_size = 1000;
  // Called after each committed batch with the totals so far.
  std::function<void(const ImportReport&)> on_commit;
  // Called with each refused line as it is met; then the report only
  // counts them, so that memory stays bounded however many there are.
  std::function<void(const RefusedLine&)> on_refused = {};
};

// One line of an import's input, as a reader that bounds lines gives it.
struct ImportLine {
  std::string text;       // without its line break
  bool too_long = false;  // longer than kMaxImportLineBytes: refused (`text` may hold only its start)
};

// The longest line an import reads; a longer one is refused unread. A
// chart's line is far shorter.
inline constexpr std::size_t kMaxImportLineBytes = std::size_t{1} << 20;
// A line still without a line break after this many bytes ends the import:
// an input such as /dev/zero never ends its line.
inline constexpr std::size_t kMaxUnendedImportBytes = std::size_t{1} << 30;
// JSON nested deeper than this is refused before it is parsed.
inline constexpr int kMaxJsonDepth = 64;

// The library file: $VELMORA_LIBRARY, else $XDG_DATA_HOME/velmora/charts.db
// (an absolute XDG_DATA_HOME), else ~/.local/share/velmora/charts.db; empty
// without HOME.
std::filesystem::path DefaultLibraryPath();

// The schema version this build writes.
inline constexpr int kLibrarySchemaVersion = 1;

// One connection to the library; use it from one thread at a time (each
// thread or process may open its own).
class ChartStore {
 public:
  // Opens the library at `path`, creating it (and its folders, mode 0700)
  // as a 0600 file when missing. A file that is not a Velmora library, is
  // damaged, or was written by a newer version is refused and not changed.
  static Result<ChartStore> Open(const std::filesystem::path& path, StoreOptions options);

  ChartStore(ChartStore&&) noexcept;
  ChartStore& operator=(ChartStore&&) noexcept;
  ~ChartStore();

  const std::filesystem::path& path() const;

  // A new chart; its id. The id, times and pillars of `chart` are ignored.
  Result<std::int64_t> Save(const SavedChart& chart);
  // Replaces the chart with `chart.id`, keeping its created time.
  Status Update(const SavedChart& chart);
  // Removes the chart and returns it as it was, for Restore().
  Result<SavedChart> Delete(std::int64_t id);
  // Puts a deleted chart back with its id and times.
  Status Restore(const SavedChart& chart);
  Result<SavedChart> Get(std::int64_t id) const;
  Result<std::vector<SavedChart>> List(const ChartFilter& filter = {}) const;
  Result<std::size_t> Count() const;

  // One JSON object a line, by id; the number written. The file version is
  // written to a temporary file beside `path` (0600) and renamed over it.
  Result<std::size_t> ExportJsonLines(std::ostream& out) const;
  Result<std::size_t> ExportJsonLines(const std::filesystem::path& path) const;
  // Adds the charts of `in`, skipping those already in the library (the
  // same name and the same birth), refusing invalid lines with reasons.
  // Lines longer than kMaxImportLineBytes are refused without being kept.
  Result<ImportReport> ImportJsonLines(std::istream& in, const ImportOptions& options = {});
  // The same, with the lines from `next_line` (false at the end of them).
  Result<ImportReport> ImportJsonLines(const std::function<bool(ImportLine&)>& next_line,
                                       const ImportOptions& options = {});

 private:
  struct Impl;
  explicit ChartStore(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The JSON Lines form of one chart (one line, no line break) and back.
// Parsing checks every field; the id, times and pillars are optional.
std::string ChartToJsonLine(const SavedChart& chart);
Result<SavedChart> ChartFromJsonLine(std::string_view line);

// Names as the query and the JSON use them: "male"/"female",
// "solar"/"lunar", "lunar_months"/"solar_terms", "23:00"/"split".
std::string_view ToString(Sex sex);
std::string_view ToString(InputCalendar calendar);
std::string_view ToString(PillarConvention convention);
std::string_view ToString(ZiConvention convention);
std::optional<Sex> ParseSex(std::string_view text);
std::optional<InputCalendar> ParseInputCalendar(std::string_view text);
std::optional<PillarConvention> ParsePillarConvention(std::string_view text);
std::optional<ZiConvention> ParseZiConvention(std::string_view text);

// Command-line forms: a pillar, any position ("乙丑") or one ("年:乙丑",
// "月:", "日:", "时:", the colon also full-width); a range of births
// "FROM..TO", each side YYYY, YYYY-MM or YYYY-MM-DD or empty (open).
std::optional<PillarFilter> ParsePillarFilter(std::string_view text);
bool ParseBornRange(std::string_view text, std::optional<Date>& from, std::optional<Date>& to);

}  // namespace velmora
