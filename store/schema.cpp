#include "schema.h"

#include <climits>
#include <string>

#include "velmora/request_json.h"

namespace velmora::store {
namespace {

// Version 1: the charts with their birth as entered, their tags both as one
// JSON array (read with the chart) and one row each (for the tag filter and
// search), the pillars and Gregorian birth date as the search index, and
// the program version that computed the index.
void MigrateTo1(sqlite3* db) {
  Execute(db, R"sql(
    CREATE TABLE meta (
      key TEXT PRIMARY KEY,
      value TEXT NOT NULL
    ) WITHOUT ROWID;

    CREATE TABLE charts (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      name TEXT NOT NULL CHECK (name <> ''),
      sex TEXT CHECK (sex IN ('male', 'female')),
      calendar TEXT NOT NULL CHECK (calendar IN ('gregorian', 'lunar')),
      year INTEGER NOT NULL,
      month INTEGER NOT NULL CHECK (month BETWEEN 1 AND 12),
      day INTEGER NOT NULL CHECK (day BETWEEN 1 AND 31),
      hour INTEGER NOT NULL CHECK (hour BETWEEN 0 AND 23),
      minute INTEGER CHECK (minute BETWEEN 0 AND 59),
      leap_month INTEGER NOT NULL CHECK (leap_month IN (0, 1)),
      clock TEXT,
      place TEXT,
      longitude REAL CHECK (longitude BETWEEN -180 AND 180),
      pillars_convention TEXT NOT NULL CHECK (pillars_convention IN ('lunar_months', 'solar_terms')),
      zi_convention TEXT NOT NULL CHECK (zi_convention IN ('23:00', 'split')),
      chart INTEGER NOT NULL CHECK (chart IN (0, 1)),
      uncertainty_minutes INTEGER CHECK (uncertainty_minutes BETWEEN 1 AND 180),
      note TEXT NOT NULL,
      tags TEXT NOT NULL,
      created TEXT NOT NULL,
      changed TEXT NOT NULL,
      year_pillar TEXT,
      month_pillar TEXT,
      day_pillar TEXT,
      hour_pillar TEXT,
      solar_date INTEGER
    );
    CREATE INDEX charts_by_name ON charts (name);
    CREATE INDEX charts_by_year_pillar ON charts (year_pillar);
    CREATE INDEX charts_by_month_pillar ON charts (month_pillar);
    CREATE INDEX charts_by_day_pillar ON charts (day_pillar);
    CREATE INDEX charts_by_hour_pillar ON charts (hour_pillar);
    CREATE INDEX charts_by_solar_date ON charts (solar_date);

    CREATE TABLE chart_tags (
      chart_id INTEGER NOT NULL REFERENCES charts (id) ON DELETE CASCADE,
      tag TEXT NOT NULL,
      PRIMARY KEY (chart_id, tag)
    ) WITHOUT ROWID;
    CREATE INDEX chart_tags_by_tag ON chart_tags (tag, chart_id);
  )sql");
}

// The birth of a version-1 row, from its columns; none when a column holds
// a value that version never wrote (a damaged row).
std::optional<BirthEntry> BirthOfVersion1(const Statement& row) {
  BirthEntry birth;
  const auto calendar = ParseInputCalendar(row.View("calendar"));
  const auto pillars = ParsePillarConvention(row.View("pillars_convention"));
  const auto zi = ParseZiConvention(row.View("zi_convention"));
  if (!calendar || !pillars || !zi) return std::nullopt;
  birth.calendar = *calendar;
  birth.year = static_cast<int>(row.Int("year"));
  birth.month = static_cast<int>(row.Int("month"));
  birth.day = static_cast<int>(row.Int("day"));
  birth.hour = static_cast<int>(row.Int("hour"));
  if (const auto minute = row.OptionalInt("minute")) birth.minute = static_cast<int>(*minute);
  birth.leap_month = row.Int("leap_month") != 0;
  birth.clock = row.OptionalText("clock");
  birth.place = row.OptionalText("place");
  birth.longitude = row.OptionalDouble("longitude");
  birth.pillars = *pillars;
  birth.zi = *zi;
  birth.chart = row.Int("chart") != 0;
  if (const auto minutes = row.OptionalInt("uncertainty_minutes"))
    birth.uncertainty_minutes = static_cast<int>(*minutes);
  return birth;
}

// Version 2: a chart keeps its query (the birth and every choice) as one
// JSON value, `query`, in place of a column per field; the pillars and the
// date stay as the search index, rebuilt once (the index of version 1 read
// a daylight-saving birth saved with the chart at the clock as entered).
// A row holding a value version 1 never wrote keeps its columns as they
// were, as JSON, and is named as damaged when read.
void MigrateTo2(sqlite3* db) {
  Execute(db, "ALTER TABLE charts ADD COLUMN query TEXT NOT NULL DEFAULT '{}'");
  {
    Statement select(db,
                     "SELECT id, calendar, year, month, day, hour, minute, leap_month, clock, place, longitude, "
                     "pillars_convention, zi_convention, chart, uncertainty_minutes, "
                     "json_object('calendar', calendar, 'year', year, 'month', month, 'day', day, 'hour', hour, "
                     "'minute', minute, 'leap_month', leap_month, 'clock', clock, 'place', place, 'longitude', "
                     "longitude, 'pillars', pillars_convention, 'zi', zi_convention, 'chart', chart, "
                     "'uncertainty_minutes', uncertainty_minutes) AS as_written FROM charts");
    Statement update(db, "UPDATE charts SET query = :query WHERE id = :id");
    while (select.Step()) {
      const std::optional<BirthEntry> birth = BirthOfVersion1(select);
      update.Bind(":id", select.Int("id")).Bind(":query", birth ? BirthToJson(*birth) : select.Text("as_written"));
      update.Run();
    }
  }
  Execute(db, R"sql(
    ALTER TABLE charts DROP COLUMN calendar;
    ALTER TABLE charts DROP COLUMN year;
    ALTER TABLE charts DROP COLUMN month;
    ALTER TABLE charts DROP COLUMN day;
    ALTER TABLE charts DROP COLUMN hour;
    ALTER TABLE charts DROP COLUMN minute;
    ALTER TABLE charts DROP COLUMN leap_month;
    ALTER TABLE charts DROP COLUMN clock;
    ALTER TABLE charts DROP COLUMN place;
    ALTER TABLE charts DROP COLUMN longitude;
    ALTER TABLE charts DROP COLUMN pillars_convention;
    ALTER TABLE charts DROP COLUMN zi_convention;
    ALTER TABLE charts DROP COLUMN chart;
    ALTER TABLE charts DROP COLUMN uncertainty_minutes;
    DELETE FROM meta WHERE key = 'program_version';
  )sql");
}

// migrations[n] takes a library from version n to n + 1. A new version is
// one more function here and kLibrarySchemaVersion raised by one.
using Migration = void (*)(sqlite3*);
constexpr Migration kMigrations[] = {MigrateTo1, MigrateTo2};
static_assert(std::size(kMigrations) == kLibrarySchemaVersion);

}  // namespace

int SchemaVersion(sqlite3* db) {
  Statement statement(db, "PRAGMA user_version");
  statement.Step();
  return static_cast<int>(statement.Int(0));
}

void FailNewerVersion(const std::filesystem::path& path, long long version) {
  // The header holds the version as 32 bits; read unsigned, a negative one
  // (a file edited by hand) is larger than any real version.
  if (version > INT32_MAX && version <= UINT32_MAX) version -= 1LL << 32;
  if (version < 0) {
    Fail(StoreError::Kind::kNotALibrary,
         "命例库的版本号无效（" + std::to_string(version) + "），此版本无法打开：" + path.string());
  }
  Fail(StoreError::Kind::kNewerVersion,
       "命例库由更新版本的 Velmora 写成（版本 " + std::to_string(version) + "），此版本无法打开：" + path.string());
}

void Migrate(sqlite3* db) {
  const int version = SchemaVersion(db);
  if (version < 0 || version > kLibrarySchemaVersion) FailNewerVersion(sqlite3_db_filename(db, "main"), version);
  for (int from = version; from < kLibrarySchemaVersion; ++from) kMigrations[from](db);
  if (version != kLibrarySchemaVersion) {
    // PRAGMA takes no bound parameters; the number is this build's constant.
    Execute(db, ("PRAGMA user_version = " + std::to_string(kLibrarySchemaVersion)).c_str());
  }
}

}  // namespace velmora::store
