#include "schema.h"

#include <string>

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

// migrations[n] takes a library from version n to n + 1. A new version is
// one more function here and kLibrarySchemaVersion raised by one.
using Migration = void (*)(sqlite3*);
constexpr Migration kMigrations[] = {MigrateTo1};
static_assert(std::size(kMigrations) == kLibrarySchemaVersion);

}  // namespace

int SchemaVersion(sqlite3* db) {
  Statement statement(db, "PRAGMA user_version");
  statement.Step();
  return static_cast<int>(statement.Int(0));
}

void FailNewerVersion(const std::filesystem::path& path, long long version) {
  Fail(StoreError::Kind::kNewerVersion,
       "命例库由更新版本的 Velmora 写成（版本 " + std::to_string(version) + "），此版本无法打开：" + path.string());
}

void Migrate(sqlite3* db) {
  const int version = SchemaVersion(db);
  if (version > kLibrarySchemaVersion) FailNewerVersion(sqlite3_db_filename(db, "main"), version);
  for (int from = version; from < kLibrarySchemaVersion; ++from) kMigrations[from](db);
  if (version != kLibrarySchemaVersion) {
    // PRAGMA takes no bound parameters; the number is this build's constant.
    Execute(db, ("PRAGMA user_version = " + std::to_string(kLibrarySchemaVersion)).c_str());
  }
}

}  // namespace velmora::store
