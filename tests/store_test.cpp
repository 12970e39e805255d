// The chart library: records in and out unchanged, the filters, delete and
// restore, JSON Lines, and the files it refuses, creates and chooses.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "store_test_support.h"
#include "velmora/chart_store.h"

namespace velmora {
namespace {

using testing::FakePillars;
using testing::Person;
using testing::ReadBytes;
using testing::TemporaryFolder;
using testing::TestOptions;

// Callers get a ChartStore back directly, so a failed open only records a test failure with the
// store's message. Tests that expect a refusal call ChartStore::Open themselves and inspect its
// error.
ChartStore OpenStore(const std::filesystem::path& path, StoreOptions options = TestOptions()) {
  auto opened = ChartStore::Open(path, std::move(options));
  if (!opened) ADD_FAILURE() << opened.error().message;
  return std::move(*opened);
}

// Reduces a List result to names in the order List returned them, so each comparison checks both
// which charts matched and their order. An error result is recorded as a failure and yields an
// empty vector.
std::vector<std::string> Names(const Result<std::vector<SavedChart>>& charts) {
  std::vector<std::string> names;
  if (!charts) {
    ADD_FAILURE() << charts.error().message;
    return names;
  }
  for (const auto& chart : *charts) names.push_back(chart.name);
  return names;
}

// Runs SQL on a library file directly, as another program would.
void RunSql(const std::filesystem::path& path, const std::string& sql) {
  // Goes around ChartStore through a second, independent SQLite connection, as another program
  // would. ASSERT_EQ here returns only from this helper, not from the calling test.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  // The SQL may hold several statements separated by semicolons; sqlite3_exec runs them all.
  // SQLite's own error text is shown on failure, and the connection is closed either way.
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

// Every field given, with text that is hard for SQL, JSON and LIKE alike.
SavedChart Everything() {
  // The name carries quotes, CJK text, an emoji and an injection-looking tail. The note and tags
  // carry %, _, a backslash, a newline and a tab. One round trip therefore checks SQL binding,
  // JSON escaping and LIKE escaping together.
  SavedChart chart = Person("O'Brien \"小明\" 🐉 '); DROP TABLE charts;--", 1985, 2, 23, 15);
  chart.sex = Sex::kFemale;
  chart.birth.calendar = InputCalendar::kLunar;
  chart.birth.leap_month = true;
  chart.birth.minute = 7;
  chart.birth.clock = "xinjiang";
  chart.birth.place = "乌鲁木齐";
  chart.birth.longitude = 87.6177;
  chart.birth.pillars = PillarConvention::kSolarTerms;
  chart.birth.zi = ZiConvention::kSplit;
  chart.birth.chart = true;
  chart.birth.uncertainty_minutes = 30;
  chart.birth.choices.luck = LuckReckoning::kWholeMinutes;
  chart.birth.choices.decades = 12;
  chart.note = "100% sure_ish\\ 备注\n第二行\t\"quoted\" ' -- ; SELECT * FROM charts";
  chart.tags = {"客户", "50%", "a_b", "x'y", "家人 👪"};
  return chart;
}

// Runs once for the fullest chart and once for a minimal one, so optional fields are checked both
// present and absent.
TEST(StoreRecords, SaveThenGetGivesEveryFieldBack) {
  TemporaryFolder folder;
  const SavedChart minimal = Person("李", 1901, 1, 1, 0);
  for (const SavedChart& given : {Everything(), minimal}) {
    SCOPED_TRACE(given.name);
    const auto path = folder / "charts.db";
    std::int64_t id = 0;
    {
      // The store is closed at the end of this block and reopened below, so Get reads what reached
      // the file rather than anything kept in memory.
      ChartStore store = OpenStore(path);
      auto saved = store.Save(given);
      ASSERT_TRUE(saved) << saved.error().message;
      id = *saved;
    }
    // Read back after the library was closed and opened again.
    ChartStore store = OpenStore(path);
    auto got = store.Get(id);
    ASSERT_TRUE(got) << got.error().message;
    // The expected record is the given chart plus what only the store supplies: its id, its two
    // timestamps, and pillars computed from the birth. The test options must compute pillars the
    // same way FakePillars does for this to match.
    SavedChart expected = given;
    expected.id = id;
    expected.created = got->created;
    expected.changed = got->changed;
    expected.pillars = FakePillars(given.birth);
    EXPECT_EQ(*got, expected);
    ASSERT_TRUE(got->created);
    // 20 characters is the length of a UTC stamp such as "1999-01-01T00:00:00Z". A fresh save
    // gives the same value to created and changed.
    EXPECT_EQ(got->created->size(), 20u);
    EXPECT_EQ(got->created, got->changed);

    // The record survives its JSON line unchanged.
    auto line = ChartFromJsonLine(ChartToJsonLine(*got));
    ASSERT_TRUE(line) << line.error().message;
    EXPECT_EQ(*line, *got);
  }
}

// The choices a saved chart keeps by their option rows (velmora/option_table.h:
// `kept_as`) are written after the library's own keys, in the rows' order,
// and read back the same; a value its row refuses is refused with its key,
// on reading and on saving.
TEST(StoreRecords, ChoicesKeptByTheirRowsGoBothWays) {
  // Sets one choice for each kind of option row checked below: a number, an enum written as CJK
  // text, a named reckoning, a count and a bool, so each is serialized by its row.
  BirthEntry birth = Person("甲", 1985, 2, 23, 15).birth;
  birth.chart = true;
  birth.choices.flow_day = 3;
  birth.choices.wuwei = WuweiElement::kFire;
  birth.choices.luck = LuckReckoning::kShichen;
  birth.choices.decades = 8;
  birth.choices.ruling_stem_line = true;
  birth.choices.clock = Clock::kUtc8;  // the birth's own field keeps the clock, not `choices`
  const std::string json = BirthToJson(birth);
  // The library's own birth keys come first, then the row-kept choices in row order. pillars and
  // zi are written out even though this test does not set them. ruling_stem_line appears under the
  // key "ruling_stem".
  EXPECT_EQ(json,
            R"({"calendar":"gregorian","year":1985,"month":2,"day":23,"hour":15,"pillars":"lunar_months",)"
            R"("zi":"23:00","chart":true,"flow_day":3,"wuwei":"火","luck":"shichen","decades":8,"ruling_stem":true})");
  BirthEntry expected = birth;
  // choices.clock is not serialized, so it reads back empty; everything else must come back equal.
  expected.choices.clock.reset();
  EXPECT_EQ(BirthFromJson(json), expected);

  const std::string head = R"({"calendar":"gregorian","year":1985,"month":2,"day":23,"hour":15,)";
  // Each member breaks its row a different way: 13 is outside the decades range, "days" is no luck
  // name, 1 is a number where a bool is needed, and "3" is text where a number is needed.
  for (const auto& [member, key] :
       std::initializer_list<std::pair<std::string, std::string>>{{R"("decades":13})", "decades"},
                                                                  {R"("luck":"days"})", "luck"},
                                                                  {R"("ruling_stem":1})", "ruling_stem"},
                                                                  {R"("flow_day":"3"})", "flow_day"}}) {
    std::string why;
    // On refusal, BirthFromJson fills why, and the reason must name the offending key.
    EXPECT_FALSE(BirthFromJson(head + member, &why)) << member;
    EXPECT_NE(why.find(key), std::string::npos) << why;
  }

  TemporaryFolder folder;
  ChartStore store = OpenStore(folder / "charts.db");
  SavedChart chart = Person("乙", 1985, 2, 23, 15);
  // The same range check runs on Save. The message spells the key in its command-line form with
  // two leading dashes.
  chart.birth.choices.decades = 99;
  const auto saved = store.Save(chart);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().kind, StoreError::Kind::kInvalid);
  EXPECT_NE(saved.error().message.find("--decades"), std::string::npos) << saved.error().message;
}

// Update replaces every field the caller may change, recomputes the pillars and the tag index, and
// keeps created from the stored row.
TEST(StoreRecords, UpdateReplacesTheChartAndKeepsItsCreatedTime) {
  TemporaryFolder folder;
  ChartStore store = OpenStore(folder / "charts.db");
  const std::int64_t id = *store.Save(Everything());
  SavedChart changed = *store.Get(id);
  changed.name = "改名";
  changed.sex.reset();
  changed.birth = Person("", 2000, 6, 15, 23).birth;
  changed.tags = {"新"};
  changed.note.clear();
  changed.created = "1999-01-01T00:00:00Z";  // not the caller's to change
  ASSERT_TRUE(store.Update(changed));
  auto got = store.Get(id);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->name, "改名");
  EXPECT_EQ(got->birth, changed.birth);
  EXPECT_EQ(got->tags, changed.tags);
  EXPECT_FALSE(got->sex);
  EXPECT_EQ(got->pillars, FakePillars(changed.birth));
  EXPECT_NE(got->created, "1999-01-01T00:00:00Z");
  // The old tags no longer find it, the new one does.
  EXPECT_TRUE(Names(store.List({.tags = {"客户"}})).empty());
  EXPECT_EQ(Names(store.List({.tags = {"新"}})), std::vector<std::string>{"改名"});

  // No chart has this id: only one was saved. Update therefore fails with kNotFound instead of
  // inserting a row.
  changed.id = id + 100;
  EXPECT_EQ(store.Update(changed).error().kind, StoreError::Kind::kNotFound);
}

// Each case starts from a valid chart and breaks exactly one field, so a refusal can only come
// from that field.
TEST(StoreRecords, RefusesInvalidChartsWithAReason) {
  TemporaryFolder folder;
  ChartStore store = OpenStore(folder / "charts.db");
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing and convert to it
    // implicitly.
    void (*change)(SavedChart&);
  };
  const Case cases[] = {
      {"no name", [](SavedChart& c) { c.name.clear(); }},
      {"invalid UTF-8 name", [](SavedChart& c) { c.name = "\xff\xfe"; }},
      {"NUL in the note", [](SavedChart& c) { c.note = std::string("a\0b", 3); }},
      {"empty tag", [](SavedChart& c) { c.tags = {""}; }},
      {"repeated tag",
       [](SavedChart& c) {
         c.tags = {"a", "a"};
       }},
      {"month 13", [](SavedChart& c) { c.birth.month = 13; }},
      {"lunar day 31",
       [](SavedChart& c) {
         c.birth.calendar = InputCalendar::kLunar;
         c.birth.day = 31;
       }},
      {"hour 24", [](SavedChart& c) { c.birth.hour = 24; }},
      {"minute 60", [](SavedChart& c) { c.birth.minute = 60; }},
      {"leap month of a solar date", [](SavedChart& c) { c.birth.leap_month = true; }},
      {"longitude 181", [](SavedChart& c) { c.birth.longitude = 181; }},
      {"uncertainty 0", [](SavedChart& c) { c.birth.uncertainty_minutes = 0; }},
      {"empty clock", [](SavedChart& c) { c.birth.clock = ""; }},
      {"no pillars (year 1800)", [](SavedChart& c) { c.birth.year = 1800; }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    SavedChart chart = Person("某人", 1985, 2, 23, 15);
    test.change(chart);
    auto saved = store.Save(chart);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().kind, StoreError::Kind::kInvalid);
    EXPECT_FALSE(saved.error().message.empty());
  }
  EXPECT_EQ(*store.Count(), 0u);
}

// Delete hands back the full record, and Restore reinserts it under its original id. Together they
// act as an undo.
TEST(StoreRecords, DeleteReturnsTheChartAndRestorePutsItBack) {
  TemporaryFolder folder;
  ChartStore store = OpenStore(folder / "charts.db");
  const std::int64_t first = *store.Save(Everything());
  const std::int64_t second = *store.Save(Person("王", 1990, 5, 5, 5));
  const SavedChart before = *store.Get(second);

  auto deleted = store.Delete(second);
  ASSERT_TRUE(deleted) << deleted.error().message;
  EXPECT_EQ(*deleted, before);
  EXPECT_EQ(store.Get(second).error().kind, StoreError::Kind::kNotFound);
  // Deleting twice is an error, not a silent no-op.
  EXPECT_EQ(store.Delete(second).error().kind, StoreError::Kind::kNotFound);
  // A new chart never takes a deleted chart's id.
  const std::int64_t third = *store.Save(Person("赵", 1991, 6, 6, 6));
  // Ids keep growing past deleted ones. Here first=1 and second=2 was deleted, so third must be at
  // least 3.
  EXPECT_GT(third, second);

  // Restore succeeds because id 2 is free again. The restored chart equals the one read before the
  // delete, timestamps included.
  ASSERT_TRUE(store.Restore(*deleted));
  EXPECT_EQ(*store.Get(second), before);
  // With id 2 taken by the first restore, a second restore is a conflict, not a duplicate insert.
  EXPECT_EQ(store.Restore(*deleted).error().kind, StoreError::Kind::kConflict);

  // A deleted chart's tags go with it and come back with it.
  deleted = store.Delete(first);
  ASSERT_TRUE(deleted);
  EXPECT_TRUE(Names(store.List({.tags = {"客户"}})).empty());
  ASSERT_TRUE(store.Restore(*deleted));
  EXPECT_EQ(Names(store.List({.tags = {"客户"}})), std::vector<std::string>{Everything().name});
}

// Four charts, saved in the order a, b, c, d, get ids 1 to 4. List returns matches in that id
// order, and every filter field given must match (AND).
TEST(StoreFilters, MatchSearchTextTagsPillarsAndBirthDates) {
  TemporaryFolder folder;
  StoreOptions options = TestOptions();
  // A lunar birth is dated by the callback: here, a month later.
  options.solar_date_of = [](const BirthEntry& birth) -> std::optional<Date> {
    return Date{birth.year, birth.month + 1, birth.day};
  };
  ChartStore store = OpenStore(folder / "charts.db", options);
  SavedChart a = Person("张三", 1985, 2, 23, 15);
  a.tags = {"客户", "VIP"};
  a.note = "脾气好";
  SavedChart b = Person("李四 100%", 1985, 7, 1, 3);
  b.tags = {"家人"};
  SavedChart c = Person("Wang_Wu", 1990, 3, 9, 23);
  c.note = "张三的朋友";
  SavedChart d = Person("赵六", 1990, 2, 1, 12);
  d.birth.calendar = InputCalendar::kLunar;
  d.tags = {"客户"};
  // Save results are only asserted truthy; the ids used in the paging cases rely on a fresh file
  // giving 1 to 4.
  for (const auto& chart : {a, b, c, d}) ASSERT_TRUE(store.Save(chart));

  // Pillar strings are taken from FakePillars rather than written out, so the cases follow
  // whatever the fake produces. b, also born in 1985, shares a's year pillar.
  const std::string year_1985 = FakePillars(a.birth)->year;
  const std::string hour_of_a = FakePillars(a.birth)->hour;
  struct Case {
    const char* what;
    ChartFilter filter;
    std::vector<std::string> names;
  };
  // Search matches name, note and tag text. "张三" finds a by name and c by note. "0%" and "g_W"
  // find only names with that literal text, so % and _ are escaped, not wildcards. Date bounds are
  // inclusive. Paging: after_id=1, limit=2 skips id 1 and returns ids 2 and 3; a search matching
  // ids 1 and 3 with after_id=1 leaves only id 3.
  const Case cases[] = {
      {"everything", {}, {"张三", "李四 100%", "Wang_Wu", "赵六"}},
      {"name, note or tag", {.search = "张三"}, {"张三", "Wang_Wu"}},
      {"a tag's text", {.search = "家"}, {"李四 100%"}},
      {"ASCII either case", {.search = "wang"}, {"Wang_Wu"}},
      {"% is literal", {.search = "0%"}, {"李四 100%"}},
      {"_ is literal", {.search = "g_W"}, {"Wang_Wu"}},
      {"nothing like it", {.search = "'; --"}, {}},
      {"a tag exactly", {.tags = {"客户"}}, {"张三", "赵六"}},
      {"every tag given", {.tags = {"客户", "VIP"}}, {"张三"}},
      {"part of a tag is not the tag", {.tags = {"客"}}, {}},
      {"a pillar anywhere", {.pillars = {{year_1985, std::nullopt}}}, {"张三", "李四 100%"}},
      {"a year pillar", {.pillars = {{year_1985, PillarPosition::kYear}}}, {"张三", "李四 100%"}},
      {"the hour pillar as year", {.pillars = {{hour_of_a, PillarPosition::kYear}}}, {}},
      {"an hour pillar", {.pillars = {{hour_of_a, PillarPosition::kHour}}}, {"张三"}},
      {"born in 1985", {.born_from = Date{1985, 1, 1}, .born_to = Date{1985, 12, 31}}, {"张三", "李四 100%"}},
      {"born from", {.born_from = Date{1985, 7, 1}}, {"李四 100%", "Wang_Wu", "赵六"}},
      {"born until", {.born_to = Date{1985, 2, 23}}, {"张三"}},
      {"lunar birth by its solar date", {.born_from = Date{1990, 3, 1}, .born_to = Date{1990, 3, 1}}, {"赵六"}},
      {"a page", {.after_id = 1, .limit = 2}, {"李四 100%", "Wang_Wu"}},
      {"a page of a search", {.search = "张三", .after_id = 1, .limit = 5}, {"Wang_Wu"}},
      {"everything at once",
       {.search = "张", .tags = {"VIP"}, .pillars = {{year_1985, PillarPosition::kYear}}, .born_to = Date{1985, 3, 1}},
       {"张三"}},
  };
  // The same store and data serve every case, so the cases must not write.
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(Names(store.List(test.filter)), test.names);
  }
}

TEST(StoreFilters, ParseTheCommandLineForms) {
  // A position prefix may be Chinese or English, with an ASCII or fullwidth colon. An empty text,
  // a prefix with no pillar, or an unknown prefix gives no filter.
  const std::pair<const char*, std::optional<PillarFilter>> pillars[] = {
      {"乙丑", PillarFilter{"乙丑", std::nullopt}},
      {"年:乙丑", PillarFilter{"乙丑", PillarPosition::kYear}},
      {"月：戊寅", PillarFilter{"戊寅", PillarPosition::kMonth}},
      {"日:癸巳", PillarFilter{"癸巳", PillarPosition::kDay}},
      {"时:庚申", PillarFilter{"庚申", PillarPosition::kHour}},
      {"hour:庚申", PillarFilter{"庚申", PillarPosition::kHour}},
      {"", std::nullopt},
      {"年:", std::nullopt},
      {"周:乙丑", std::nullopt},
  };
  for (const auto& [text, expected] : pillars) EXPECT_EQ(ParsePillarFilter(text), expected) << text;

  struct Range {
    const char* text;
    bool ok;
    std::optional<Date> from, to;
  };
  // A bare year expands to January 1 through December 31, and a bare month to day 1 through day
  // 31. Either end may be omitted, but not both. A single year stands for both ends.
  const Range ranges[] = {
      {"1980-01-02..1990-12-31", true, Date{1980, 1, 2}, Date{1990, 12, 31}},
      {"1980..1990", true, Date{1980, 1, 1}, Date{1990, 12, 31}},
      {"1980-05..1980-06", true, Date{1980, 5, 1}, Date{1980, 6, 31}},
      {"..1990", true, std::nullopt, Date{1990, 12, 31}},
      {"1990..", true, Date{1990, 1, 1}, std::nullopt},
      {"1985", true, Date{1985, 1, 1}, Date{1985, 12, 31}},
      {"..", false, std::nullopt, std::nullopt},
      {"1985-13", false, std::nullopt, std::nullopt},
      {"1985-1-x", false, std::nullopt, std::nullopt},
      {"", false, std::nullopt, std::nullopt},
  };
  for (const Range& range : ranges) {
    // from and to are output parameters, fresh for each case, and they are compared only when
    // parsing succeeds.
    std::optional<Date> from, to;
    EXPECT_EQ(ParseBornRange(range.text, from, to), range.ok) << range.text;
    if (range.ok) {
      EXPECT_EQ(from, range.from) << range.text;
      EXPECT_EQ(to, range.to) << range.text;
    }
  }
}

// Export writes one JSON line per chart to a file that only its owner can read or write. Import
// adds every chart not already present, and a later repeat skips them all as duplicates.
TEST(StoreJsonLines, ExportThenImportGivesTheSameChartsAndSkipsDuplicates) {
  TemporaryFolder folder;
  ChartStore source = OpenStore(folder / "a.db");
  ASSERT_TRUE(source.Save(Everything()));
  ASSERT_TRUE(source.Save(Person("李", 1901, 1, 1, 0)));
  // Same name and date as the second chart but a different hour, so a duplicate must match more
  // than the name: the first import adds all three.
  SavedChart same_name_other_birth = Person("李", 1901, 1, 1, 1);
  ASSERT_TRUE(source.Save(same_name_other_birth));
  const auto exported_path = folder / "charts.jsonl";
  auto exported = source.ExportJsonLines(exported_path);
  ASSERT_TRUE(exported) << exported.error().message;
  EXPECT_EQ(*exported, 3u);
  struct stat status {};
  ASSERT_EQ(stat(exported_path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);

  ChartStore target = OpenStore(folder / "b.db");
  // The target already holds one chart, so imported charts land at indices 1 to 3 of its list and
  // get fresh ids.
  ASSERT_TRUE(target.Save(Person("已有", 2000, 1, 1, 1)));
  std::ifstream in(exported_path);
  auto report = target.ImportJsonLines(in);
  ASSERT_TRUE(report) << report.error().message;
  EXPECT_EQ(report->added, 3u);
  EXPECT_EQ(report->skipped_duplicates, 0u);
  EXPECT_TRUE(report->refused.empty());
  // The same charts, with new ids and their own times kept.
  const auto originals = *source.List();
  const auto imported = *target.List();
  ASSERT_EQ(imported.size(), 4u);
  for (std::size_t i = 0; i < originals.size(); ++i) {
    SavedChart expected = originals[i];
    // Only the id may differ. The comparison includes created and changed, so import keeps the
    // exported times instead of stamping new ones.
    expected.id = imported[i + 1].id;
    EXPECT_EQ(imported[i + 1], expected);
  }

  // Again: every one is already there.
  std::ifstream again(exported_path);
  // A second import of the same file: all 3 lines match existing charts, and the count stays at 1
  // + 3 = 4.
  report = target.ImportJsonLines(again);
  ASSERT_TRUE(report);
  EXPECT_EQ(report->added, 0u);
  EXPECT_EQ(report->skipped_duplicates, 3u);
  EXPECT_EQ(*target.Count(), 4u);
}

TEST(StoreJsonLines, ImportRefusesBadLinesWithTheirNumbersAndReasons) {
  TemporaryFolder folder;
  ChartStore store = OpenStore(folder / "charts.db");
  const std::string good = R"({"name":"甲","birth":{"calendar":"gregorian","year":1985,"month":2,"day":23,"hour":15}})";
  const std::string lines[] = {
      good,                                                                                         // 1: added
      "",                                                                                           // 2: blank, ignored
      "{not json",                                                                                  // 3
      R"(["an array"])",                                                                            // 4
      R"({"birth":{"calendar":"gregorian","year":1985,"month":2,"day":23,"hour":15}})",             // 5: no name
      R"({"name":"乙","birth":{"calendar":"gregorian","year":1985,"month":13,"day":1,"hour":0}})",  // 6: month 13
      R"({"name":"丙","birth":{"calendar":"julian","year":1985,"month":1,"day":1,"hour":0}})",      // 7: calendar
      R"({"name":"丁","birth":{"calendar":"gregorian","year":1985,"month":1,"day":1,"hour":0,"dst":true}})",  // 8
      R"({"velmora_chart":2,"name":"戊","birth":{"calendar":"gregorian","year":1985,"month":1,"day":1,"hour":0}})",  // 9
      R"({"name":"己","birth":{"calendar":"gregorian","year":1800,"month":1,"day":1,"hour":0}})",    // 10: no pillars
      R"({"name":"庚","birth":{"calendar":"gregorian","year":"1985","month":1,"day":1,"hour":0}})",  // 11: text year
      R"({"name":"辛","tags":["a",1],"birth":{"calendar":"gregorian","year":1985,"month":1,"day":1,"hour":0}})",  // 12
      good + "\r",  // 13: duplicate
      R"({"name":"壬","sex":"male","birth":{"calendar":"lunar","year":2020,"month":4,"day":1,"hour":12,"leap_month":true}})",
  };
  std::string text;
  // Every line, including the last, ends with a newline.
  for (const auto& line : lines) text += line + "\n";
  std::istringstream in(text);
  auto report = store.ImportJsonLines(in);
  ASSERT_TRUE(report) << report.error().message;
  EXPECT_EQ(report->added, 2u);
  EXPECT_EQ(report->skipped_duplicates, 1u);
  std::vector<std::size_t> refused_lines;
  for (const auto& refused : report->refused) {
    refused_lines.push_back(refused.line);
    EXPECT_FALSE(refused.reason.empty()) << refused.line;
  }
  EXPECT_EQ(refused_lines, (std::vector<std::size_t>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_NE(report->refused[5].reason.find("dst"), std::string::npos) << report->refused[5].reason;
  EXPECT_EQ(Names(store.List()), (std::vector<std::string>{"甲", "壬"}));
}

// With batch_size 10 and 25 lines, on_commit runs after each committed batch, including the last
// partial one. so_far.added is cumulative: 10, 20, then 25.
TEST(StoreJsonLines, ImportCommitsInBatches) {
  TemporaryFolder folder;
  ChartStore store = OpenStore(folder / "charts.db");
  std::string text;
  for (int i = 0; i < 25; ++i) text += ChartToJsonLine(Person("人" + std::to_string(i), 1950 + i, 1, 1, 0)) + "\n";
  std::istringstream in(text);
  std::vector<std::size_t> committed;
  auto report = store.ImportJsonLines(
      in, {.batch_size = 10, .on_commit = [&](const ImportReport& so_far) { committed.push_back(so_far.added); }});
  ASSERT_TRUE(report);
  EXPECT_EQ(committed, (std::vector<std::size_t>{10, 20, 25}));
}

// ---- Files ----

// A library with enough charts for several pages.
std::filesystem::path MakeLibrary(const TemporaryFolder& folder, const std::string& name) {
  // The store opened here closes when this function returns, so the file is complete before
  // callers copy, damage or rename it.
  const auto path = folder / name;
  ChartStore store = OpenStore(path);
  std::string text;
  // 300 charts, enough for the file to span several pages: years cycle through 1950 to 2049 and
  // months through 1 to 12.
  for (int i = 0; i < 300; ++i)
    text += ChartToJsonLine(Person("人" + std::to_string(i), 1950 + i % 100, 1 + i % 12, 1, 0)) + "\n";
  std::istringstream in(text);
  EXPECT_TRUE(store.ImportJsonLines(in));
  return path;
}

// The library is made under another name and moved into place, so the target path holds only the
// damaged file.
void MakeDamagedLibrary(const TemporaryFolder& folder, const std::filesystem::path& path) {
  std::filesystem::rename(MakeLibrary(folder, "made.db"), path);
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  // The first page of the charts table (page 3), header and all.
  file.seekp(4096 * 2);
  const std::string garbage(512, '\xA5');
  file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
}

// A set, so comparisons ignore directory order. It is used to show that a refused open leaves no
// new side file in the folder.
std::set<std::string> FolderEntries(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Each case builds one unusable file in a fresh folder. Open must then refuse it with the expected
// kind, a message containing both the fragment and the path, unchanged bytes and no new files
// beside it.
TEST(StoreFiles, RefusesUnusableFilesAndLeavesThemByteIdentical) {
  struct Case {
    const char* what;
    StoreError::Kind kind;
    const char* says;  // part of the message
    void (*make)(const TemporaryFolder&, const std::filesystem::path&);
  };
  // The version cases check the schema version in user_version. The second case expects the number
  // to be written into the message, so its fragment assumes kLibrarySchemaVersion + 1 is 3.
  const Case cases[] = {
      {"newer version", StoreError::Kind::kNewerVersion, "更新版本",
       [](const TemporaryFolder& folder, const std::filesystem::path& path) {
         std::filesystem::rename(MakeLibrary(folder, "made.db"), path);
         RunSql(path, "PRAGMA user_version = 7");
       }},
      {"the next version", StoreError::Kind::kNewerVersion, "版本 3",
       [](const TemporaryFolder& folder, const std::filesystem::path& path) {
         std::filesystem::rename(MakeLibrary(folder, "made.db"), path);
         // Exactly one above the supported version is already refused as newer.
         RunSql(path, "PRAGMA user_version = " + std::to_string(kLibrarySchemaVersion + 1));
       }},
      // A version edited to a negative number is not a newer version.
      {"a negative version", StoreError::Kind::kNotALibrary, "版本号无效（-1）",
       [](const TemporaryFolder& folder, const std::filesystem::path& path) {
         std::filesystem::rename(MakeLibrary(folder, "made.db"), path);
         RunSql(path, "PRAGMA user_version = -1");
       }},
      {"truncated", StoreError::Kind::kCorrupt, "截短",
       [](const TemporaryFolder& folder, const std::filesystem::path& path) {
         // Halving the size cuts off pages the header still counts, so the refusal comes from the
         // length.
         std::filesystem::rename(MakeLibrary(folder, "made.db"), path);
         std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
       }},
      // The length is not judged beside a log; the quick check finds it.
      {"truncated, a log beside it", StoreError::Kind::kCorrupt, "损坏",
       [](const TemporaryFolder& folder, const std::filesystem::path& path) {
         std::filesystem::rename(MakeLibrary(folder, "made.db"), path);
         std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
         std::ofstream(path.string() + "-wal") << "not a log of SQLite's";
       }},
      {"truncated inside the header", StoreError::Kind::kCorrupt, "截短",
       [](const TemporaryFolder& folder, const std::filesystem::path& path) {
         std::filesystem::rename(MakeLibrary(folder, "made.db"), path);
         // 50 bytes is shorter than SQLite's 100-byte file header, so the file cannot even declare
         // its own size.
         std::filesystem::resize_file(path, 50);
       }},
      {"a damaged page", StoreError::Kind::kCorrupt, "损坏", MakeDamagedLibrary},
      {"text", StoreError::Kind::kNotALibrary, "不是 SQLite",
       [](const TemporaryFolder&, const std::filesystem::path& path) {
         std::ofstream(path) << "name,birth\n张三,1985-02-23\n";
       }},
      {"empty", StoreError::Kind::kNotALibrary, "空",
       [](const TemporaryFolder&, const std::filesystem::path& path) { std::ofstream{path}; }},
      {"another program's database", StoreError::Kind::kNotALibrary, "另一个程序",
       [](const TemporaryFolder&, const std::filesystem::path& path) {
         // A valid SQLite file made by RunSql that lacks the library's tables must be refused, not
         // adopted.
         RunSql(path, "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('mine');");
       }},
  };
  // A new folder per case keeps one case's side files from affecting the next case's folder check.
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    TemporaryFolder folder;
    const auto path = folder / "charts.db";
    test.make(folder, path);
    const std::string before = ReadBytes(path);
    // Listed before Open so that any log or journal Open left behind would show up as a
    // difference.
    const auto entries = FolderEntries(folder.path());
    auto opened = ChartStore::Open(path, TestOptions());
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().kind, test.kind) << opened.error().message;
    EXPECT_NE(opened.error().message.find(test.says), std::string::npos) << opened.error().message;
    EXPECT_NE(opened.error().message.find(path.string()), std::string::npos) << opened.error().message;
    // A refused file must not be rewritten by the refusal, for example by a migration or by
    // switching its journal mode.
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(FolderEntries(folder.path()), entries);
  }
}

// With verify_on_open off, Open accepts the damaged file. The damage must then stop the first
// write with kCorrupt and leave the bytes unchanged.
TEST(StoreFiles, ADamagedFileOpenedWithoutTheCheckRefusesTheFirstWrite) {
  TemporaryFolder folder;
  const auto path = folder / "charts.db";
  MakeDamagedLibrary(folder, path);
  const std::string before = ReadBytes(path);
  StoreOptions options = TestOptions();
  // Disabling the check on open is what lets this test reach the write path at all.
  options.verify_on_open = false;
  {
    auto opened = ChartStore::Open(path, options);
    ASSERT_TRUE(opened) << opened.error().message;
    auto saved = opened->Save(Person("甲", 1985, 2, 23, 15));
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().kind, StoreError::Kind::kCorrupt) << saved.error().message;
    // Id 1 exists among the 300 imported charts, so this is a delete of a real row, and it too
    // reports the damage.
    EXPECT_EQ(opened->Delete(1).error().kind, StoreError::Kind::kCorrupt);
  }
  // Checked after the store is closed, so nothing it held back can have reached the file later.
  EXPECT_EQ(ReadBytes(path), before);
}

// Open creates missing parent folders with mode 0700 and the library with mode 0600. Its
// write-ahead log, present while the store is open, gets 0600 too.
TEST(StoreFiles, CreatesAPrivateFileInPrivateFolders) {
  TemporaryFolder folder;
  const auto path = folder / "data/velmora/charts.db";
  {
    ChartStore store = OpenStore(path);
    ASSERT_TRUE(store.Save(Person("甲", 1985, 2, 23, 15)));
    struct stat status {};
    // Both levels of folder were created by Open, not only the last one.
    for (const auto& made : {folder / "data", folder / "data/velmora"}) {
      ASSERT_EQ(stat(made.c_str(), &status), 0);
      EXPECT_EQ(status.st_mode & 0777, 0700u) << made;
    }
    // The library and its log, while open.
    for (const auto& file : {path, std::filesystem::path(path.string() + "-wal")}) {
      ASSERT_EQ(stat(file.c_str(), &status), 0) << file;
      EXPECT_EQ(status.st_mode & 0777, 0600u) << file;
    }
  }
  // Nothing but the library is left once closed.
  EXPECT_EQ(FolderEntries(folder / "data/velmora"), std::set<std::string>{"charts.db"});
  // Read-only, so the check cannot alter the file. WAL mode is stored in the file itself and is
  // still reported after the store closed.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &statement, nullptr);
  ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "wal");
  sqlite3_finalize(statement);
  sqlite3_close(db);
}

// DefaultLibraryPath uses VELMORA_LIBRARY when it is non-empty. Otherwise it uses an absolute
// XDG_DATA_HOME plus velmora/charts.db, otherwise HOME/.local/share/velmora/charts.db, and
// otherwise an empty path.
TEST(StoreFiles, DefaultPathFollowsTheEnvironment) {
  struct Case {
    const char* library;
    const char* data_home;
    const char* home;
    const char* expected;
  };
  // The third case shows that an empty VELMORA_LIBRARY counts as unset and a relative
  // XDG_DATA_HOME is passed over for HOME.
  const Case cases[] = {
      {"/x/my.db", "/data", "/home/u", "/x/my.db"},
      {nullptr, "/data", "/home/u", "/data/velmora/charts.db"},
      {"", "relative/data", "/home/u", "/home/u/.local/share/velmora/charts.db"},
      {nullptr, nullptr, "/home/u", "/home/u/.local/share/velmora/charts.db"},
      {nullptr, nullptr, nullptr, ""},
  };
  // Put back as they were for the tests after this one.
  std::vector<std::pair<const char*, std::optional<std::string>>> saved;
  // The current values are saved first because setenv and unsetenv change the whole process,
  // including tests that run later.
  for (const char* name : {"VELMORA_LIBRARY", "XDG_DATA_HOME", "HOME"}) {
    const char* value = std::getenv(name);
    saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }
  // nullptr unsets the variable while "" sets it empty, so the cases can tell the two apart.
  auto set = [](const char* name, const char* value) {
    if (value == nullptr) {
      unsetenv(name);
    } else {
      setenv(name, value, 1);
    }
  };
  for (const Case& test : cases) {
    set("VELMORA_LIBRARY", test.library);
    set("XDG_DATA_HOME", test.data_home);
    set("HOME", test.home);
    EXPECT_EQ(DefaultLibraryPath(), std::filesystem::path(test.expected));
  }
  // Restores each variable as it was, unset ones included.
  for (const auto& [name, value] : saved) set(name, value ? value->c_str() : nullptr);
  // The empty path, which DefaultLibraryPath yields when nothing is set, makes Open fail with
  // kUnreadable.
  EXPECT_EQ(ChartStore::Open("", TestOptions()).error().kind, StoreError::Kind::kUnreadable);
}

// The program version passed to TestOptions is remembered in the library. Opening with a different
// version recomputes every chart's pillars and the search index built on them.
TEST(StoreFiles, RebuildsThePillarsWhenTheProgramVersionChanges) {
  TemporaryFolder folder;
  const auto path = folder / "charts.db";
  std::int64_t id = 0;
  {
    ChartStore store = OpenStore(path, TestOptions("1.0"));
    id = *store.Save(Person("甲", 1985, 2, 23, 15));
  }
  // calls is captured by reference and outlives all three stores below, so it counts calls across
  // both opens.
  int calls = 0;
  StoreOptions corrected = TestOptions("1.1");
  corrected.pillars_of = [&calls](const BirthEntry&) -> std::optional<FourPillars> {
    ++calls;
    return FourPillars{"甲子", "甲子", "甲子", "甲子"};
  };
  {
    ChartStore store = OpenStore(path, corrected);
    // One chart, one call: the rebuild runs during Open, before any read.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(store.Get(id)->pillars, (FourPillars{"甲子", "甲子", "甲子", "甲子"}));
    EXPECT_EQ(Names(store.List({.pillars = {{"甲子", PillarPosition::kDay}}})), std::vector<std::string>{"甲"});
  }
  // The same version again: nothing to rebuild.
  ChartStore store = OpenStore(path, corrected);
  // Reopening with "1.1" again calls pillars_of no more times.
  EXPECT_EQ(calls, 1);
}

// ---- The schema's versions ----

// The charts of the version-1 fixture as the program that wrote it exported
// them (tests/fixtures/make_v1_library.sh).
std::vector<SavedChart> Version1Export() {
  // The fixture's own export is the reference. Pillars are cleared because the migrated library
  // recomputes them with the test's callback.
  std::vector<SavedChart> charts;
  std::istringstream in(ReadBytes(std::filesystem::path(VELMORA_FIXTURES) / "library_v1.jsonl"));
  for (std::string line; std::getline(in, line);) {
    auto chart = ChartFromJsonLine(line);
    if (!chart) ADD_FAILURE() << chart.error().message;
    chart->pillars.reset();
    charts.push_back(*chart);
  }
  return charts;
}

// Takes the vector by value, so the caller's copy keeps its pillars.
std::vector<SavedChart> WithoutPillars(std::vector<SavedChart> charts) {
  for (auto& chart : charts) chart.pillars.reset();
  return charts;
}

// Opening a version-1 file migrates it in place. Every field must keep its value, the pillars are
// rebuilt, and the id counter is carried over.
TEST(StoreSchema, MigratesALibraryOfVersion1WithoutLoss) {
  TemporaryFolder folder;
  const auto path = folder / "charts.db";
  std::filesystem::copy_file(std::filesystem::path(VELMORA_FIXTURES) / "library_v1.db", path);
  // Sets the copy to owner read and write only, whatever mode the fixture file has.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  const std::vector<SavedChart> expected = Version1Export();
  ASSERT_EQ(expected.size(), 10u);
  {
    ChartStore store = OpenStore(path);
    const auto charts = store.List();
    ASSERT_TRUE(charts) << charts.error().message;
    // Every field as that program exported it: names, sexes, notes with
    // line breaks, several tags, lunar and leap months, the clocks, places
    // and longitudes, the conventions, the chart, the uncertainty, times.
    EXPECT_EQ(WithoutPillars(*charts), expected);
    // Indexed anew, and searchable.
    for (const auto& chart : *charts) EXPECT_EQ(chart.pillars, FakePillars(chart.birth)) << chart.name;
    EXPECT_EQ(Names(store.List({.tags = {"VIP \"甲\""}})), (std::vector<std::string>{"张三"}));
    EXPECT_EQ(Names(store.List({.born_from = Date{1988, 7, 1}, .born_to = Date{1988, 7, 1}})),
              (std::vector<std::string>{"赵六", "chart_g"}));
    // An id once given is not given again (4 was deleted, 11 the last).
    EXPECT_EQ(*store.Save(Person("新", 1985, 2, 23, 15)), 12);
  }
  // A separate connection reads user_version after the store is closed to confirm the migration
  // was recorded.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr);
  ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(statement, 0), kLibrarySchemaVersion);
  sqlite3_finalize(statement);
  sqlite3_close(db);
  // Opened again: nothing more to migrate, the same charts.
  ChartStore again = OpenStore(path);
  // The fixture's 10 charts plus the one saved above.
  EXPECT_EQ(again.List()->size(), 11u);
}

// Importing the version-1 program's export into a new library must give the same records as the
// fixture, apart from ids and pillars.
TEST(StoreSchema, AnExportOfTheVersion1ProgramImportsUnchanged) {
  TemporaryFolder folder;
  ChartStore store = OpenStore(folder / "charts.db");
  std::istringstream in(ReadBytes(std::filesystem::path(VELMORA_FIXTURES) / "library_v1.jsonl"));
  const auto report = store.ImportJsonLines(in);
  ASSERT_TRUE(report) << report.error().message;
  EXPECT_EQ(report->added, 10u);
  EXPECT_TRUE(report->refused.empty());
  // Pillars are cleared on both sides and ids set to 0 below, so only the carried fields are
  // compared.
  std::vector<SavedChart> imported = WithoutPillars(*store.List());
  std::vector<SavedChart> expected = Version1Export();
  // Ids are the importing library's own.
  for (auto* charts : {&imported, &expected})
    for (auto& chart : *charts) chart.id = 0;
  EXPECT_EQ(imported, expected);
}

// ---- Damage and contention ----

// A row that another program edited to what the library never writes is
// named by its id with a short excerpt; the others are listed and exported,
// and the row can be deleted.
TEST(StoreRecords, ADamagedRowIsNamedTheRestReadAndItCanBeDeleted) {
  // Each case damages chart 2 through a separate connection while the store stays open. The store
  // must then skip and name that row in List and export, and Delete must still remove it.
  struct Case {
    const char* what;
    std::string sql;  // edits chart 2
    const char* says;
  };
  // 600000 bytes is far beyond the 300-byte limit checked below, so the reason must quote only an
  // excerpt.
  const std::string huge(600000, 'x');
  // ignore_check_constraints lets the edit get past a CHECK on sex. The json_set cases change one
  // key inside the stored query JSON and leave the rest valid.
  const Case cases[] = {
      {"tags", "UPDATE charts SET tags = '[\"a\", 1' WHERE id = 2", "标签"},
      {"tags, a huge value", "UPDATE charts SET tags = '" + huge + "' WHERE id = 2", "标签"},
      {"sex", "PRAGMA ignore_check_constraints = 1; UPDATE charts SET sex = 'alien' WHERE id = 2", "alien"},
      {"calendar", "UPDATE charts SET query = json_set(query, '$.calendar', 'julian') WHERE id = 2", "julian"},
      {"convention", "UPDATE charts SET query = json_set(query, '$.pillars', 'moon') WHERE id = 2", "moon"},
      {"longitude", "UPDATE charts SET query = json_set(query, '$.longitude', 1e308) WHERE id = 2", "经度"},
      {"the query, not JSON", "UPDATE charts SET query = '{\"calendar\":' WHERE id = 2", "query"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    TemporaryFolder folder;
    const auto path = folder / "charts.db";
    ChartStore store = OpenStore(path);
    for (const char* name : {"甲", "乙", "丙"}) ASSERT_TRUE(store.Save(Person(name, 1985, 2, 23, 15)));
    // Written while the store is open, so the damage is found on reading, not on opening.
    RunSql(path, test.sql);

    std::vector<DamagedChart> damaged;
    // With a vector to fill, List returns the readable charts and reports the damaged row by id
    // and reason.
    EXPECT_EQ(Names(store.List({}, &damaged)), (std::vector<std::string>{"甲", "丙"}));
    ASSERT_EQ(damaged.size(), 1u);
    EXPECT_EQ(damaged[0].id, 2);
    EXPECT_NE(damaged[0].reason.find(test.says), std::string::npos) << damaged[0].reason;
    EXPECT_LT(damaged[0].reason.size(), 300u);
    // Without room for them, the call fails naming the row, briefly.
    const auto failed = store.List();
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().message.find("命例 2"), std::string::npos) << failed.error().message;
    EXPECT_LT(failed.error().message.size(), 300u);
    EXPECT_FALSE(store.Get(2));

    // Export writes the two good charts and reports the damaged one through the same kind of
    // vector.
    std::ostringstream out;
    damaged.clear();
    EXPECT_EQ(*store.ExportJsonLines(out, &damaged), 2u);
    EXPECT_EQ(damaged.size(), 1u);

    // Delete works even though the row cannot be fully read, and still returns its name.
    const auto deleted = store.Delete(2);
    ASSERT_TRUE(deleted) << deleted.error().message;
    EXPECT_EQ(deleted->name, "乙");
    EXPECT_EQ(Names(store.List()), (std::vector<std::string>{"甲", "丙"}));
  }
}

// Re-importing a file already in the library (every line a duplicate) and
// a plain import both leave the write lock free between batches: another
// writer waits about one batch, not the whole import.
TEST(StoreJsonLines, AnotherWriterSavesDuringAnImport) {
  // The library first gets these 200 charts, so re-importing the same text makes every line a
  // duplicate.
  TemporaryFolder folder;
  const auto path = folder / "charts.db";
  std::string text;
  for (int i = 0; i < 200; ++i) text += ChartToJsonLine(Person("人" + std::to_string(i), 1950, 1, 1, 0)) + "\n";
  {
    ChartStore store = OpenStore(path);
    std::istringstream in(text);
    ASSERT_TRUE(store.ImportJsonLines(in));
  }
  // Each line takes 5 ms to index: the import runs for about 1 s, the other
  // writer waits at most 0.4 s.
  StoreOptions slow = TestOptions();
  // The pillars callback sleeps 5 ms per call, and the importer opens with it.
  slow.pillars_of = [](const BirthEntry& birth) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return FakePillars(birth);
  };
  // The first pass re-imports existing charts; the second imports 200 new ones under different
  // names.
  for (const bool duplicates : {true, false}) {
    SCOPED_TRACE(duplicates ? "every line a duplicate" : "new charts");
    std::string lines = text;
    if (!duplicates) {
      lines.clear();
      for (int i = 0; i < 200; ++i) lines += ChartToJsonLine(Person("新" + std::to_string(i), 1950, 1, 1, 0)) + "\n";
    }
    // Opened before the thread starts. The thread captures importer and lines by reference, and
    // both outlive it because join comes first.
    ChartStore importer = OpenStore(path, slow);
    std::thread import([&] {
      std::istringstream in(lines);
      EXPECT_TRUE(importer.ImportJsonLines(in));
    });
    // Gives the import a head start so the saves below fall inside it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    StoreOptions waiting = TestOptions();
    // Each save waits at most 400 ms for the lock, so it succeeds only if the importer releases
    // the lock between batches often enough.
    waiting.busy_timeout_ms = 400;
    ChartStore writer = OpenStore(path, waiting);
    // Three saves 100 ms apart span about 0.3 s of the import, and each must succeed.
    for (int i = 0; i < 3; ++i) {
      const auto saved = writer.Save(Person("插队" + std::to_string(i), 1985, 2, 23, 15));
      EXPECT_TRUE(saved) << saved.error().message;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    import.join();
  }
}

// A batch that cannot be committed (a full disk; here a trigger that fails
// as one would) ends the import with how many charts were committed and the
// line to resume from.
TEST(StoreJsonLines, AFailedImportSaysWhatWasCommittedAndWhereToResume) {
  // The trigger is added through a separate connection after the store has opened.
  TemporaryFolder folder;
  const auto path = folder / "charts.db";
  ChartStore store = OpenStore(path);
  // RAISE(FAIL) aborts the insert with the given message, the way a failed write would.
  RunSql(path,
         "CREATE TRIGGER full BEFORE INSERT ON charts WHEN NEW.name = '满' "
         "BEGIN SELECT RAISE(FAIL, 'database or disk is full'); END");
  std::string text;
  for (int i = 1; i <= 25; ++i)
    text += ChartToJsonLine(Person(i == 15 ? "满" : "人" + std::to_string(i), 1950, 1, 1, 0)) + "\n";
  std::istringstream in(text);
  std::size_t last_committed = 0;
  const auto report = store.ImportJsonLines(
      in, {.batch_size = 10, .on_commit = [&](const ImportReport& so_far) { last_committed = so_far.added; }});
  ASSERT_FALSE(report);
  EXPECT_NE(report.error().message.find("disk is full"), std::string::npos) << report.error().message;
  // The error carries SQLite's message, the number of charts committed (10) and the line to resume
  // from (11).
  EXPECT_NE(report.error().message.find("已提交 10 个命例"), std::string::npos) << report.error().message;
  EXPECT_NE(report.error().message.find("从第 11 行"), std::string::npos) << report.error().message;
  EXPECT_EQ(last_committed, 10u);
  // Only the first batch remains in the library, matching the last count reported to on_commit.
  EXPECT_EQ(*store.Count(), 10u);
}

}  // namespace
}  // namespace velmora
