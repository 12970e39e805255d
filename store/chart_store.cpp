#include "velmora/chart_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <istream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <utility>
#include <variant>

#include "library_file.h"
#include "records.h"
#include "schema.h"
#include "sqlite.h"
#include "velmora/system_reason.h"
#include "worker_pool.h"

namespace velmora {

using store::Fail;
using store::Statement;
using store::StoreFailure;

namespace {

// Every column of a chart, as ReadChart() reads them by name.
constexpr std::string_view kChartColumns =
    "id, name, sex, query, note, tags, created, changed, year_pillar, month_pillar, day_pillar, hour_pillar";

constexpr std::string_view kInsertChart =
    "INSERT INTO charts (id, name, sex, query, note, tags, created, changed, year_pillar, month_pillar, "
    "day_pillar, hour_pillar, solar_date) VALUES (:id, :name, :sex, :query, :note, :tags, :created, :changed, "
    ":year_pillar, :month_pillar, :day_pillar, :hour_pillar, :solar_date)";

constexpr std::string_view kUpdateChart =
    "UPDATE charts SET name = :name, sex = :sex, query = :query, note = :note, tags = :tags, changed = :changed, "
    "year_pillar = :year_pillar, month_pillar = :month_pillar, day_pillar = :day_pillar, hour_pillar = :hour_pillar, "
    "solar_date = :solar_date WHERE id = :id";

// The same name and the same query as entered (the query's JSON is written
// one way only): a chart already there.
constexpr std::string_view kFindDuplicate = "SELECT id FROM charts WHERE name = :name AND query = :query LIMIT 1";

// The search index of a birth, as stored.
struct StoredIndex {
  std::optional<FourPillars> pillars;
  std::optional<int> solar_date;  // YYYYMMDD
};

// A stored value as a message quotes it: on one line, at most about 40 bytes.
std::string Excerpt(std::string_view text) {
  std::string shown;
  for (const char c : text.substr(0, 40)) shown += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
  if (text.size() > 40) {
    std::size_t cut = shown.size();
    while (cut > 0 && (static_cast<unsigned char>(shown[cut - 1]) & 0xC0) == 0x80) --cut;
    if (cut > 0 && (static_cast<unsigned char>(shown[cut - 1]) & 0xC0) == 0xC0) --cut;
    shown = shown.substr(0, cut) + "…";
  }
  return "“" + shown + "”";
}

std::string TagsText(const std::vector<std::string>& tags) {
  if (tags.empty()) return "[]";
  return nlohmann::json(tags).dump();
}

// The tags of a row, or none when the text is not a JSON array of strings.
std::optional<std::vector<std::string>> ParseTags(std::string_view text) {
  if (text == "[]") return std::vector<std::string>{};
  const auto parsed = nlohmann::json::parse(text, nullptr, false);
  if (!parsed.is_array()) return std::nullopt;
  std::vector<std::string> tags;
  for (const auto& tag : parsed) {
    if (!tag.is_string()) return std::nullopt;
    tags.push_back(tag.get<std::string>());
  }
  return tags;
}

// Binds the parameters that make a duplicate: the name and the query.
void BindNameAndQuery(Statement& statement, const SavedChart& chart, const std::string& query) {
  statement.Bind(":name", chart.name).Bind(":query", query);
}

// Binds the chart's parameters of kInsertChart / kUpdateChart but the id
// and the created time.
void BindChart(Statement& statement, const SavedChart& chart, const StoredIndex& index) {
  BindNameAndQuery(statement, chart, BirthToJson(chart.birth));
  if (chart.sex) {
    statement.Bind(":sex", ToString(*chart.sex));
  } else {
    statement.BindNull(":sex");
  }
  statement.Bind(":note", chart.note).Bind(":tags", TagsText(chart.tags)).Bind(":changed", chart.changed);
  const std::optional<FourPillars>& pillars = index.pillars;
  statement.Bind(":year_pillar", pillars ? std::optional(pillars->year) : std::nullopt)
      .Bind(":month_pillar", pillars ? std::optional(pillars->month) : std::nullopt)
      .Bind(":day_pillar", pillars ? std::optional(pillars->day) : std::nullopt)
      .Bind(":hour_pillar", pillars ? std::optional(pillars->hour) : std::nullopt)
      .Bind(":solar_date", index.solar_date);
}

// A row as a chart, or why it cannot be one (a value another program put
// there), with a short excerpt of that value.
std::optional<SavedChart> ReadChart(const Statement& row, std::string& why) {
  SavedChart chart;
  chart.id = row.Int("id");
  chart.name = row.Text("name");
  if (!row.IsNull("sex")) {
    chart.sex = ParseSex(row.View("sex"));
    if (!chart.sex) {
      why = "性别（sex）" + Excerpt(row.View("sex")) + "无效";
      return std::nullopt;
    }
  }
  std::string reason;
  std::optional<BirthEntry> birth = BirthFromJson(row.View("query"), &reason);
  if (!birth) {
    why = "查询（query）" + Excerpt(row.View("query")) + "：" + reason;
    return std::nullopt;
  }
  chart.birth = std::move(*birth);
  chart.note = row.Text("note");
  std::optional<std::vector<std::string>> tags = ParseTags(row.View("tags"));
  if (!tags) {
    why = "标签（tags）" + Excerpt(row.View("tags")) + "不是字符串数组";
    return std::nullopt;
  }
  chart.tags = std::move(*tags);
  chart.created = row.Text("created");
  chart.changed = row.Text("changed");
  if (!row.IsNull("year_pillar"))
    chart.pillars =
        FourPillars{row.Text("year_pillar"), row.Text("month_pillar"), row.Text("day_pillar"), row.Text("hour_pillar")};
  if (const auto reason = store::InvalidReason(chart)) {
    why = *reason;
    return std::nullopt;
  }
  return chart;
}

std::string DamagedMessage(const DamagedChart& damaged) {
  return "命例 " + std::to_string(damaged.id) + " 已损坏：" + damaged.reason;
}

// Reads a row: a chart, or the row told in `damaged` (when given) and none,
// or a failure naming it.
std::optional<SavedChart> ReadOrTell(const Statement& row, std::vector<DamagedChart>* damaged) {
  std::string why;
  std::optional<SavedChart> chart = ReadChart(row, why);
  if (chart) return chart;
  DamagedChart bad{row.Int("id"), why};
  if (damaged == nullptr) Fail(StoreError::Kind::kCorrupt, DamagedMessage(bad));
  damaged->push_back(std::move(bad));
  return std::nullopt;
}

std::string LikePattern(std::string_view text) {
  std::string pattern = "%";
  for (const char c : text) {
    if (c == '%' || c == '_' || c == '\\') pattern += '\\';
    pattern += c;
  }
  pattern += '%';
  return pattern;
}

int DateNumber(const Date& date) { return date.year * 10000 + date.month * 100 + date.day; }

// Runs `operation`, turning the store's failures into a StoreError.
template <typename Operation>
auto Guarded(Operation&& operation) -> Result<decltype(operation())> {
  try {
    return operation();
  } catch (const StoreFailure& failure) {
    return failure.error;
  } catch (const std::bad_alloc&) {
    return StoreError{StoreError::Kind::kDatabase, "内存不足"};
  }
}

}  // namespace

struct ChartStore::Impl {
  std::filesystem::path path;
  store::Database db;
  StoreOptions options;
  bool verified = false;
  bool read_only = false;

  sqlite3* handle() const { return db.get(); }

  bool Indexes() const { return options.index_of || options.pillars_of; }

  // Opens an existing library only to read it (StoreOptions::read_only).
  static std::unique_ptr<Impl> OpenToRead(const std::filesystem::path& path, StoreOptions options);

  // The index of a birth. With `required`, a birth the callback gives no
  // pillars for is refused, with its reason.
  StoredIndex IndexOf(const BirthEntry& birth, bool required) const {
    ChartIndex index;
    if (options.index_of) {
      index = options.index_of(birth);
    } else {
      if (options.pillars_of) index.pillars = options.pillars_of(birth);
      if (birth.calendar == InputCalendar::kGregorian) {
        index.solar_date = Date{birth.year, birth.month, birth.day};
      } else if (options.solar_date_of) {
        index.solar_date = options.solar_date_of(birth);
      }
    }
    if (!index.pillars && required && Indexes()) {
      Fail(StoreError::Kind::kInvalid,
           index.refused.empty() ? "这个出生时间排不出八字（超出历法范围或日期不存在）" : index.refused);
    }
    StoredIndex stored;
    stored.pillars = std::move(index.pillars);
    if (birth.calendar == InputCalendar::kGregorian) {
      stored.solar_date = DateNumber({birth.year, birth.month, birth.day});
    } else if (index.solar_date) {
      stored.solar_date = DateNumber(*index.solar_date);
    }
    return stored;
  }

  void InsertTags(std::int64_t id, const std::vector<std::string>& tags) {
    if (tags.empty()) return;
    Statement insert(handle(), "INSERT INTO chart_tags (chart_id, tag) VALUES (:chart_id, :tag)");
    for (const auto& tag : tags) {
      insert.Bind(":chart_id", id).Bind(":tag", tag);
      insert.Run();
    }
  }

  std::int64_t Insert(Statement& insert, const SavedChart& chart, const StoredIndex& index,
                      std::optional<std::int64_t> id) {
    insert.Bind(":id", id).Bind(":created", chart.created);
    BindChart(insert, chart, index);
    insert.Run();
    const std::int64_t new_id = sqlite3_last_insert_rowid(handle());
    InsertTags(new_id, chart.tags);
    return new_id;
  }

  std::optional<SavedChart> Find(std::int64_t id) const {
    Statement select(handle(), "SELECT " + std::string(kChartColumns) + " FROM charts WHERE id = :id");
    select.Bind(":id", id);
    if (!select.Step()) return std::nullopt;
    return ReadOrTell(select, nullptr);
  }

  // A write transaction, on a file known to be whole: the first one of a
  // store opened without the check runs it first, under the write lock.
  std::unique_ptr<store::WriteTransaction> Write() {
    if (read_only) Fail(StoreError::Kind::kUnreadable, "命例库 " + path.string() + " 是只读打开的，不能写入");
    auto transaction = std::make_unique<store::WriteTransaction>(handle());
    if (!verified) {
      store::VerifyIntegrity(handle(), path);
      verified = true;
    }
    return transaction;
  }

  std::optional<std::string> StoredProgramVersion() const {
    Statement select(handle(), "SELECT value FROM meta WHERE key = 'program_version'");
    if (!select.Step()) return std::nullopt;
    return select.Text("value");
  }

  bool NeedsWrite() const {
    if (store::SchemaVersion(handle()) != kLibrarySchemaVersion) return true;
    return Indexes() && StoredProgramVersion() != options.program_version;
  }

  // The schema brought up to date, and the index rebuilt when another
  // version of the program made it. Takes the write lock only when needed,
  // and checks again under it: another process may have done it meanwhile.
  void Prepare() {
    if (!NeedsWrite()) return;
    auto transaction = Write();
    store::Migrate(handle());
    if (Indexes() && StoredProgramVersion() != options.program_version) {
      RebuildIndex();
      Statement set(handle(), "INSERT OR REPLACE INTO meta (key, value) VALUES ('program_version', :version)");
      set.Bind(":version", options.program_version);
      set.Run();
    }
    transaction->Commit();
  }

  // Every chart's index computed anew; a damaged row's is cleared, and the
  // row is named when it is read.
  void RebuildIndex() {
    std::vector<std::pair<std::int64_t, std::optional<BirthEntry>>> births;
    {
      Statement select(handle(), "SELECT id, query FROM charts ORDER BY id");
      while (select.Step()) births.emplace_back(select.Int("id"), BirthFromJson(select.View("query")));
    }
    Statement update(handle(),
                     "UPDATE charts SET year_pillar = :year_pillar, month_pillar = :month_pillar, day_pillar = "
                     ":day_pillar, hour_pillar = :hour_pillar, solar_date = :solar_date WHERE id = :id");
    std::vector<StoredIndex> indexes(births.size());
    store::WorkerPool workers(options.index_threads);
    workers.Run(births.size(), [&](std::size_t i) {
      try {
        if (births[i].second) indexes[i] = IndexOf(*births[i].second, false);
      } catch (...) {
        // Left without an index: the chart is still listed, by id.
      }
    });
    for (std::size_t i = 0; i < births.size(); ++i) {
      const std::int64_t id = births[i].first;
      const StoredIndex& index = indexes[i];
      const std::optional<FourPillars>& pillars = index.pillars;
      update.Bind(":id", id)
          .Bind(":year_pillar", pillars ? std::optional(pillars->year) : std::nullopt)
          .Bind(":month_pillar", pillars ? std::optional(pillars->month) : std::nullopt)
          .Bind(":day_pillar", pillars ? std::optional(pillars->day) : std::nullopt)
          .Bind(":hour_pillar", pillars ? std::optional(pillars->hour) : std::nullopt)
          .Bind(":solar_date", index.solar_date);
      update.Run();
    }
  }
};

ChartStore::ChartStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ChartStore::ChartStore(ChartStore&&) noexcept = default;
ChartStore& ChartStore::operator=(ChartStore&&) noexcept = default;
ChartStore::~ChartStore() = default;

const std::filesystem::path& ChartStore::path() const { return impl_->path; }

std::unique_ptr<ChartStore::Impl> ChartStore::Impl::OpenToRead(const std::filesystem::path& path,
                                                               StoreOptions options) {
  store::CheckHeader(path);
  auto impl = std::make_unique<ChartStore::Impl>();
  impl->path = path;
  impl->options = std::move(options);
  bool writable = false;
  impl->db = store::OpenForReading(path, writable);
  sqlite3_busy_timeout(impl->handle(), impl->options.busy_timeout_ms);
  store::CheckOpenedLibrary(impl->handle(), path, impl->options.verify_on_open);
  impl->verified = impl->options.verify_on_open;
  store::Execute(impl->handle(), "PRAGMA mmap_size = 268435456");
  if (impl->NeedsWrite()) {
    if (writable) {
      // The schema and the index brought up to date, as any open does; the
      // file's journal mode stays as it is.
      store::Execute(impl->handle(), "PRAGMA query_only = OFF; PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON");
      impl->Prepare();
      store::Execute(impl->handle(), "PRAGMA query_only = ON");
    } else if (store::SchemaVersion(impl->handle()) != kLibrarySchemaVersion) {
      Fail(StoreError::Kind::kUnreadable,
           "命例库 " + path.string() + " 由旧版本写成，须先升级才能读取，但它无法写入（只读的介质或没有写入权限）");
    }
    // Else the index another version made is read as it is.
  }
  impl->read_only = true;
  return impl;
}

Result<ChartStore> ChartStore::Open(const std::filesystem::path& path, StoreOptions options) {
  return Guarded([&]() -> ChartStore {
    if (path.empty()) Fail(StoreError::Kind::kUnreadable, "不知道命例库在哪里：请设置 HOME 或 VELMORA_LIBRARY");
    if (options.read_only) return ChartStore(Impl::OpenToRead(path, std::move(options)));
    const bool exists = store::CheckRegularFile(path);
    store::CreateFolders(path.parent_path());
    if (!store::CanWrite(path)) {
      Fail(StoreError::Kind::kUnreadable,
           exists ? "命例库 " + path.string() + " 无法写入（只读的介质或没有写入权限）：不能保存或修改命例，只能读取"
                  : "无法建立命例库 " + path.string() + "：所在的文件夹无法写入（只读的介质或没有写入权限）");
    }
    store::RemoveStaleTemporaries(path);
    if (!exists) store::CreateLibrary(path);
    // Nothing below writes to a file that has not passed these checks.
    store::CheckExistingLibrary(path, options.verify_on_open);

    auto impl = std::make_unique<Impl>();
    impl->path = path;
    impl->verified = options.verify_on_open;
    impl->options = std::move(options);
    sqlite3* opened = nullptr;
    // No SQLITE_OPEN_CREATE: a file removed since the checks is not made anew here.
    // NOMUTEX: a ChartStore is used by one thread at a time, so SQLite need
    // not lock its connection on every call.
    const int result = sqlite3_open_v2(path.c_str(), &opened, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    impl->db.reset(opened);
    if (result != SQLITE_OK) store::FailDatabase(impl->handle(), "打开");
    if (sqlite3_db_readonly(impl->handle(), "main") == 1)
      Fail(StoreError::Kind::kUnreadable, "命例库 " + path.string() + " 无法写入：不能保存或修改命例，只能读取");
    sqlite3_extended_result_codes(impl->handle(), 1);
    sqlite3_busy_timeout(impl->handle(), impl->options.busy_timeout_ms);
    // WAL: readers never wait for a writer, and a commit is one append to
    // the log. FULL: a commit is on disk before it returns, even in WAL mode.
    // The file mapped for reading: a list of every chart reads it without a
    // copy through read() for each page.
    store::Execute(impl->handle(),
                   "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON; "
                   "PRAGMA mmap_size = 268435456");
    impl->Prepare();
    return ChartStore(std::move(impl));
  });
}

Result<std::int64_t> ChartStore::Save(const SavedChart& chart) {
  return Guarded([&] {
    if (const auto reason = store::InvalidReason(chart)) Fail(StoreError::Kind::kInvalid, *reason);
    const StoredIndex index = impl_->IndexOf(chart.birth, true);
    SavedChart stored = chart;
    stored.created = stored.changed = store::NowUtc();
    auto transaction = impl_->Write();
    Statement insert(impl_->handle(), kInsertChart);
    const std::int64_t id = impl_->Insert(insert, stored, index, std::nullopt);
    transaction->Commit();
    return id;
  });
}

Status ChartStore::Update(const SavedChart& chart) {
  return Guarded([&] {
    if (const auto reason = store::InvalidReason(chart)) Fail(StoreError::Kind::kInvalid, *reason);
    const StoredIndex index = impl_->IndexOf(chart.birth, true);
    SavedChart stored = chart;
    stored.changed = store::NowUtc();
    auto transaction = impl_->Write();
    Statement update(impl_->handle(), kUpdateChart);
    update.Bind(":id", chart.id);
    BindChart(update, stored, index);
    update.Run();
    if (sqlite3_changes(impl_->handle()) == 0)
      Fail(StoreError::Kind::kNotFound, "没有编号为 " + std::to_string(chart.id) + " 的命例");
    Statement remove_tags(impl_->handle(), "DELETE FROM chart_tags WHERE chart_id = :id");
    remove_tags.Bind(":id", chart.id);
    remove_tags.Run();
    impl_->InsertTags(chart.id, chart.tags);
    transaction->Commit();
    return Done{};
  });
}

Result<SavedChart> ChartStore::Delete(std::int64_t id) {
  return Guarded([&] {
    auto transaction = impl_->Write();
    std::optional<SavedChart> chart;
    {
      Statement select(impl_->handle(), "SELECT " + std::string(kChartColumns) + " FROM charts WHERE id = :id");
      select.Bind(":id", id);
      if (!select.Step()) Fail(StoreError::Kind::kNotFound, "没有编号为 " + std::to_string(id) + " 的命例");
      std::string why;
      chart = ReadChart(select, why);
      // A damaged row goes too: what can be read of it is its id and name.
      if (!chart) {
        chart.emplace();
        chart->id = id;
        chart->name = select.Text("name");
      }
    }
    Statement remove_tags(impl_->handle(), "DELETE FROM chart_tags WHERE chart_id = :id");
    remove_tags.Bind(":id", id);
    remove_tags.Run();
    Statement remove(impl_->handle(), "DELETE FROM charts WHERE id = :id");
    remove.Bind(":id", id);
    remove.Run();
    transaction->Commit();
    return *chart;
  });
}

Status ChartStore::Restore(const SavedChart& chart) {
  return Guarded([&] {
    if (chart.id < 1) Fail(StoreError::Kind::kInvalid, "要恢复的命例没有编号");
    if (const auto reason = store::InvalidReason(chart)) Fail(StoreError::Kind::kInvalid, *reason);
    // The chart was in the library: kept even if its birth gives no pillars now.
    const StoredIndex index = impl_->IndexOf(chart.birth, false);
    SavedChart stored = chart;
    const std::string now = store::NowUtc();
    if (!store::IsTimestamp(stored.created)) stored.created = now;
    if (!store::IsTimestamp(stored.changed)) stored.changed = stored.created;
    auto transaction = impl_->Write();
    if (impl_->Find(chart.id))
      Fail(StoreError::Kind::kConflict, "编号 " + std::to_string(chart.id) + " 已有别的命例，无法恢复");
    Statement insert(impl_->handle(), kInsertChart);
    impl_->Insert(insert, stored, index, chart.id);
    transaction->Commit();
    return Done{};
  });
}

Result<SavedChart> ChartStore::Get(std::int64_t id) const {
  return Guarded([&] {
    auto chart = impl_->Find(id);
    if (!chart) Fail(StoreError::Kind::kNotFound, "没有编号为 " + std::to_string(id) + " 的命例");
    return *chart;
  });
}

Result<std::vector<SavedChart>> ChartStore::List(const ChartFilter& filter, std::vector<DamagedChart>* damaged) const {
  return Guarded([&] {
    // The conditions are fixed SQL text; every value is a bound parameter,
    // named by its place in `values`.
    std::string sql = "SELECT " + std::string(kChartColumns) + " FROM charts WHERE 1";
    std::vector<std::pair<std::string, std::variant<std::string, std::int64_t>>> values;
    auto parameter = [&](std::variant<std::string, std::int64_t> value) {
      values.emplace_back(":v" + std::to_string(values.size() + 1), std::move(value));
      return values.back().first;
    };
    if (filter.search) {
      const std::string p = parameter(LikePattern(*filter.search));
      sql += " AND (name LIKE " + p + " ESCAPE '\\' OR note LIKE " + p +
             " ESCAPE '\\' OR id IN (SELECT chart_id FROM chart_tags WHERE tag LIKE " + p + " ESCAPE '\\'))";
    }
    for (const auto& tag : filter.tags) {
      sql += " AND id IN (SELECT chart_id FROM chart_tags WHERE tag = " + parameter(tag) + ")";
    }
    for (const auto& pillar : filter.pillars) {
      const std::string p = parameter(pillar.pillar);
      if (!pillar.position) {
        sql += " AND (year_pillar = " + p + " OR month_pillar = " + p + " OR day_pillar = " + p +
               " OR hour_pillar = " + p + ")";
        continue;
      }
      static constexpr const char* kColumns[] = {"year_pillar", "month_pillar", "day_pillar", "hour_pillar"};
      sql += std::string(" AND ") + kColumns[static_cast<int>(*pillar.position)] + " = " + p;
    }
    if (filter.born_from) sql += " AND solar_date >= " + parameter(std::int64_t{DateNumber(*filter.born_from)});
    if (filter.born_to) sql += " AND solar_date <= " + parameter(std::int64_t{DateNumber(*filter.born_to)});
    if (filter.after_id > 0) sql += " AND id > " + parameter(filter.after_id);
    sql += " ORDER BY id";
    if (filter.limit) {
      sql += " LIMIT " + parameter(static_cast<std::int64_t>(std::min<std::size_t>(*filter.limit, INT64_MAX)));
    }

    Statement select(impl_->handle(), sql);
    for (const auto& named : values) {
      std::visit([&](const auto& v) { select.Bind(named.first.c_str(), v); }, named.second);
    }
    std::vector<SavedChart> charts;
    while (select.Step()) {
      if (auto chart = ReadOrTell(select, damaged)) charts.push_back(std::move(*chart));
    }
    return charts;
  });
}

Result<std::size_t> ChartStore::Count() const {
  return Guarded([&] {
    Statement count(impl_->handle(), "SELECT count(*) AS charts FROM charts");
    count.Step();
    return static_cast<std::size_t>(count.Int("charts"));
  });
}

Result<std::size_t> ChartStore::ExportJsonLines(std::ostream& out, std::vector<DamagedChart>* damaged) const {
  return Guarded([&] {
    store::ReadTransaction snapshot(impl_->handle());
    Statement select(impl_->handle(), "SELECT " + std::string(kChartColumns) + " FROM charts ORDER BY id");
    std::size_t written = 0;
    while (select.Step()) {
      const std::optional<SavedChart> chart = ReadOrTell(select, damaged);
      if (!chart) continue;
      out << ChartToJsonLine(*chart) << '\n';
      if (!out) Fail(StoreError::Kind::kUnreadable, "导出失败：无法写入");
      ++written;
    }
    out.flush();
    if (!out) Fail(StoreError::Kind::kUnreadable, "导出失败：无法写入");
    return written;
  });
}

Result<std::size_t> ChartStore::ExportJsonLines(const std::filesystem::path& path,
                                                std::vector<DamagedChart>* damaged) const {
  return Guarded([&]() -> std::size_t {
    // Never onto the library, nor over what is not a regular file; through
    // a symbolic link to the file it names.
    const std::filesystem::path target = store::ExportTarget(path, impl_->path);
    // Personal data: the export is private like the library, and appears
    // whole or not at all.
    std::string temporary = target.string() + ".new-XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) Fail(StoreError::Kind::kUnreadable, "无法写入 " + path.string() + "：" + SystemReason(errno));
    FILE* file = fdopen(fd, "w");
    if (file == nullptr) {
      close(fd);
      unlink(temporary.c_str());
      Fail(StoreError::Kind::kUnreadable, "无法写入 " + path.string());
    }
    struct FileStream : std::streambuf {
      FILE* file;
      explicit FileStream(FILE* f) : file(f) {}
      int_type overflow(int_type c) override {
        return c == traits_type::eof() ? 0 : (std::fputc(c, file) == EOF ? traits_type::eof() : c);
      }
      std::streamsize xsputn(const char* s, std::streamsize n) override {
        return static_cast<std::streamsize>(std::fwrite(s, 1, static_cast<std::size_t>(n), file));
      }
    } buffer(file);
    std::ostream out(&buffer);
    auto written = ExportJsonLines(out, damaged);
    const bool flushed = std::fflush(file) == 0 && fsync(fileno(file)) == 0;
    const bool closed = std::fclose(file) == 0;
    int error = errno;
    if (written.ok() && flushed && closed) {
      // Checked again just before: what took the file's place meanwhile is not replaced.
      try {
        store::ExportTarget(path, impl_->path);
      } catch (const StoreFailure&) {
        unlink(temporary.c_str());
        throw;
      }
      if (rename(temporary.c_str(), target.c_str()) == 0) return *written;
      error = errno;
    }
    unlink(temporary.c_str());
    if (!written.ok()) throw StoreFailure{written.error()};
    Fail(StoreError::Kind::kUnreadable, "无法写入 " + path.string() + "：" + SystemReason(error));
  });
}

namespace {

// The next line of `in` into `line`, keeping at most kMaxImportLineBytes
// of it; false at the end. Throws when a line runs on without an end.
bool ReadBoundedLine(std::istream& in, ImportLine& line, std::size_t line_number) {
  line.text.clear();
  line.too_long = false;
  std::streambuf* buffer = in.rdbuf();
  std::size_t size = 0;
  for (;;) {
    const auto c = buffer->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      in.setstate(std::ios::eofbit);
      return size > 0;
    }
    if (c == '\n') return true;
    if (++size <= kMaxImportLineBytes) {
      line.text += static_cast<char>(c);
    } else if (!line.too_long) {
      line.too_long = true;
      std::string().swap(line.text);
    } else if (size > kMaxUnendedImportBytes) {
      Fail(StoreError::Kind::kUnreadable, "第 " + std::to_string(line_number) + " 行超过 1 GB 仍没有换行，不再读取");
    }
  }
}

}  // namespace

Result<ImportReport> ChartStore::ImportJsonLines(std::istream& in, const ImportOptions& options) {
  std::size_t line_number = 0;
  return ImportJsonLines([&](ImportLine& line) { return ReadBoundedLine(in, line, ++line_number); }, options);
}

Result<ImportReport> ChartStore::ImportJsonLines(const std::function<bool(ImportLine&)>& next_line,
                                                 const ImportOptions& options) {
  ImportReport report;
  // The lines read since the last commit, parsed, then indexed (on several
  // threads when the options allow) outside any transaction: the write lock
  // is held only while a batch is inserted, so that another writer waits at
  // most about one batch's insertion.
  struct Line {
    std::size_t number = 0;
    std::optional<SavedChart> chart;  // none: refused
    std::string refused;
    StoredIndex index;
    std::string query;
  };
  std::vector<Line> batch;
  std::size_t charts_in_batch = 0;
  std::size_t line_number = 0;
  store::WorkerPool workers(impl_->options.index_threads);
  Result<Done> outcome = Guarded([&] {
    const std::size_t batch_size = options.batch_size == 0 ? 1 : options.batch_size;
    const auto batch_time = std::chrono::milliseconds(std::max(options.batch_milliseconds, 0));
    auto batch_start = std::chrono::steady_clock::now();
    const std::string now = store::NowUtc();
    // Refused lines as they come: to the caller, else kept in the report.
    auto refuse = [&](std::size_t line, std::string reason) {
      ++report.refused_count;
      if (options.on_refused) {
        options.on_refused(RefusedLine{line, std::move(reason)});
      } else {
        report.refused.push_back({line, std::move(reason)});
      }
    };
    auto commit = [&] {
      workers.Run(batch.size(), [&](std::size_t i) {
        Line& line = batch[i];
        if (!line.chart) return;
        try {
          line.index = impl_->IndexOf(line.chart->birth, true);
          line.query = BirthToJson(line.chart->birth);
        } catch (const StoreFailure& failure) {
          line.refused = failure.error.message;
          line.chart.reset();
        } catch (...) {
          line.refused = "内存不足";
          line.chart.reset();
        }
      });
      std::size_t added = 0, skipped = 0;
      if (charts_in_batch > 0) {
        auto transaction = impl_->Write();
        Statement insert(impl_->handle(), kInsertChart);
        Statement find_duplicate(impl_->handle(), kFindDuplicate);
        for (const Line& line : batch) {
          if (!line.chart) continue;
          BindNameAndQuery(find_duplicate, *line.chart, line.query);
          const bool duplicate = find_duplicate.Step();
          find_duplicate.Reset();
          if (duplicate) {
            ++skipped;
            continue;
          }
          impl_->Insert(insert, *line.chart, line.index, std::nullopt);
          ++added;
        }
        transaction->Commit();
      }
      for (Line& line : batch) {
        if (!line.chart) refuse(line.number, std::move(line.refused));
      }
      report.added += added;
      report.skipped_duplicates += skipped;
      report.committed = report.added;
      report.committed_through_line = line_number;
      batch.clear();
      charts_in_batch = 0;
      batch_start = std::chrono::steady_clock::now();
      if (options.on_commit && added + skipped > 0) options.on_commit(report);
    };

    ImportLine read;
    std::string& text = read.text;
    while (next_line(read)) {
      ++line_number;
      if (!read.too_long && !text.empty() && text.back() == '\r') text.pop_back();
      if (read.too_long || text.find_first_not_of(" \t") != std::string::npos) {
        Line line;
        line.number = line_number;
        auto parsed =
            read.too_long ? Result<SavedChart>(StoreError{StoreError::Kind::kInvalid, ""}) : ChartFromJsonLine(text);
        if (read.too_long) {
          line.refused = "这一行超过 " + std::to_string(kMaxImportLineBytes >> 20) + " MB，不是一个命例";
        } else if (!parsed) {
          line.refused = parsed.error().message;
        } else if (auto reason = store::InvalidReason(*parsed)) {
          line.refused = std::move(*reason);
        } else {
          if (!store::IsTimestamp(parsed->created)) parsed->created = now;
          if (!store::IsTimestamp(parsed->changed)) parsed->changed = parsed->created;
          line.chart = std::move(*parsed);
          ++charts_in_batch;
        }
        // Refused with no chart before it waiting: told at once, not kept.
        if (line.chart || charts_in_batch > 0) {
          batch.push_back(std::move(line));
        } else {
          refuse(line.number, std::move(line.refused));
        }
      }
      if (batch.size() >= batch_size ||
          (charts_in_batch > 0 && std::chrono::steady_clock::now() - batch_start >= batch_time))
        commit();
    }
    commit();
    return Done{};
  });
  if (!outcome) {
    StoreError error = outcome.error();
    error.message += "（已提交 " + std::to_string(report.committed) + " 个命例，至第 " +
                     std::to_string(report.committed_through_line) + " 行；可从第 " +
                     std::to_string(report.committed_through_line + 1) + " 行起继续导入）";
    return error;
  }
  return report;
}

}  // namespace velmora
