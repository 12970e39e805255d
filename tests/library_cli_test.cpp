// velmora-query's chart library commands end to end: the real program on a
// library file of the test's own, its output, messages and exit codes.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli_run.h"

namespace {

namespace fs = std::filesystem;

using velmora::test::CliRun;
using velmora::test::Lines;
using velmora::test::ReadFile;
using velmora::test::ShellQuote;

// A private folder for the library and the files of one test, removed at
// its end; the program runs with VELMORA_LIBRARY naming the library in it,
// and with HOME there too, so that no user's own library is touched.
class LibraryCli : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = (fs::temp_directory_path() / "velmora-library-cli-XXXXXX").string();
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    folder_ = name;
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path Path(const std::string& name) const { return folder_ / name; }
  fs::path Library() const { return Path("charts.db"); }

  CliRun Run(const std::vector<std::string>& args, const std::string& input = "") const {
    return velmora::test::RunCliOn(
        args, input, "", "HOME=" + ShellQuote(folder_.string()) + " VELMORA_LIBRARY=" + ShellQuote(Library().string()));
  }

  // Saves a chart; its id, from "已保存命例 N：名字".
  std::string Save(const std::vector<std::string>& args) const {
    std::vector<std::string> all = {"--save"};
    all.insert(all.end(), args.begin(), args.end());
    const CliRun run = Run(all);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string said = "已保存命例 ";
    const std::size_t colon = run.out.find("：");
    EXPECT_TRUE(run.out.starts_with(said) && colon != std::string::npos && run.out.ends_with("\n")) << run.out;
    if (!run.out.starts_with(said) || colon == std::string::npos) return "";
    return run.out.substr(said.size(), colon - said.size());
  }

  fs::path folder_;
};

TEST_F(LibraryCli, SaveListShowDelete) {
  EXPECT_EQ(Save({"张三", "--tag", "客户", "--note", "老客户", "--solar-terms", "--gender", "male", "1985", "02", "23",
                  "15:30"}),
            "1");
  EXPECT_EQ(Save({"李四", "--lunar", "2020", "闰4", "1", "12"}), "2");
  EXPECT_EQ(fs::status(Library()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  const CliRun list = Run({"--list"});
  EXPECT_EQ(list.exit_code, 0);
  EXPECT_EQ(list.out,
            "1\t张三\t1985-02-23 15:30\t乙丑 戊寅 癸巳 庚申\n"
            "2\t李四\t农历 2020-闰04-01 12时\t庚子 辛巳 丙寅 甲午\n");

  // --show answers the saved query with its options, after the record.
  const CliRun direct = Run({"--solar-terms", "1985", "2", "23", "15:30"});
  const CliRun show = Run({"--show", "1"});
  EXPECT_EQ(show.exit_code, 0);
  EXPECT_EQ(show.out, "命例 1：张三（男）\n标签：客户\n备注：老客户\n" + direct.out);
  // --chart adds the chart, with the saved sex's luck.
  const CliRun with_chart = Run({"--show", "1", "--chart"});
  const CliRun direct_chart = Run({"--solar-terms", "--chart", "--gender", "male", "1985", "2", "23", "15:30"});
  EXPECT_EQ(with_chart.out, "命例 1：张三（男）\n标签：客户\n备注：老客户\n" + direct_chart.out);
  auto chart_json = nlohmann::ordered_json::parse(Run({"--show", "1", "--chart", "--json"}).out);
  EXPECT_EQ(chart_json["saved"]["id"], 1);
  chart_json.erase("saved");
  EXPECT_EQ(chart_json,
            nlohmann::ordered_json::parse(
                Run({"--json", "--solar-terms", "--chart", "--gender", "male", "1985", "2", "23", "15:30"}).out));

  // As JSON: the record under "saved", then the query's object as --json
  // gives it, the 命盘 as "chart" among the facts.
  auto json = nlohmann::ordered_json::parse(Run({"--show", "2", "--json"}).out);
  EXPECT_EQ(json["saved"]["name"], "李四");
  EXPECT_EQ(json["saved"]["birth"]["leap_month"], true);
  json.erase("saved");
  EXPECT_EQ(json, nlohmann::ordered_json::parse(Run({"--lunar", "--json", "2020", "闰4", "1", "12"}).out));
  const auto listed = nlohmann::json::parse(Lines(Run({"--list", "--json"}).out).at(0));
  EXPECT_EQ(listed["pillars"]["day"], "癸巳");
  EXPECT_EQ(listed["tags"], nlohmann::json::array({"客户"}));

  const CliRun deleted = Run({"--delete", "1"});
  EXPECT_EQ(deleted.exit_code, 0);
  EXPECT_EQ(deleted.out, "已删除命例 1：张三\n");
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--show", "1"}, {"--delete", "1"}}) {
    const CliRun gone = Run(args);
    EXPECT_EQ(gone.exit_code, 1);
    EXPECT_NE(gone.err.find("1"), std::string::npos) << gone.err;
  }
  EXPECT_EQ(Lines(Run({"--list"}).out).size(), 1u);
  // --library names another file; the environment's library is not touched.
  EXPECT_EQ(Save({"王五", "--library", Path("other.db").string(), "1990", "1", "1", "0"}), "1");
  EXPECT_EQ(Lines(Run({"--list", "--library", Path("other.db").string()}).out).size(), 1u);
  EXPECT_EQ(Lines(Run({"--list"}).out).size(), 1u);
}

TEST_F(LibraryCli, FiltersByPillarTagSearchAndBirthDate) {
  Save({"张三", "--tag", "客户", "1985", "2", "23", "15"});                 // 1: 乙丑 戊寅 癸巳 庚申
  Save({"李四", "--tag", "家人", "--tag", "客户", "1990", "7", "1", "0"});  // 2
  Save({"O'Brien; DROP TABLE charts", "--note", "100% sure", "2000", "1", "1", "12"});  // 3
  struct Case {
    std::vector<std::string> filter;
    std::string ids;
  };
  const std::vector<Case> cases = {
      {{"--pillar", "癸巳"}, "1"},
      {{"--pillar", "日:癸巳"}, "1"},
      {{"--pillar", "年:癸巳"}, ""},
      {{"--pillar", "乙丑", "--pillar", "时:庚申"}, "1"},
      {{"--tag", "客户"}, "1 2"},
      {{"--tag", "客户", "--tag", "家人"}, "2"},
      {{"--tag", "客"}, ""},
      {{"--search", "李"}, "2"},
      {{"--search", "家"}, "2"},
      {{"--search", "o'brien; drop"}, "3"},
      {{"--search", "100%"}, "3"},
      {{"--search", "%"}, "3"},
      {{"--born", "1985..1990-06"}, "1"},
      {{"--born", "1986.."}, "2 3"},
      {{"--born", "..1990-07-01", "--tag", "家人"}, "2"},
  };
  for (const Case& each : cases) {
    std::vector<std::string> args = {"--list"};
    args.insert(args.end(), each.filter.begin(), each.filter.end());
    const CliRun run = Run(args);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    std::string ids;
    for (const std::string& line : Lines(run.out)) {
      if (!ids.empty()) ids += ' ';
      ids += line.substr(0, line.find('\t'));
    }
    EXPECT_EQ(ids, each.ids) << each.filter.front() << ' ' << each.filter.at(1);
  }
}

TEST_F(LibraryCli, ExportThenImportRoundTrip) {
  Save({"张三", "--tag", "客户", "--note", "第一行\n第二行", "--place", "乌鲁木齐", "--clock", "xinjiang", "--chart",
        "--gender", "female", "1985", "2", "23", "13"});
  Save({"李四", "--longitude", "-74.5", "--zi", "split", "--uncertainty", "30", "1990", "7", "1", "23:10"});
  const CliRun exported = Run({"--export", Path("charts.jsonl").string()});
  EXPECT_EQ(exported.exit_code, 0) << exported.err;
  EXPECT_EQ(exported.out, "已导出 2 个命例到 " + Path("charts.jsonl").string() + "\n");
  EXPECT_EQ(ReadFile(Path("charts.jsonl")), Run({"--export", "-"}).out);

  const std::string other = Path("other.db").string();
  const CliRun imported = Run({"--import", Path("charts.jsonl").string(), "--library", other});
  EXPECT_EQ(imported.exit_code, 0) << imported.err;
  EXPECT_EQ(imported.out, "已添加 2 个命例，跳过重复 0 个，拒绝 0 行。\n");
  EXPECT_EQ(Run({"--list", "--library", other}).out, Run({"--list"}).out);
  EXPECT_EQ(Run({"--show", "1", "--library", other}).out, Run({"--show", "1"}).out);
  EXPECT_EQ(Run({"--export", "-", "--library", other}).out, ReadFile(Path("charts.jsonl")));

  // Again, with a line that is not JSON and a birth outside the calendar,
  // from standard input: the charts are duplicates, the others refused.
  const std::string lines =
      ReadFile(Path("charts.jsonl")) + "not json\n" +
      R"({"name":"古人","birth":{"calendar":"gregorian","year":1600,"month":1,"day":1,"hour":0}})" + "\n";
  const CliRun again = Run({"--import", "-", "--library", other, "--json"}, lines);
  EXPECT_EQ(again.exit_code, 2);
  const auto report = nlohmann::json::parse(again.out);
  EXPECT_EQ(report["added"], 0);
  EXPECT_EQ(report["skipped_duplicates"], 2);
  ASSERT_EQ(report["refused"].size(), 2u);
  EXPECT_EQ(report["refused"][0]["line"], 3);
  EXPECT_EQ(report["refused"][1]["line"], 4);
  const CliRun text = Run({"--import", "-", "--library", other}, lines);
  EXPECT_EQ(text.exit_code, 2);
  EXPECT_EQ(text.out, "已添加 0 个命例，跳过重复 2 个，拒绝 2 行。\n");
  EXPECT_EQ(Lines(text.err).size(), 2u);
  EXPECT_EQ(text.err.rfind("velmora-query: 第 3 行：", 0), 0u) << text.err;

  for (const std::string& unreadable : {Path("none.jsonl").string(), folder_.string()}) {
    const CliRun missing = Run({"--import", unreadable});
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_NE(missing.err.find("无法读取文件"), std::string::npos) << missing.err;
  }
}

TEST_F(LibraryCli, ANewerVersionsLibraryIsRefusedAndLeftAsItIs) {
  Save({"张三", "1985", "2", "23", "15"});
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(Library().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  const std::string before = ReadFile(Library());
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--list"},
                                               {"--save", "李四", "1990", "1", "1", "0"},
                                               {"--show", "1"},
                                               {"--import", "-"}}) {
    const CliRun run = Run(args);
    EXPECT_EQ(run.exit_code, 1) << args.front();
    EXPECT_NE(run.err.find("更新版本"), std::string::npos) << run.err;
  }
  const CliRun json = Run({"--list", "--json"});
  EXPECT_EQ(json.exit_code, 1);
  EXPECT_NE(nlohmann::json::parse(json.out)["error"].get<std::string>().find("更新版本"), std::string::npos);
  EXPECT_EQ(ReadFile(Library()), before);
}

TEST_F(LibraryCli, RefusedInputSaysWhyAndSavesNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const std::vector<Case> cases = {
      {{"--save", "张三", "1985", "2", "30", "12"}, "2月"},  // the calendar's own words
      {{"--save", "张三", "1985", "13", "1", "12"}, "月应为 1 到 12 之间的整数"},
      {{"--save", "张三", "1985", "2", "23"}, "四项"},
      {{"--save", "", "1985", "2", "23", "15"}, "姓名"},
      {{"--note", "x", "1985", "2", "23", "15"}, "--note 只与 --save 同用"},
      {{"--list", "1985"}, "不另带年月日时"},
      {{"--list", "--solar-terms"}, "查询选项"},
      {{"--show", "1", "--lunar"}, "只另加 --chart"},
      {{"--show", "abc"}, "正整数"},
      {{"--list", "--pillar", "乙"}, "--pillar"},
      {{"--list", "--pillar", "年:甲丑"}, "--pillar"},
      {{"--list", "--born", "1985-13"}, "--born"},
      {{"--list", "--search", "a", "--save", "x"}, "不能同用"},
      {{"--library", "x.db", "1985", "2", "23", "15"}, "--library 只与"},
      {{"--batch", "--list"}, "--batch"},
  };
  for (const Case& each : cases) {
    const CliRun run = Run(each.args);
    EXPECT_EQ(run.exit_code, 2) << each.says;
    EXPECT_NE(run.err.find(each.says), std::string::npos) << run.err;
  }
  EXPECT_EQ(Run({"--list"}).out, "");
}

// The pillars a chart is listed and searched by are those --show gives, by
// the saved query's own choices: a daylight-saving birth saved with the
// chart is read at Beijing time with the hour taken off, as --show reads it.
// A library of version 1 (indexed at the clock as entered) is indexed anew.
TEST_F(LibraryCli, ChartsAreListedByThePillarsShowGives) {
  EXPECT_EQ(Save({"chart_g", "--chart", "--gender", "male", "1988", "7", "1", "13:30"}), "1");
  EXPECT_EQ(Run({"--list"}).out, "1\tchart_g\t1988-07-01 13:30\t戊辰 戊午 丁巳 丙午\n");
  EXPECT_EQ(Lines(Run({"--list", "--pillar", "时:丙午"}).out).size(), 1u);
  EXPECT_EQ(Run({"--list", "--pillar", "时:丁未"}).out, "");

  fs::remove(Library());
  fs::copy_file(fs::path(VELMORA_FIXTURES) / "library_v1.db", Library());
  fs::permissions(Library(), fs::perms::owner_read | fs::perms::owner_write);
  const std::vector<std::string> listed = Lines(Run({"--list", "--json"}).out);
  ASSERT_EQ(listed.size(), 10u);
  for (const std::string& line : listed) {
    const auto chart = nlohmann::json::parse(line);
    SCOPED_TRACE(chart["name"].get<std::string>());
    const auto shown = nlohmann::json::parse(Run({"--show", std::to_string(chart["id"].get<int>()), "--json"}).out);
    EXPECT_EQ(shown["saved"]["pillars"], chart["pillars"]);
    for (const char* position : {"year", "month", "day", "hour"}) {
      const auto& pillar = shown["pillars"][position];
      EXPECT_EQ(chart["pillars"][position].get<std::string>(),
                pillar["stem"].get<std::string>() + pillar["branch"].get<std::string>())
          << position;
    }
  }
  EXPECT_NE(Run({"--list", "--pillar", "时:丙午"}).out.find("chart_g"), std::string::npos);
}

// A name, note or tag is the word after its option, unless that word is an
// option (a forgotten value): refused, and given glued when meant. The
// readings asked with --save are kept with the chart and --show asks them.
TEST_F(LibraryCli, SaveTakesNoOptionForAValueAndKeepsEveryChoice) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const std::vector<Case> refused = {
      {{"--save", "--chart", "1985", "2", "23", "15"}, "--save=--chart"},
      {{"--save", "张三", "--note", "--tag", "x", "1985", "2", "23", "15"}, "--note=--tag"},
      {{"--save", "张三", "--tag", "--solar-terms", "1985", "2", "23", "15"}, "--tag=--solar-terms"},
  };
  for (const Case& each : refused) {
    const CliRun run = Run(each.args);
    EXPECT_EQ(run.exit_code, 2) << each.says;
    EXPECT_NE(run.err.find(each.says), std::string::npos) << run.err;
  }
  EXPECT_EQ(Run({"--list"}).out, "");

  const CliRun glued_run = Run({"--note=--n", "--tag=--t", "--save=--chart", "1985", "2", "23", "15"});
  EXPECT_EQ(glued_run.exit_code, 0) << glued_run.err;
  EXPECT_EQ(glued_run.out, "已保存命例 1：--chart\n");
  const auto glued = nlohmann::json::parse(Run({"--list", "--json"}).out);
  EXPECT_EQ(glued["name"], "--chart");
  EXPECT_EQ(glued["note"], "--n");
  EXPECT_EQ(glued["tags"], nlohmann::json::array({"--t"}));

  const std::vector<std::string> choices = {"--chart", "--gender", "male", "--relations", "--shensha", "--year",
                                            "2026",    "--month",  "3"};
  std::vector<std::string> save = {"读"};
  save.insert(save.end(), choices.begin(), choices.end());
  for (const char* field : {"1985", "2", "23", "15"}) save.push_back(field);
  EXPECT_EQ(Save(save), "2");
  std::vector<std::string> direct = choices;
  for (const char* field : {"1985", "2", "23", "15"}) direct.push_back(field);
  EXPECT_EQ(Run({"--show", "2"}).out, "命例 2：读（男）\n" + Run(direct).out);
  const auto kept = nlohmann::json::parse(Lines(Run({"--list", "--json"}).out).at(1));
  EXPECT_EQ(kept["birth"]["relations"], true);
  EXPECT_EQ(kept["birth"]["shensha"], "常用");
  EXPECT_EQ(kept["birth"]["flow_year"], 2026);
  EXPECT_EQ(kept["birth"]["flow_month"], 3);

  // The schools' choices too, each kept by its option row.
  const std::vector<std::string> schools = {
      "--chart",   "--gender", "female",       "--relations", "--year",           "2026",    "--month",          "3",
      "--day",     "5",        "--wuwei",      "火",          "--luck-reckoning", "shichen", "--luck-month-end", "roll",
      "--decades", "8",        "--ruling-stem"};
  save = {"校"};
  save.insert(save.end(), schools.begin(), schools.end());
  for (const char* field : {"1985", "2", "23", "15"}) save.push_back(field);
  EXPECT_EQ(Save(save), "3");
  direct = schools;
  for (const char* field : {"1985", "2", "23", "15"}) direct.push_back(field);
  EXPECT_EQ(Run({"--show", "3"}).out, "命例 3：校（女）\n" + Run(direct).out);
  const auto schooled = nlohmann::json::parse(Lines(Run({"--list", "--json"}).out).at(2));
  EXPECT_EQ(schooled["birth"]["luck"], "shichen");
  EXPECT_EQ(schooled["birth"]["luck_month_end"], "roll");
  EXPECT_EQ(schooled["birth"]["decades"], 8);
  EXPECT_EQ(schooled["birth"]["ruling_stem"], true);
  EXPECT_EQ(schooled["birth"]["wuwei"], "火");
  EXPECT_EQ(schooled["birth"]["flow_day"], 5);
}

// The charts the program of commit 6ca4253 saved (schema version 2, the
// query as one JSON value: tests/fixtures/make_v2_library.sh) read back
// unchanged: the library exports as that program exported it, shows each
// chart as it showed it, and its export imports into a new library that
// exports the same bytes.
TEST_F(LibraryCli, ChartsSavedByTheLastProgramReadBackUnchanged) {
  const fs::path fixtures(VELMORA_FIXTURES);
  const std::string exported = ReadFile((fixtures / "library_v2.jsonl").string());
  fs::copy_file(fixtures / "library_v2.db", Library());
  fs::permissions(Library(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Run({"--export", "-"}).out, exported);
  std::string shown;
  for (int id = 1; id <= 11; ++id) shown += Run({"--show", std::to_string(id)}).out;
  EXPECT_EQ(shown, ReadFile((fixtures / "library_v2_shown.txt").string()));

  fs::remove(Library());
  const CliRun imported = Run({"--import", (fixtures / "library_v2.jsonl").string()});
  EXPECT_EQ(imported.exit_code, 0) << imported.err;
  EXPECT_EQ(Run({"--export", "-"}).out, exported);
}

// --save says what it saved; when only printing that fails (a full disk
// behind standard output), the chart is saved, it says so on standard
// error, and exits 0, so that a retry does not save it twice.
TEST_F(LibraryCli, SaveSaysWhatItSavedEvenWhenItsOutputFails) {
  const CliRun saved = Run({"--save", "张三", "1985", "2", "23", "15"});
  EXPECT_EQ(saved.out, "已保存命例 1：张三\n");
  const auto json = nlohmann::json::parse(Run({"--save", "李四", "--json", "1985", "2", "23", "15"}).out);
  EXPECT_EQ(json["id"], 2);
  EXPECT_EQ(json["name"], "李四");

  const std::string err = Path("err").string();
  const std::string command =
      "env HOME=" + ShellQuote(folder_.string()) + " VELMORA_LIBRARY=" + ShellQuote(Library().string()) + " " +
      ShellQuote(VELMORA_QUERY_PATH) + " --save 王五 1985 2 23 15 >/dev/full 2>" + ShellQuote(err);
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(ReadFile(err).find("已保存命例 3：王五"), std::string::npos) << ReadFile(err);
  EXPECT_EQ(Lines(Run({"--list"}).out).size(), 3u);
}

// Bidi controls in a name cannot reorder a terminal's line: escaped in the
// text output, kept in the JSON.
TEST_F(LibraryCli, BidiControlsAreEscapedInTextAndKeptInJson) {
  const std::string name = "abc\u202Edef\u2066x\u2069";
  Save({name, "--note", "n\u202Bm", "--tag", "t\u200Fu", "1985", "2", "23", "15"});
  const std::string list = Run({"--list"}).out;
  EXPECT_EQ(list, "1\tabc\\u202edef\\u2066x\\u2069\t1985-02-23 15时\t乙丑 戊寅 癸巳 庚申\n");
  const std::string show = Run({"--show", "1"}).out;
  for (const char* raw : {"\u202E", "\u202B", "\u200F", "\u2066", "\u2069"})
    EXPECT_EQ(show.find(raw), std::string::npos) << show;
  EXPECT_NE(show.find("备注：n\\u202bm"), std::string::npos) << show;
  const auto json = nlohmann::json::parse(Run({"--list", "--json"}).out);
  EXPECT_EQ(json["name"], name);
  EXPECT_EQ(json["note"], "n\u202Bm");
}

// One damaged row (its tags edited by another program) is named by id with
// a short excerpt; the others are listed and exported, and --delete removes it.
TEST_F(LibraryCli, ADamagedRowIsNamedAndTheRestRead) {
  for (const char* name : {"甲", "乙", "丙"}) Save({name, "1985", "2", "23", "15"});
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(Library().c_str(), &db), SQLITE_OK);
  const std::string edit = "UPDATE charts SET tags = '" + std::string(600000, 'x') + "' WHERE id = 2";
  ASSERT_EQ(sqlite3_exec(db, edit.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);

  const CliRun list = Run({"--list"});
  EXPECT_EQ(list.exit_code, 1);
  EXPECT_EQ(Lines(list.out).size(), 2u);
  EXPECT_NE(list.err.find("命例 2"), std::string::npos) << list.err;
  EXPECT_NE(list.err.find("--delete 2"), std::string::npos) << list.err;
  EXPECT_LT(list.err.size(), 400u);
  const CliRun exported = Run({"--export", "-"});
  EXPECT_EQ(exported.exit_code, 1);
  EXPECT_EQ(Lines(exported.out).size(), 2u);
  EXPECT_LT(exported.err.size(), 400u);
  const CliRun show = Run({"--show", "2"});
  EXPECT_EQ(show.exit_code, 1);
  EXPECT_LT(show.err.size(), 400u);

  const CliRun deleted = Run({"--delete", "2"});
  EXPECT_EQ(deleted.exit_code, 0) << deleted.err;
  EXPECT_EQ(deleted.out, "已删除命例 2：乙\n");
  const CliRun whole = Run({"--list"});
  EXPECT_EQ(whole.exit_code, 0);
  EXPECT_EQ(whole.err, "");
  EXPECT_EQ(Lines(whole.out).size(), 2u);
}

// An import's refusals name the field and the value the query cannot read.
TEST_F(LibraryCli, ImportRefusalsNameTheFieldAndTheValue) {
  const std::string birth = R"("calendar":"gregorian","year":1985,"month":2,"day":23,"hour":15)";
  const std::string input = R"({"name":"a","birth":{)" + birth +
                            R"(,"clock":"mars"}})"
                            "\n" +
                            R"({"name":"b","birth":{)" + birth +
                            R"(,"place":"Atlantis"}})"
                            "\n" +
                            R"({"name":"c","birth":{)" + birth +
                            R"(,"clock":"local"}})"
                            "\n";
  const CliRun run = Run({"--import", "-"}, input);
  EXPECT_EQ(run.exit_code, 2);
  const std::vector<std::string> said = Lines(run.err);
  ASSERT_EQ(said.size(), 3u) << run.err;
  const std::vector<std::vector<std::string>> named = {
      {"第 1 行", "clock", "mars"}, {"第 2 行", "place", "Atlantis"}, {"第 3 行", "clock", "local", "longitude"}};
  for (std::size_t i = 0; i < said.size(); ++i)
    for (const std::string& word : named[i]) EXPECT_NE(said[i].find(word), std::string::npos) << said[i];
}

// An import that fails part-way (a full disk; here a trigger that fails as
// one would) says how many charts it committed and where to resume.
TEST_F(LibraryCli, AFailedImportSaysWhatItCommittedAndWhereToResume) {
  Save({"先", "1985", "2", "23", "15"});
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(Library().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TRIGGER full BEFORE INSERT ON charts WHEN NEW.name = '满' "
                         "BEGIN SELECT RAISE(FAIL, 'database or disk is full'); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  std::string input;
  for (int i = 1; i <= 1500; ++i) {
    input += R"({"name":")" + std::string(i == 1200 ? "满" : "人" + std::to_string(i)) +
             R"(","birth":{"calendar":"gregorian","year":1985,"month":2,"day":23,"hour":15}})"
             "\n";
  }
  const CliRun text = Run({"--import", "-"}, input);
  EXPECT_EQ(text.exit_code, 1);
  EXPECT_NE(text.err.find("disk is full"), std::string::npos) << text.err;
  EXPECT_NE(text.err.find("可从第"), std::string::npos) << text.err;
  // Each line before the failing batch is one chart committed.
  const std::size_t committed = Lines(Run({"--list"}).out).size() - 1;
  EXPECT_GE(committed, 1u);
  EXPECT_LT(committed, 1200u);
  EXPECT_NE(text.err.find("已提交 " + std::to_string(committed) + " 个命例"), std::string::npos) << text.err;
  EXPECT_NE(text.err.find("可从第 " + std::to_string(committed + 1) + " 行"), std::string::npos) << text.err;

  const CliRun json = Run({"--import", "-", "--json"}, input);
  EXPECT_EQ(json.exit_code, 1);
  const auto report = nlohmann::json::parse(json.out);
  EXPECT_NE(report["error"].get<std::string>().find("disk is full"), std::string::npos);
  // Again: the lines committed before are duplicates now; "added" counts
  // what this run committed.
  EXPECT_EQ(report["added"].get<std::size_t>(), Lines(Run({"--list"}).out).size() - 1 - committed);
  EXPECT_GE(report["resume_from_line"].get<int>(), 1);
  EXPECT_LE(report["resume_from_line"].get<int>(), 1200);
}

TEST_F(LibraryCli, HelpNamesEveryLibraryOption) {
  const std::string help = Run({"--help"}).out;
  for (const char* option : {"--save", "--note", "--tag", "--list", "--search", "--pillar", "--born", "--show",
                             "--delete", "--export", "--import", "--library", "VELMORA_LIBRARY"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
}

}  // namespace
