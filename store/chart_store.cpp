#include "velmora/chart_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <istream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <utility>

#include "library_file.h"
#include "records.h"
#include "schema.h"
#include "sqlite.h"
#include "velmora/system_reason.h"

namespace velmora {

using store::Fail;
using store::Statement;
using store::StoreFailure;

namespace {

// Every column of a chart, in the order ReadChart() reads them.
constexpr std::string_view kChartColumns =
    "id, name, sex, calendar, year, month, day, hour, minute, leap_month, clock, place, longitude, "
    "pillars_convention, zi_convention, chart, uncertainty_minutes, note, tags, created, changed, "
    "year_pillar, month_pillar, day_pillar, hour_pillar";

constexpr std::string_view kInsertChart =
    "INSERT INTO charts (id, name, sex, calendar, year, month, day, hour, minute, leap_month, clock, place, "
    "longitude, pillars_convention, zi_convention, chart, uncertainty_minutes, note, tags, created, changed, "
    "year_pillar, month_pillar, day_pillar, hour_pillar, solar_date) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, "
    "?22, ?23, ?24, ?25, ?26)";

constexpr std::string_view kUpdateChart =
    "UPDATE charts SET name = ?2, sex = ?3, calendar = ?4, year = ?5, month = ?6, day = ?7, hour = ?8, "
    "minute = ?9, leap_month = ?10, clock = ?11, place = ?12, longitude = ?13, pillars_convention = ?14, "
    "zi_convention = ?15, chart = ?16, uncertainty_minutes = ?17, note = ?18, tags = ?19, changed = ?21, "
    "year_pillar = ?22, month_pillar = ?23, day_pillar = ?24, hour_pillar = ?25, solar_date = ?26 WHERE id = ?1";

// The same name and the same birth as entered: a chart already there.
constexpr std::string_view kFindDuplicate =
    "SELECT id FROM charts WHERE name = ?2 AND calendar = ?4 AND year = ?5 AND month = ?6 AND day = ?7 AND "
    "hour = ?8 AND minute IS ?9 AND leap_month = ?10 AND clock IS ?11 AND place IS ?12 AND longitude IS ?13 AND "
    "pillars_convention = ?14 AND zi_convention = ?15 AND chart = ?16 AND uncertainty_minutes IS ?17 LIMIT 1";

// The search index of a birth.
struct ChartIndex {
  std::optional<FourPillars> pillars;
  std::optional<int> solar_date;  // YYYYMMDD
};

std::string TagsText(const std::vector<std::string>& tags) {
  if (tags.empty()) return "[]";
  return nlohmann::json(tags).dump();
}

std::vector<std::string> ParseTags(std::string_view text) {
  if (text == "[]") return {};
  const auto parsed = nlohmann::json::parse(text, nullptr, false);
  std::vector<std::string> tags;
  if (!parsed.is_array()) Fail(StoreError::Kind::kCorrupt, "命例库中的标签已损坏：" + std::string(text));
  for (const auto& tag : parsed) {
    if (!tag.is_string()) Fail(StoreError::Kind::kCorrupt, "命例库中的标签已损坏：" + std::string(text));
    tags.push_back(tag.get<std::string>());
  }
  return tags;
}

// Binds the parameters that make a duplicate: the name (?2) and the birth
// (?4 to ?17) of kInsertChart / kUpdateChart / kFindDuplicate.
void BindNameAndBirth(Statement& statement, const SavedChart& chart) {
  const BirthEntry& birth = chart.birth;
  statement.Bind(2, chart.name)
      .Bind(4, ToString(birth.calendar))
      .Bind(5, birth.year)
      .Bind(6, birth.month)
      .Bind(7, birth.day)
      .Bind(8, birth.hour)
      .Bind(9, birth.minute)
      .Bind(10, birth.leap_month)
      .Bind(11, birth.clock)
      .Bind(12, birth.place)
      .Bind(13, birth.longitude)
      .Bind(14, ToString(birth.pillars))
      .Bind(15, ToString(birth.zi))
      .Bind(16, birth.chart)
      .Bind(17, birth.uncertainty_minutes);
}

// Binds parameters ?2 to ?26 of kInsertChart / kUpdateChart (?1 is the id).
void BindChart(Statement& statement, const SavedChart& chart, const ChartIndex& index) {
  BindNameAndBirth(statement, chart);
  if (chart.sex) {
    statement.Bind(3, ToString(*chart.sex));
  } else {
    statement.BindNull(3);
  }
  statement.Bind(18, chart.note).Bind(19, TagsText(chart.tags)).Bind(20, chart.created).Bind(21, chart.changed);
  if (index.pillars) {
    statement.Bind(22, index.pillars->year)
        .Bind(23, index.pillars->month)
        .Bind(24, index.pillars->day)
        .Bind(25, index.pillars->hour);
  } else {
    for (int parameter = 22; parameter <= 25; ++parameter) statement.BindNull(parameter);
  }
  statement.Bind(26, index.solar_date);
}

template <typename T>
T Known(std::optional<T> value, std::string_view text) {
  if (!value) Fail(StoreError::Kind::kCorrupt, "命例库中有无效的值：" + std::string(text));
  return *value;
}

std::optional<int> OptionalInt(const Statement& row, int column) {
  if (row.IsNull(column)) return std::nullopt;
  return static_cast<int>(row.Int(column));
}

SavedChart ReadChart(const Statement& row) {
  SavedChart chart;
  chart.id = row.Int(0);
  chart.name = row.Text(1);
  if (!row.IsNull(2)) chart.sex = Known(ParseSex(row.View(2)), row.View(2));
  BirthEntry& birth = chart.birth;
  birth.calendar = Known(ParseInputCalendar(row.View(3)), row.View(3));
  birth.year = static_cast<int>(row.Int(4));
  birth.month = static_cast<int>(row.Int(5));
  birth.day = static_cast<int>(row.Int(6));
  birth.hour = static_cast<int>(row.Int(7));
  birth.minute = OptionalInt(row, 8);
  birth.leap_month = row.Int(9) != 0;
  birth.clock = row.OptionalText(10);
  birth.place = row.OptionalText(11);
  birth.longitude = row.OptionalDouble(12);
  birth.pillars = Known(ParsePillarConvention(row.View(13)), row.View(13));
  birth.zi = Known(ParseZiConvention(row.View(14)), row.View(14));
  birth.chart = row.Int(15) != 0;
  birth.uncertainty_minutes = OptionalInt(row, 16);
  chart.note = row.Text(17);
  chart.tags = ParseTags(row.View(18));
  chart.created = row.Text(19);
  chart.changed = row.Text(20);
  if (!row.IsNull(21)) chart.pillars = FourPillars{row.Text(21), row.Text(22), row.Text(23), row.Text(24)};
  return chart;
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

  // Opens an existing library only to read it (StoreOptions::read_only).
  static std::unique_ptr<Impl> OpenToRead(const std::filesystem::path& path, StoreOptions options);

  // The index of a birth. With `required`, a birth the callback gives no
  // pillars for is refused.
  ChartIndex IndexOf(const BirthEntry& birth, bool required) const {
    ChartIndex index;
    if (options.pillars_of) {
      index.pillars = options.pillars_of(birth);
      if (!index.pillars && required)
        Fail(StoreError::Kind::kInvalid, "这个出生时间排不出八字（超出历法范围或日期不存在）");
    }
    if (birth.calendar == InputCalendar::kGregorian) {
      index.solar_date = DateNumber({birth.year, birth.month, birth.day});
    } else if (options.solar_date_of) {
      if (const auto date = options.solar_date_of(birth)) index.solar_date = DateNumber(*date);
    }
    return index;
  }

  void InsertTags(std::int64_t id, const std::vector<std::string>& tags) {
    if (tags.empty()) return;
    Statement insert(handle(), "INSERT INTO chart_tags (chart_id, tag) VALUES (?1, ?2)");
    for (const auto& tag : tags) {
      insert.Bind(1, id).Bind(2, tag);
      insert.Run();
    }
  }

  std::int64_t Insert(Statement& insert, const SavedChart& chart, const ChartIndex& index,
                      std::optional<std::int64_t> id) {
    insert.Bind(1, id);
    BindChart(insert, chart, index);
    insert.Run();
    const std::int64_t new_id = sqlite3_last_insert_rowid(handle());
    InsertTags(new_id, chart.tags);
    return new_id;
  }

  std::optional<SavedChart> Find(std::int64_t id) const {
    Statement select(handle(), "SELECT " + std::string(kChartColumns) + " FROM charts WHERE id = ?1");
    select.Bind(1, id);
    if (!select.Step()) return std::nullopt;
    return ReadChart(select);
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
    return select.Text(0);
  }

  bool NeedsWrite() const {
    if (store::SchemaVersion(handle()) != kLibrarySchemaVersion) return true;
    return options.pillars_of && StoredProgramVersion() != options.program_version;
  }

  // The schema brought up to date, and the index rebuilt when another
  // version of the program made it. Takes the write lock only when needed,
  // and checks again under it: another process may have done it meanwhile.
  void Prepare() {
    if (!NeedsWrite()) return;
    auto transaction = Write();
    store::Migrate(handle());
    if (options.pillars_of && StoredProgramVersion() != options.program_version) {
      RebuildIndex();
      Statement set(handle(), "INSERT OR REPLACE INTO meta (key, value) VALUES ('program_version', ?1)");
      set.Bind(1, options.program_version);
      set.Run();
    }
    transaction->Commit();
  }

  void RebuildIndex() {
    std::vector<SavedChart> charts;
    {
      Statement select(handle(), "SELECT " + std::string(kChartColumns) + " FROM charts ORDER BY id");
      while (select.Step()) charts.push_back(ReadChart(select));
    }
    Statement update(handle(),
                     "UPDATE charts SET year_pillar = ?2, month_pillar = ?3, day_pillar = ?4, hour_pillar = ?5, "
                     "solar_date = ?6 WHERE id = ?1");
    for (const auto& chart : charts) {
      const ChartIndex index = IndexOf(chart.birth, false);
      update.Bind(1, chart.id);
      if (index.pillars) {
        update.Bind(2, index.pillars->year).Bind(3, index.pillars->month).Bind(4, index.pillars->day);
        update.Bind(5, index.pillars->hour);
      }
      update.Bind(6, index.solar_date);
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
    const ChartIndex index = impl_->IndexOf(chart.birth, true);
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
    const ChartIndex index = impl_->IndexOf(chart.birth, true);
    SavedChart stored = chart;
    stored.changed = store::NowUtc();
    auto transaction = impl_->Write();
    Statement update(impl_->handle(), kUpdateChart);
    update.Bind(1, chart.id);
    BindChart(update, stored, index);
    update.Run();
    if (sqlite3_changes(impl_->handle()) == 0)
      Fail(StoreError::Kind::kNotFound, "没有编号为 " + std::to_string(chart.id) + " 的命例");
    Statement remove_tags(impl_->handle(), "DELETE FROM chart_tags WHERE chart_id = ?1");
    remove_tags.Bind(1, chart.id);
    remove_tags.Run();
    impl_->InsertTags(chart.id, chart.tags);
    transaction->Commit();
    return Done{};
  });
}

Result<SavedChart> ChartStore::Delete(std::int64_t id) {
  return Guarded([&] {
    auto transaction = impl_->Write();
    auto chart = impl_->Find(id);
    if (!chart) Fail(StoreError::Kind::kNotFound, "没有编号为 " + std::to_string(id) + " 的命例");
    Statement remove_tags(impl_->handle(), "DELETE FROM chart_tags WHERE chart_id = ?1");
    remove_tags.Bind(1, id);
    remove_tags.Run();
    Statement remove(impl_->handle(), "DELETE FROM charts WHERE id = ?1");
    remove.Bind(1, id);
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
    const ChartIndex index = impl_->IndexOf(chart.birth, false);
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

Result<std::vector<SavedChart>> ChartStore::List(const ChartFilter& filter) const {
  return Guarded([&] {
    // The conditions are fixed SQL text; every value is a bound parameter.
    std::string sql = "SELECT " + std::string(kChartColumns) + " FROM charts WHERE 1";
    std::vector<std::string> texts;
    std::vector<std::int64_t> numbers;
    auto text_parameter = [&](std::string value) {
      texts.push_back(std::move(value));
      std::string name = "?";
      name += std::to_string(texts.size());
      return name;
    };
    if (filter.search) {
      const std::string p = text_parameter(LikePattern(*filter.search));
      sql += " AND (name LIKE " + p + " ESCAPE '\\' OR note LIKE " + p +
             " ESCAPE '\\' OR id IN (SELECT chart_id FROM chart_tags WHERE tag LIKE " + p + " ESCAPE '\\'))";
    }
    for (const auto& tag : filter.tags) {
      sql += " AND id IN (SELECT chart_id FROM chart_tags WHERE tag = " + text_parameter(tag) + ")";
    }
    for (const auto& pillar : filter.pillars) {
      const std::string p = text_parameter(pillar.pillar);
      if (!pillar.position) {
        sql += " AND (year_pillar = " + p + " OR month_pillar = " + p + " OR day_pillar = " + p +
               " OR hour_pillar = " + p + ")";
        continue;
      }
      static constexpr const char* kColumns[] = {"year_pillar", "month_pillar", "day_pillar", "hour_pillar"};
      sql += std::string(" AND ") + kColumns[static_cast<int>(*pillar.position)] + " = " + p;
    }
    // The dates follow the texts' parameters.
    if (filter.born_from) {
      numbers.push_back(DateNumber(*filter.born_from));
      sql += " AND solar_date >= ?" + std::to_string(texts.size() + numbers.size());
    }
    if (filter.born_to) {
      numbers.push_back(DateNumber(*filter.born_to));
      sql += " AND solar_date <= ?" + std::to_string(texts.size() + numbers.size());
    }
    if (filter.after_id > 0) {
      numbers.push_back(filter.after_id);
      sql += " AND id > ?" + std::to_string(texts.size() + numbers.size());
    }
    sql += " ORDER BY id";
    if (filter.limit) {
      numbers.push_back(static_cast<std::int64_t>(std::min<std::size_t>(*filter.limit, INT64_MAX)));
      sql += " LIMIT ?" + std::to_string(texts.size() + numbers.size());
    }

    Statement select(impl_->handle(), sql);
    int parameter = 1;
    for (const auto& text : texts) select.Bind(parameter++, text);
    for (const std::int64_t number : numbers) select.Bind(parameter++, number);
    std::vector<SavedChart> charts;
    while (select.Step()) charts.push_back(ReadChart(select));
    return charts;
  });
}

Result<std::size_t> ChartStore::Count() const {
  return Guarded([&] {
    Statement count(impl_->handle(), "SELECT count(*) FROM charts");
    count.Step();
    return static_cast<std::size_t>(count.Int(0));
  });
}

Result<std::size_t> ChartStore::ExportJsonLines(std::ostream& out) const {
  return Guarded([&] {
    store::ReadTransaction snapshot(impl_->handle());
    Statement select(impl_->handle(), "SELECT " + std::string(kChartColumns) + " FROM charts ORDER BY id");
    std::size_t written = 0;
    while (select.Step()) {
      out << ChartToJsonLine(ReadChart(select)) << '\n';
      if (!out) Fail(StoreError::Kind::kUnreadable, "导出失败：无法写入");
      ++written;
    }
    out.flush();
    if (!out) Fail(StoreError::Kind::kUnreadable, "导出失败：无法写入");
    return written;
  });
}

Result<std::size_t> ChartStore::ExportJsonLines(const std::filesystem::path& path) const {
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
    auto written = ExportJsonLines(out);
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
  Result<Done> outcome = Guarded([&] {
    const std::size_t batch_size = options.batch_size == 0 ? 1 : options.batch_size;
    std::unique_ptr<store::WriteTransaction> transaction;
    std::optional<Statement> insert, find_duplicate;
    std::size_t in_batch = 0;
    auto commit = [&] {
      if (!transaction) return;
      transaction->Commit();
      insert.reset();
      find_duplicate.reset();
      transaction.reset();
      in_batch = 0;
      if (options.on_commit) options.on_commit(report);
    };

    // Refused lines as they come: to the caller, else kept in the report.
    auto refuse = [&](std::size_t line, std::string reason) {
      ++report.refused_count;
      if (options.on_refused) {
        options.on_refused(RefusedLine{line, std::move(reason)});
      } else {
        report.refused.push_back({line, std::move(reason)});
      }
    };

    ImportLine line;
    std::string& text = line.text;
    std::size_t line_number = 0;
    const std::string now = store::NowUtc();
    while (next_line(line)) {
      ++line_number;
      if (line.too_long) {
        refuse(line_number, "这一行超过 " + std::to_string(kMaxImportLineBytes >> 20) + " MB，不是一个命例");
        continue;
      }
      if (!text.empty() && text.back() == '\r') text.pop_back();
      if (text.find_first_not_of(" \t") == std::string::npos) continue;
      auto parsed = ChartFromJsonLine(text);
      if (!parsed) {
        refuse(line_number, parsed.error().message);
        continue;
      }
      SavedChart& chart = *parsed;
      if (const auto reason = store::InvalidReason(chart)) {
        refuse(line_number, *reason);
        continue;
      }
      ChartIndex index;
      try {
        index = impl_->IndexOf(chart.birth, true);
      } catch (const StoreFailure& failure) {
        if (failure.error.kind != StoreError::Kind::kInvalid) throw;
        refuse(line_number, failure.error.message);
        continue;
      }
      if (!store::IsTimestamp(chart.created)) chart.created = now;
      if (!store::IsTimestamp(chart.changed)) chart.changed = chart.created;

      if (!transaction) {
        transaction = impl_->Write();
        insert.emplace(impl_->handle(), kInsertChart);
        find_duplicate.emplace(impl_->handle(), kFindDuplicate);
      }
      BindNameAndBirth(*find_duplicate, chart);
      const bool duplicate = find_duplicate->Step();
      find_duplicate->Reset();
      if (duplicate) {
        ++report.skipped_duplicates;
        continue;
      }
      impl_->Insert(*insert, chart, index, std::nullopt);
      ++report.added;
      if (++in_batch >= batch_size) commit();
    }
    commit();
    return Done{};
  });
  if (!outcome) {
    StoreError error = outcome.error();
    error.message += "（此前已提交的命例保留在库中）";
    return error;
  }
  return report;
}

}  // namespace velmora
