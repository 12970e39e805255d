// velmora-query's library commands under hostile use, end to end: library
// paths that are not files, exports onto the library, import input that is
// endless, unreadable or hostile, read-only commands that must change
// nothing, and a library on read-only media.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "tests/cli_run.h"

namespace {

namespace fs = std::filesystem;

using velmora::test::CliRun;
using velmora::test::Lines;
using velmora::test::ReadFile;
using velmora::test::ShellQuote;

// Messages are checked by a key phrase in them rather than in full.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// What is at `path`, its link not followed: 'f' file, 'd' folder, 'p' FIFO,
// 'c' device, 'l' link, '-' nothing.
char KindOf(const fs::path& path) {
  // lstat, not stat, so a symlink is reported as 'l' and not as its target; anything not regular,
  // folder, FIFO or link falls through to 'c'.
  struct stat status {};
  // A failed lstat, as for a missing path, reads as '-'.
  if (lstat(path.c_str(), &status) != 0) return '-';
  if (S_ISREG(status.st_mode)) return 'f';
  if (S_ISDIR(status.st_mode)) return 'd';
  if (S_ISFIFO(status.st_mode)) return 'p';
  if (S_ISLNK(status.st_mode)) return 'l';
  return 'c';
}

// Names only, as a set, so two snapshots compare equal unless a command left a new file, such as a
// journal, beside the library.
std::set<std::string> FolderEntries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// A private folder (readable by all, for the runs without privileges) with
// the library "charts.db" in it, named by VELMORA_LIBRARY, and HOME there.
class LibraryFiles : public ::testing::Test {
 protected:
  // mkdtemp fills in the XXXXXX in place, hence name.data() on a writable string; the ASSERT stops
  // SetUp when it fails.
  void SetUp() override {
    std::string name = (fs::temp_directory_path() / "velmora-library-files-XXXXXX").string();
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    folder_ = name;
    // Others get read and search so that a run as another user, in the read-only test, can still
    // reach the library.
    fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
  }
  void TearDown() override {
    // Owner write is given back first, since a test may leave the folder read-only and remove_all
    // could then not delete its entries.
    fs::permissions(folder_, fs::perms::owner_all);
    fs::remove_all(folder_);
  }

  fs::path Path(const std::string& name) const { return folder_ / name; }
  fs::path Library() const { return Path("charts.db"); }

  // `environment` replaces the library's; `prefix` runs the program
  // through another (a shorter timeout, another user).
  CliRun Run(const std::vector<std::string>& args, const std::string& input = "", const std::string& redirect = "",
             const std::string& environment = "", const std::string& prefix = "") const {
    // An empty `environment` means the default VELMORA_LIBRARY naming charts.db; a non-empty one
    // replaces it whole, which lets a test empty it.
    const std::string library = environment.empty() ? "VELMORA_LIBRARY=" + ShellQuote(Library().string()) : environment;
    // At most a minute: a program waiting on a FIFO fails rather than hangs.
    return velmora::test::RunCliOn(
        args, input, redirect, "HOME=" + ShellQuote(folder_.string()) + " " + library + " " + prefix + " timeout 60");
  }

  // A prefix that runs the program in the test's folder.
  std::string InFolder() const {
    // "$0" and "$@" pass the program and its arguments through unchanged after the cd, so relative
    // paths resolve against the test's folder.
    return "sh -c " + ShellQuote("cd " + ShellQuote(folder_.string()) + " && exec \"$0\" \"$@\"");
  }

  // Only the year varies; a nonzero exit stops the test, since the later checks need the chart to
  // be there.
  void Save(const std::string& name, const std::string& year) const {
    const CliRun run = Run({"--save", name, year, "2", "23", "15"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
  }

  fs::path folder_;
};

// Every kind of non-file is tried by every way of naming the library, for a reading and a writing
// command: 3 × 3 × 2 = 18 runs, each of which must exit 2 with one message line.
TEST_F(LibraryFiles, ALibraryPathThatIsNotARegularFileIsRefusedWithoutWaiting) {
  struct Kind {
    const char* what;
    void (*make)(const fs::path&);
    const char* says;
  };
  // The device case is a symlink to /dev/null; KindOf does not follow links and so sees 'l', which
  // still passes the check that no regular file appeared.
  const Kind kinds[] = {
      {"a FIFO", [](const fs::path& path) { mkfifo(path.c_str(), 0600); }, "FIFO"},
      {"a folder", [](const fs::path& path) { fs::create_directory(path); }, "文件夹"},
      {"a device", [](const fs::path& path) { fs::create_symlink("/dev/null", path); }, "设备"},
  };
  struct Way {
    const char* what;
    std::string path;               // where the odd file is made
    std::vector<std::string> args;  // besides --list
    std::string environment;        // in place of VELMORA_LIBRARY naming charts.db
  };
  // The third way empties VELMORA_LIBRARY and XDG_DATA_HOME, so the program falls back to a path
  // under HOME, which Run sets to the test's folder.
  const Way ways[] = {
      {"--library", Path("odd.db").string(), {"--library", Path("odd.db").string()}, ""},
      {"VELMORA_LIBRARY", Path("odd.db").string(), {}, "VELMORA_LIBRARY=" + ShellQuote(Path("odd.db").string())},
      {"the default path", Path(".local/share/velmora/charts.db").string(), {}, "VELMORA_LIBRARY= XDG_DATA_HOME="},
  };
  for (const Kind& kind : kinds) {
    for (const Way& way : ways) {
      for (const char* command : {"--list", "--save"}) {
        SCOPED_TRACE(std::string(kind.what) + " by " + way.what + " for " + command);
        // Needed for the default path, whose .local/share/velmora does not exist yet.
        fs::create_directories(fs::path(way.path).parent_path());
        kind.make(way.path);
        std::vector<std::string> args = way.args;
        args.push_back(command);
        if (std::string(command) == "--save") args.insert(args.end(), {"张三", "1985", "2", "23", "15"});
        const CliRun run = Run(args, "", "", way.environment);
        EXPECT_EQ(run.exit_code, 2) << run.err;
        EXPECT_TRUE(Contains(run.err, kind.says)) << run.err;
        EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
        // The odd file must not have been replaced by a new library.
        EXPECT_NE(KindOf(way.path), 'f');
        // Removed after each run, so the next command or kind starts from an empty place.
        fs::remove(way.path);
      }
    }
  }
}

// Every target here names the library itself or its -wal or -shm file by some path, or is not a
// regular file; each export must exit 2, write nothing and leave the library as it was.
TEST_F(LibraryFiles, AnExportOntoTheLibraryOrAnythingButAFileIsRefused) {
  Save("张三", "1985");
  Save("李四", "1990");
  const std::string listed = Run({"--list"}).out;
  mkfifo(Path("fifo").c_str(), 0600);
  fs::create_directory(Path("folder"));
  // Both links reach the library's own file, so comparing path text alone would not catch them.
  fs::create_symlink(Library(), Path("link.jsonl"));
  fs::create_hard_link(Library(), Path("hard.jsonl"));
  // Making a character device needs privilege; without it that case is left out.
  const bool device = mknod(Path("full").c_str(), S_IFCHR | 0600, makedev(1, 7)) == 0;  // as root only
  struct Case {
    std::string target;
    const char* says;
  };
  std::vector<Case> cases = {
      {Library().string(), "命例库本身"},
      {Library().string() + "-wal", "附属文件"},
      {Library().string() + "-shm", "附属文件"},
      {"charts.db", "命例库本身"},  // the same, relative to the folder the program runs in
      {Path("link.jsonl").string(), "命例库本身"},
      {Path("hard.jsonl").string(), "命例库本身"},
      {Path("fifo").string(), "FIFO"},
      {Path("folder").string(), "文件夹"},
  };
  if (device) cases.push_back({Path("full").string(), "设备"});
  // Each refused export must leave these bytes and the listing exactly as they were.
  const std::string before = ReadFile(Library());
  for (const Case& test : cases) {
    SCOPED_TRACE(test.target);
    // Relative targets are run through InFolder, so they are resolved against the test's folder
    // here too.
    const fs::path shown = fs::path(test.target).is_absolute() ? fs::path(test.target) : Path(test.target);
    // Taken before the run and compared after it, to show the target was not replaced.
    const char kind = KindOf(shown);
    const CliRun run = Run({"--export", test.target}, "", "", "", InFolder());
    EXPECT_EQ(run.exit_code, 2) << run.out << run.err;
    EXPECT_TRUE(Contains(run.err, test.says)) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(KindOf(shown), kind);
    EXPECT_EQ(ReadFile(Library()), before);
    EXPECT_EQ(Run({"--list"}).out, listed);
  }
  // Through a link to a file: the file is written, the link stays.
  fs::create_symlink("real.jsonl", Path("out.jsonl"));
  // The link names "real.jsonl", which does not exist yet, so the export must create that file
  // through the link instead of replacing the link.
  const CliRun through = Run({"--export", Path("out.jsonl").string()});
  EXPECT_EQ(through.exit_code, 0) << through.err;
  EXPECT_EQ(KindOf(Path("out.jsonl")), 'l');
  // The file written must hold exactly what an export to standard output gives.
  EXPECT_EQ(ReadFile(Path("real.jsonl")), Run({"--export", "-"}).out);
}

// One valid import line with a fixed birth; the name alone makes each line a different chart.
std::string GoodLine(const std::string& name) {
  return R"({"name":")" + name + R"(","birth":{"calendar":"gregorian","year":1985,"month":2,"day":23,"hour":15}})";
}

TEST_F(LibraryFiles, AnImportRefusesDeepLongAndBinaryLinesAsTheyCome) {
  // Nesting 100000 deep, a note of 3 << 20 = 3145728 bytes, and bytes that are not UTF-8, with the
  // length 17 given so that the NUL inside is kept.
  const std::vector<std::string> refused = {
      R"({"a":)" + std::string(100000, '[') + std::string(100000, ']') + R"(,"b":1})",  // once a stack overflow
      R"({"name":"x","note":")" + std::string(3 << 20, 'x') + R"(","birth":{}})",
      std::string("{\"name\":\"\xFF\0\x01\",\"birth\":{}}", 17),
  };
  std::string input;
  for (std::size_t i = 0; i < refused.size(); ++i)
    input += refused[i] + "\n" + GoodLine("人" + std::to_string(i)) + "\n";

  const CliRun text = Run({"--import", "-"}, input);
  EXPECT_EQ(text.exit_code, 2) << text.err;
  // The exit code is 2 although three charts are added: refusals set it even when the other lines
  // succeed.
  EXPECT_EQ(text.out, "已添加 3 个命例，跳过重复 0 个，拒绝 3 行。\n");
  const auto messages = Lines(text.err);
  ASSERT_EQ(messages.size(), 3u) << text.err;
  const char* says[] = {"嵌套", "超过 1 MB", "JSON"};
  for (std::size_t i = 0; i < messages.size(); ++i) {
    EXPECT_EQ(messages[i].rfind("velmora-query: 第 " + std::to_string(2 * i + 1) + " 行：", 0), 0u) << messages[i];
    EXPECT_TRUE(Contains(messages[i], says[i])) << messages[i];
  }

  // This second run meets the three good lines already saved, so added is 0 and skipped_duplicates
  // 3.
  const CliRun json = Run({"--import", "-", "--json"}, input);
  EXPECT_EQ(json.exit_code, 2) << json.err;
  const auto report = nlohmann::json::parse(json.out);
  EXPECT_EQ(report["added"], 0);
  EXPECT_EQ(report["skipped_duplicates"], 3);
  ASSERT_EQ(report["refused"].size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(report["refused"][i]["line"], 2 * i + 1);
  // One refused line a line of the output, not all of them on one.
  EXPECT_EQ(Lines(json.out).size(), 4u) << json.out;
}

TEST_F(LibraryFiles, AnImportThatFailsPartWayClosesItsJsonObjectWithTheError) {
  Save("张三", "1985");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(Library().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TRIGGER refuse BEFORE INSERT ON charts BEGIN SELECT RAISE(ABORT, 'no'); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  const CliRun run = Run({"--import", "-", "--json"}, "not json\n" + GoodLine("李四") + "\n");
  EXPECT_EQ(run.exit_code, 1);
  const auto report = nlohmann::json::parse(run.out);
  ASSERT_EQ(report["refused"].size(), 1u);
  EXPECT_EQ(report["refused"][0]["line"], 1);
  EXPECT_TRUE(report["error"].is_string());
}

// /dev/zero never gives a newline; the reader must stop at its bound, count one refused line and
// leave the library's export unchanged.
TEST_F(LibraryFiles, AnImportOfAnEndlessLineIsRefusedByTheBound) {
  Save("张三", "1985");
  const std::string before = Run({"--export", "-"}).out;
  const CliRun run = Run({"--import", "/dev/zero"});
  EXPECT_EQ(run.exit_code, 2) << run.err;
  EXPECT_EQ(run.out, "已添加 0 个命例，跳过重复 0 个，拒绝 1 行。\n");
  EXPECT_TRUE(Contains(run.err, "第 1 行：")) << run.err;
  EXPECT_TRUE(Contains(run.err, "超过 1 GB 仍没有换行")) << run.err;
  EXPECT_EQ(Run({"--export", "-"}).out, before);
}

// Input that cannot be read must exit 1, print nothing on standard output and make no library.
TEST_F(LibraryFiles, AnImportFromInputThatCannotBeReadSaysSo) {
  fs::create_directory(Path("folder"));
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string redirect;
    const char* says;
  };
  // The shell opens the folder for reading, so the failure comes only when the program reads
  // standard input.
  std::string from_folder = "<";
  from_folder += ShellQuote(Path("folder").string());
  const Case cases[] = {
      {"standard input a folder", {"--import", "-"}, from_folder, "无法读取标准输入"},
      {"standard input closed", {"--import", "-"}, "<&-", "无法读取标准输入"},
      {"a folder", {"--import", Path("folder").string()}, "", "这是一个文件夹"},
      {"a missing file", {"--import", Path("none.jsonl").string()}, "", "没有这个文件或文件夹"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const CliRun run = Run(test.args, "", test.redirect);
    EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(Contains(run.err, test.says)) << run.err;
    // No chart was saved in this test, so any file at charts.db would have been made by this run.
    EXPECT_EQ(KindOf(Library()), '-');  // no library made for input that cannot be read
  }
}

TEST_F(LibraryFiles, ReadOnlyCommandsCreateAndChangeNothing) {
  const std::vector<std::vector<std::string>> commands = {{"--list"}, {"--show", "1"}, {"--export", "-"}};
  // A mistyped path: no folder, no library.
  for (const auto& command : commands) {
    SCOPED_TRACE(command.front());
    std::vector<std::string> args = command;
    // "typo" does not exist; each command must exit 1 instead of creating the folder or the
    // library.
    args.insert(args.end(), {"--library", Path("typo/charts.db").string()});
    const CliRun run = Run(args);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(Contains(run.err, "命例库不存在")) << run.err;
    EXPECT_EQ(KindOf(Path("typo")), '-');
  }
  // A library in either journal mode: the same bytes, nothing beside it.
  Save("张三", "1985");
  // The library is switched to each mode before the commands run; its bytes and the set of names
  // in the folder are then compared, so a journal file left beside it would fail the test.
  for (const char* mode : {"WAL", "DELETE"}) {
    SCOPED_TRACE(mode);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Library().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, (std::string("PRAGMA journal_mode = ") + mode).c_str(), nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const std::string before = ReadFile(Library());
    const auto entries = FolderEntries(folder_);
    for (const auto& command : commands) {
      const CliRun run = Run(command);
      EXPECT_EQ(run.exit_code, 0) << command.front() << run.err;
      EXPECT_EQ(ReadFile(Library()), before) << command.front();
      EXPECT_EQ(FolderEntries(folder_), entries) << command.front();
    }
  }
}

// The library and the folder lose write permission; reading commands must give the same output as
// before, and writing ones must fail with the program's own wording.
TEST_F(LibraryFiles, ALibraryOnReadOnlyMediaIsReadAndSaysWhyItCannotBeWritten) {
  Save("张三", "1985");
  const std::string listed = Run({"--list"}).out, exported = Run({"--export", "-"}).out;
  // As root, permissions hold only for another user.
  const std::string prefix = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";
  fs::permissions(Library(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // The folder loses write too, so nothing, not even a journal, can be created beside the library.
  fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const std::string before = ReadFile(Library());
  const auto entries = FolderEntries(folder_);

  const CliRun list = Run({"--list"}, "", "", "", prefix);
  EXPECT_EQ(list.exit_code, 0) << list.err;
  EXPECT_EQ(list.out, listed);
  const CliRun show = Run({"--show", "1"}, "", "", "", prefix);
  EXPECT_EQ(show.exit_code, 0) << show.err;
  EXPECT_TRUE(Contains(show.out, "命例 1：张三")) << show.out;
  const CliRun exported_now = Run({"--export", "-"}, "", "", "", prefix);
  EXPECT_EQ(exported_now.exit_code, 0) << exported_now.err;
  EXPECT_EQ(exported_now.out, exported);

  // Each writing command is given GoodLine as input, which only --import reads.
  for (const std::vector<std::string>& writing :
       {std::vector<std::string>{"--save", "李四", "1990", "1", "1", "0"}, {"--delete", "1"}, {"--import", "-"}}) {
    SCOPED_TRACE(writing.front());
    const CliRun run = Run(writing, GoodLine("王五") + "\n", "", "", prefix);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(Contains(run.err, "无法写入")) << run.err;
    EXPECT_TRUE(Contains(run.err, "只能读取")) << run.err;
    // The message must not carry the database's English wording.
    EXPECT_FALSE(Contains(run.err, "readonly") || Contains(run.err, "unable")) << run.err;
  }
  // After every refused write, the library's bytes and the folder's names are as they were.
  EXPECT_EQ(ReadFile(Library()), before);
  EXPECT_EQ(FolderEntries(folder_), entries);
}

}  // namespace
