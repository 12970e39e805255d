// The chart library's file under hostile use: paths that are not regular
// files, exports onto the library itself, import lines no reader should
// keep, read-only media, and what killed or failed creations leave behind.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "store_test_support.h"
#include "velmora/chart_store.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

using testing::Person;
using testing::ReadBytes;
using testing::TemporaryFolder;
using testing::TestOptions;

// Options for opening to read: the test defaults with read_only set and verify_on_open cleared, so
// tests of read-only opens compare against the same options every time.
StoreOptions ToRead() {
  StoreOptions options = TestOptions();
  options.read_only = true;
  options.verify_on_open = false;
  return options;
}

// Collects only the bare names directly inside folder, without recursing, so a test can compare a
// folder's contents before and after an operation as a set, ignoring order and file contents.
std::set<std::string> FolderEntries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// A library holding 甲 and 乙, closed.
void MakeLibrary(const fs::path& path) {
  // The store closes when it goes out of scope at the end; a failed ASSERT here returns only from
  // this helper, so the calling test records the failure and keeps running.
  auto store = ChartStore::Open(path, TestOptions());
  ASSERT_TRUE(store) << store.error().message;
  ASSERT_TRUE(store->Save(Person("甲", 1985, 2, 23, 15)));
  ASSERT_TRUE(store->Save(Person("乙", 1990, 7, 1, 23)));
}

// Joins the names in the order List returns them, with no separator, so two saved charts compare
// against one string such as "甲乙"; a failed listing yields "error: " plus the message, which makes
// any comparison fail and show why.
std::string Names(const ChartStore& store) {
  auto charts = store.List();
  if (!charts) return "error: " + charts.error().message;
  std::string names;
  for (const auto& chart : *charts) names += chart.name;
  return names;
}

// What is at `path`, its link not followed: 'f' file, 'd' folder, 'p' FIFO,
// 'c' device, 'l' link, '-' nothing.
char KindOf(const fs::path& path) {
  // lstat judges a link itself rather than its target, so a link to a FIFO reads 'l'; anything
  // that is not a regular file, folder, FIFO or link, sockets included, falls through to 'c'.
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) return '-';
  if (S_ISREG(status.st_mode)) return 'f';
  if (S_ISDIR(status.st_mode)) return 'd';
  if (S_ISFIFO(status.st_mode)) return 'p';
  if (S_ISLNK(status.st_mode)) return 'l';
  return 'c';
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// ---- Library paths ----

TEST(LibraryPaths, WhatIsNotARegularFileIsRefusedWithoutWaiting) {
  // Each case names what is put at the library path, a function that makes it there, and a phrase
  // the refusal message must contain.
  struct Case {
    const char* what;
    void (*make)(const fs::path&);
    const char* says;
  };
  // The last two cases reach a device and a FIFO through symbolic links, so the check has to look
  // at what a link leads to, not at the link.
  const Case cases[] = {
      {"a FIFO", [](const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, "FIFO"},
      {"a folder", [](const fs::path& path) { fs::create_directory(path); }, "文件夹"},
      {"a device, through a link", [](const fs::path& path) { fs::create_symlink("/dev/null", path); }, "设备"},
      {"a link to a FIFO",
       [](const fs::path& path) {
         // The FIFO gets a sibling name, and the library path becomes a link to it.
         ASSERT_EQ(mkfifo((path.string() + ".fifo").c_str(), 0600), 0);
         fs::create_symlink(path.string() + ".fifo", path);
       },
       "FIFO"},
  };
  // Every kind is tried both to write and to read, eight opens in all, each in a fresh folder.
  for (const Case& test : cases) {
    for (const bool read_only : {false, true}) {
      SCOPED_TRACE(std::string(test.what) + (read_only ? ", to read" : ", to write"));
      TemporaryFolder folder;
      const fs::path path = folder / "charts.db";
      test.make(path);
      // The listing is taken after the thing is made, so the last check shows that a refused open
      // left no new file such as a journal or temporary beside it.
      const auto entries = FolderEntries(folder.path());
      StoreOptions options = read_only ? ToRead() : TestOptions();
      // If Open blocks, SIGALRM arrives after 60 seconds and its default action ends the test
      // process, turning a hang into a failure; alarm(0) cancels it once Open returns.
      alarm(60);  // a FIFO opened to read waits for a writer that never comes
      auto opened = ChartStore::Open(path, options);
      alarm(0);
      ASSERT_FALSE(opened);
      // Besides the kind, the message must name both what was found and the full path.
      EXPECT_EQ(opened.error().kind, StoreError::Kind::kBadPath) << opened.error().message;
      EXPECT_TRUE(Contains(opened.error().message, test.says)) << opened.error().message;
      EXPECT_TRUE(Contains(opened.error().message, path.string())) << opened.error().message;
      EXPECT_EQ(FolderEntries(folder.path()), entries);
    }
  }
}

// ---- Export targets ----

TEST(LibraryExport, RefusesTheLibraryItselfAndWhatIsNotARegularFile) {
  // An empty path from make means the case could not be set up and is skipped, as the device case
  // is when mknod fails.
  struct Case {
    const char* what;
    std::function<fs::path(const TemporaryFolder&, const fs::path&)> make;  // the target; empty: skipped
    const char* says;
  };
  // The first four targets are the library and its SQLite side files; the journal does not exist
  // when the export runs, so the refusal has to rest on the name, not on what is there.
  const std::vector<Case> cases = {
      {"the library", [](const TemporaryFolder&, const fs::path& library) { return library; }, "命例库本身"},
      {"its log", [](const TemporaryFolder&, const fs::path& library) { return fs::path(library.string() + "-wal"); },
       "附属文件"},
      {"its shared memory",
       [](const TemporaryFolder&, const fs::path& library) { return fs::path(library.string() + "-shm"); }, "附属文件"},
      {"its rollback journal, not there now",
       [](const TemporaryFolder&, const fs::path& library) { return fs::path(library.string() + "-journal"); },
       "附属文件"},
      {"a hard link to it",
       [](const TemporaryFolder& folder, const fs::path& library) {
         // The hard link has another name but is the same file, so comparing paths alone would not
         // catch it.
         fs::create_hard_link(library, folder / "hard.jsonl");
         return folder / "hard.jsonl";
       },
       "命例库本身"},
      {"a symbolic link to it",
       [](const TemporaryFolder& folder, const fs::path& library) {
         fs::create_symlink(library, folder / "link.jsonl");
         return folder / "link.jsonl";
       },
       "命例库本身"},
      {"a folder",
       [](const TemporaryFolder& folder, const fs::path&) {
         fs::create_directory(folder / "out");
         return folder / "out";
       },
       "文件夹"},
      {"a FIFO",
       [](const TemporaryFolder& folder, const fs::path&) {
         // Opening a FIFO to write blocks until a reader opens it, and nothing here ever reads, so
         // the export has to refuse before it opens.
         mkfifo((folder / "out.jsonl").c_str(), 0600);
         return folder / "out.jsonl";
       },
       "FIFO"},
      {"a device (made as root only)",
       [](const TemporaryFolder& folder, const fs::path&) {
         // The same device as /dev/full, which an export once replaced.
         if (mknod((folder / "full").c_str(), S_IFCHR | 0600, makedev(1, 7)) != 0) return fs::path();
         // The device path is returned only when mknod succeeded; otherwise the empty path skips
         // the case.
         return folder / "full";
       },
       "设备"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    TemporaryFolder folder;
    const fs::path library = folder / "charts.db";
    auto store = ChartStore::Open(library, TestOptions());
    ASSERT_TRUE(store) << store.error().message;
    ASSERT_TRUE(store->Save(Person("甲", 1985, 2, 23, 15)));
    // The library already holds 甲 when the target is made, so the links point at a file with
    // content.
    const fs::path target = test.make(folder, library);
    if (target.empty()) continue;
    // The kind is noted before the export so a refused export that replaced the target shows up,
    // e.g. a device still reads 'c' afterwards.
    const char kind = KindOf(target);
    const auto entries = FolderEntries(folder.path());
    const auto exported = store->ExportJsonLines(target);
    ASSERT_FALSE(exported);
    EXPECT_EQ(exported.error().kind, StoreError::Kind::kBadPath) << exported.error().message;
    EXPECT_TRUE(Contains(exported.error().message, test.says)) << exported.error().message;
    EXPECT_EQ(KindOf(target), kind);
    EXPECT_EQ(FolderEntries(folder.path()), entries);
    // The library is whole and still takes charts.
    EXPECT_TRUE(store->Save(Person("乙", 1990, 7, 1, 23)));
    EXPECT_EQ(Names(*store), "甲乙");
  }
}

TEST(LibraryExport, WritesThroughASymbolicLinkAndKeepsTheLink) {
  struct Case {
    const char* what;
    void (*make)(const TemporaryFolder&);  // makes "out.jsonl" name the file "real.jsonl"
  };
  const Case cases[] = {
      {"to a file",
       [](const TemporaryFolder& folder) {
         // The stale "old" line must be replaced entirely, since the check below compares exact
         // bytes.
         std::ofstream(folder / "real.jsonl") << "old\n";
         // A relative link target is resolved against the link's own folder, here the test folder.
         fs::create_symlink("real.jsonl", folder / "out.jsonl");
       }},
      {"to no file yet", [](const TemporaryFolder& folder) { fs::create_symlink("real.jsonl", folder / "out.jsonl"); }},
      {"to a link to a file",
       [](const TemporaryFolder& folder) {
         std::ofstream(folder / "real.jsonl") << "old\n";
         // The middle link is absolute while the outer one is relative, so the export has to
         // follow both forms across two hops.
         fs::create_symlink(folder / "real.jsonl", folder / "middle.jsonl");
         fs::create_symlink("middle.jsonl", folder / "out.jsonl");
       }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    TemporaryFolder folder;
    auto store = ChartStore::Open(folder / "charts.db", TestOptions());
    ASSERT_TRUE(store) << store.error().message;
    ASSERT_TRUE(store->Save(Person("甲", 1985, 2, 23, 15)));
    test.make(folder);
    const auto exported = store->ExportJsonLines(folder / "out.jsonl");
    ASSERT_TRUE(exported) << exported.error().message;
    // The same store's export to a stream gives the expected bytes, so the file is compared with
    // that rather than with fixed text.
    std::ostringstream lines;
    ASSERT_TRUE(store->ExportJsonLines(lines));
    // out.jsonl must still be a link: the export wrote through it instead of putting a new file in
    // its place.
    EXPECT_EQ(KindOf(folder / "out.jsonl"), 'l');
    EXPECT_EQ(KindOf(folder / "real.jsonl"), 'f');
    EXPECT_EQ(ReadBytes(folder / "real.jsonl"), lines.str());
  }
}

// ---- Import lines ----

std::string GoodLine(const std::string& name) {
  // A line the import accepts, with a name and a full Gregorian birth; given a malformed name, it
  // carries bad bytes inside otherwise valid JSON.
  return R"({"name":")" + name + R"(","birth":{"calendar":"gregorian","year":1985,"month":2,"day":23,"hour":15}})";
}

TEST(LibraryImport, RefusesLinesTooDeepTooLongOrNotTextAndGoesOn) {
  struct Case {
    const char* what;
    std::string line;
    const char* says;
  };
  const std::string deep(100000, '[');
  // The second case puts kMaxJsonDepth brackets under "birth", and the outer object adds one more
  // level; the third puts 200 brackets inside a string, which must not count, so that line parses
  // and is refused for its birth instead; 2 << 20 is 2,097,152 bytes.
  const std::vector<Case> cases = {
      // Once a stack overflow when the parsed value was copied.
      {"nested 100,000 deep", R"({"a":)" + deep + std::string(100000, ']') + R"(,"b":1})", "嵌套"},
      {"nested one level too deep",
       R"({"name":"x","birth":)" + std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']') + "}", "嵌套"},
      {"brackets in a string do not count",
       R"({"name":")" + std::string(200, '[') +
           R"(","birth":{"calendar":"gregorian","year":1800,"month":1,"day":1,"hour":0}})",
       "排不出八字"},
      {"2 MB long", R"({"name":"x","note":")" + std::string(2 << 20, 'x') + R"(","birth":{}})", "超过 1 MB"},
      {"not UTF-8", GoodLine("\xFF\xFE"), "JSON"},
      {"a NUL byte", GoodLine(std::string("a\0b", 3)), "JSON"},
  };
  std::string text;
  for (std::size_t i = 0; i < cases.size(); ++i)
    text += cases[i].line + "\n" + GoodLine("人" + std::to_string(i)) + "\n";

  // With on_refused set, refusals go to the callback and the report's list stays empty; without
  // it, they are gathered in the report, and both runs are checked alike.
  for (const bool streamed : {false, true}) {
    SCOPED_TRACE(streamed ? "refused lines to a callback" : "refused lines in the report");
    TemporaryFolder folder;
    auto store = ChartStore::Open(folder / "charts.db", TestOptions());
    ASSERT_TRUE(store) << store.error().message;
    std::vector<RefusedLine> met;
    ImportOptions options;
    if (streamed) options.on_refused = [&](const RefusedLine& line) { met.push_back(line); };
    std::istringstream in(text);
    const auto report = store->ImportJsonLines(in, options);
    ASSERT_TRUE(report) << report.error().message;
    // Six cases give six good lines added and six refused.
    EXPECT_EQ(report->added, cases.size());
    EXPECT_EQ(report->refused_count, cases.size());
    if (streamed) {
      EXPECT_TRUE(report->refused.empty());
    } else {
      met = report->refused;
    }
    ASSERT_EQ(met.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(cases[i].what);
      EXPECT_EQ(met[i].line, 2 * i + 1);
      EXPECT_TRUE(Contains(met[i].reason, cases[i].says)) << met[i].reason;
    }
  }
  // ChartFromJsonLine itself, as --json output reads it.
  const auto deep_line = ChartFromJsonLine(cases[0].line);
  ASSERT_FALSE(deep_line);
  EXPECT_TRUE(Contains(deep_line.error().message, "嵌套"));
}

// ---- Read-only opens ----

TEST(LibraryReadOnly, OpeningToReadCreatesAndChangesNothing) {
  struct Case {
    const char* what;
    void (*make)(const fs::path&);  // the library at folder/"data/charts.db"
    const char* refused;            // part of the refusal; null: opened
  };
  // The first two must be refused without creating the library or its folder; the last two open a
  // library in write-ahead-log mode and one switched to rollback-journal mode.
  const Case cases[] = {
      {"missing, in a missing folder", [](const fs::path&) {}, "不存在"},
      {"missing, in its folder", [](const fs::path& path) { fs::create_directory(path.parent_path()); }, "不存在"},
      {"write-ahead log",
       [](const fs::path& path) {
         fs::create_directory(path.parent_path());
         MakeLibrary(path);
       },
       nullptr},
      {"rollback journal",
       [](const fs::path& path) {
         fs::create_directory(path.parent_path());
         MakeLibrary(path);
         sqlite3* db = nullptr;
         ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
         // SQLite stores the journal mode in the file, so after this the read-only open meets a
         // library that uses a rollback journal.
         EXPECT_EQ(sqlite3_exec(db, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr), SQLITE_OK);
         sqlite3_close(db);
       },
       nullptr},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    TemporaryFolder folder;
    const fs::path path = folder / "data/charts.db";
    test.make(path);
    // The snapshots are taken after setup: the folder's listing, and when the library exists, its
    // exact bytes and its own folder's listing.
    const auto entries = FolderEntries(folder.path());
    const bool exists = fs::exists(path);
    const std::string bytes = exists ? ReadBytes(path) : "";
    const auto data_entries = exists ? FolderEntries(path.parent_path()) : std::set<std::string>{};
    {
      auto opened = ChartStore::Open(path, ToRead());
      if (test.refused != nullptr) {
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error().kind, StoreError::Kind::kUnreadable);
        EXPECT_TRUE(Contains(opened.error().message, test.refused)) << opened.error().message;
      } else {
        ASSERT_TRUE(opened) << opened.error().message;
        EXPECT_EQ(Names(*opened), "甲乙");
        std::ostringstream lines;
        EXPECT_TRUE(opened->ExportJsonLines(lines));
        // Save must fail with the read-only phrase and Delete of id 1 must fail as well; the byte
        // comparison below shows that neither touched the file.
        const auto saved = opened->Save(Person("丙", 2000, 1, 1, 0));
        ASSERT_FALSE(saved);
        EXPECT_TRUE(Contains(saved.error().message, "只读")) << saved.error().message;
        EXPECT_FALSE(opened->Delete(1));
      }
    }
    EXPECT_EQ(FolderEntries(folder.path()), entries);
    if (exists) {
      EXPECT_EQ(ReadBytes(path), bytes);
      EXPECT_EQ(FolderEntries(path.parent_path()), data_entries);
    }
  }
}

// Runs `body` in a child process that cannot write where it is told to
// read: as the user nobody when the tests run as root (root writes past
// permissions), else as this user. Its exit code, or -1.
int RunWithoutPrivileges(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    // Groups and gid are dropped before uid, since after setuid the process can no longer change
    // them; any failure exits 99, so a child still running as root cannot pass.
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
    // _exit skips the copied test process's atexit handlers and static destructors; the status
    // keeps only the low 8 bits of body's result.
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Leaves pages of a committed change in the library's write-ahead log, as a
// program killed before it checkpointed would: 乙 renamed 丁.
void LeavePagesInTheLog(const fs::path& path) {
  const pid_t child = fork();
  if (child == 0) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) _exit(1);
    // wal_autocheckpoint = 0 stops SQLite copying committed pages back into the main file, so the
    // rename to 丁 lives only in the log.
    if (sqlite3_exec(db, "PRAGMA wal_autocheckpoint = 0; UPDATE charts SET name = '丁' WHERE id = 2", nullptr, nullptr,
                     nullptr) != SQLITE_OK)
      _exit(1);
    // Closing the last connection could checkpoint the log into the main file and remove it;
    // exiting unclosed leaves it, as a killed program would.
    _exit(0);  // without closing: the log stays
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // A nonempty -wal file shows the commit is there to be read.
  ASSERT_GT(fs::file_size(path.string() + "-wal"), 0u);
}

TEST(LibraryReadOnly, ReadsWhereItCannotWriteAndSaysWhyItCannotSave) {
  struct Case {
    const char* what;
    fs::perms folder, file;  // for the library's folder, and for the library and its side files
    // log_pages leaves the committed rename in the log first; names is what a reader must then
    // list, 甲丁 when it reads the log's pages.
    bool log_pages;
    const char* names;
  };
  // Read for everyone plus search on the folder lets the unprivileged child reach and read every
  // file; no case gives write to the files.
  const fs::perms read = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const fs::perms search = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  const Case cases[] = {
      {"a folder it cannot write", read | search, read, false, "甲乙"},
      {"a file it cannot write, in a folder it can", fs::perms::all, read, false, "甲乙"},
      {"a folder it cannot write, pages in the log", read | search, read, true, "甲丁"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    TemporaryFolder folder;
    const fs::path path = folder / "charts.db";
    MakeLibrary(path);
    if (test.log_pages) LeavePagesInTheLog(path);
    // Every entry, the library and any -wal or -shm file, gets the file permissions; only the
    // child drops privileges, so these changes by the test process succeed.
    for (const auto& entry : fs::directory_iterator(folder.path())) fs::permissions(entry.path(), test.file);
    fs::permissions(folder.path(), test.folder);
    const auto entries = FolderEntries(folder.path());
    const std::string bytes = ReadBytes(path);

    // Each step reports its own code, 10 to 14, so the EXPECT below shows which step failed.
    const int code = RunWithoutPrivileges([&] {
      auto store = ChartStore::Open(path, ToRead());
      if (!store) return 10;
      if (Names(*store) != test.names) return 11;
      std::ostringstream lines;
      if (!store->ExportJsonLines(lines)) return 12;
      // To write: refused with the reason, before anything changes.
      auto writing = ChartStore::Open(path, TestOptions());
      if (writing || writing.error().kind != StoreError::Kind::kUnreadable) return 13;
      if (!Contains(writing.error().message, "无法写入") || !Contains(writing.error().message, "只能读取")) return 14;
      return 0;
    });
    EXPECT_EQ(code, 0);
    fs::permissions(folder.path(), fs::perms::owner_all);
    EXPECT_EQ(FolderEntries(folder.path()), entries);
    EXPECT_EQ(ReadBytes(path), bytes);
  }
}

TEST(LibraryReadOnly, AnIndexOfAnotherVersionIsRebuiltOnlyWhereItCanBeWritten) {
  TemporaryFolder folder;
  const fs::path path = folder / "charts.db";
  MakeLibrary(path);
  // A new program_version plus a pillars_of that maps every birth to the same four pillars, so a
  // rebuilt index is recognised by pillars equal to rebuilt.
  StoreOptions corrected = ToRead();
  corrected.program_version = "test-2";
  corrected.pillars_of = [](const BirthEntry&) -> std::optional<FourPillars> {
    return FourPillars{"甲子", "甲子", "甲子", "甲子"};
  };
  const FourPillars rebuilt{"甲子", "甲子", "甲子", "甲子"};
  // Where it cannot write, read as it is.
  const fs::perms read = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const fs::perms search = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  fs::permissions(path, read);
  fs::permissions(folder.path(), read | search);
  const int code = RunWithoutPrivileges([&] {
    auto store = ChartStore::Open(path, corrected);
    if (!store) return 10;
    // The child returns 11 if it got the rebuilt pillars where it cannot write, and 0 if it read
    // the stored ones.
    return store->Get(1)->pillars == rebuilt ? 11 : 0;
  });
  // Permissions are restored in the parent before the open to write, so the same options can now
  // rebuild.
  fs::permissions(folder.path(), fs::perms::owner_all);
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(code, 0);
  // Where it can, rebuilt.
  auto store = ChartStore::Open(path, corrected);
  ASSERT_TRUE(store) << store.error().message;
  EXPECT_EQ(store->Get(1)->pillars, rebuilt);
}

// ---- Creation ----

TEST(LibraryCreation, RemovesStaleTemporariesButNotOnesBeingMade) {
  TemporaryFolder folder;
  const fs::path path = folder / "charts.db";
  // One hour in the past, old enough to count as stale.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  auto make = [&](const std::string& name, bool stale) {
    std::ofstream(folder / name) << "left";
    if (stale) fs::last_write_time(folder / name, old);
  };
  // One temporary complete with its side files, and side files of a temporary whose main file is
  // gone (Orph01); all must be removed.
  const std::set<std::string> stale = {"charts.db.new-AbC123",     "charts.db.new-AbC123-journal",
                                       "charts.db.new-AbC123-wal", "charts.db.new-AbC123-shm",
                                       "charts.db.new-Orph01-wal", "charts.db.new-Orph01-shm"};
  // Kept: one fresh by time, one held by a lock, one of another library, and two whose suffixes
  // are 8 and 1 characters, not 6 like the stale ones.
  const std::set<std::string> kept = {"charts.db.new-Fresh1",  // only just made
                                      "charts.db.new-Lockd1",  // held by a creation
                                      "other.db.new-AbC123",   // another library's
                                      "charts.db.new-TooLong7", "charts.db.new-x"};
  // Round 0 creates the library, round 1 opens the one made then; both must clean up, so the files
  // are made again each round.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "creating the library" : "opening it");
    for (const auto& name : stale) make(name, true);
    // Every kept file but Fresh1 is made old, so only its other property keeps it.
    for (const auto& name : kept) make(name, name != "charts.db.new-Fresh1");
    // The exclusive flock lasts until this descriptor is closed, standing for a creation still in
    // progress.
    const int locked = open((folder / "charts.db.new-Lockd1").c_str(), O_RDONLY);
    ASSERT_EQ(flock(locked, LOCK_EX), 0);
    {
      auto store = ChartStore::Open(path, TestOptions());
      ASSERT_TRUE(store) << store.error().message;
    }
    // The lock is released only after the store has been destroyed.
    close(locked);
    std::set<std::string> expected = kept;
    expected.insert("charts.db");
    // Expected is kept plus charts.db, so no side file of the library remains after closing
    // either.
    EXPECT_EQ(FolderEntries(folder.path()), expected);
  }
  // An open only to read leaves them.
  for (const auto& name : stale) make(name, true);
  ASSERT_TRUE(ChartStore::Open(path, ToRead()));
  for (const auto& name : stale) EXPECT_TRUE(fs::exists(folder / name)) << name;
}

TEST(LibraryCreation, AFailedCreationLeavesNothingBehind) {
  TemporaryFolder folder;
  // The size limit and the signal setting apply only in the child, leaving the test runner as it
  // was.
  const pid_t child = fork();
  if (child == 0) {
    // Room for the first pages but not for the schema's.
    signal(SIGXFSZ, SIG_IGN);
    // 12 × 1024 = 12,288 bytes, set as both the soft and the hard limit.
    const rlimit limit{12 * 1024, 12 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    auto store = ChartStore::Open(folder / "charts.db", TestOptions());
    // The parent expects exit code 1, meaning Open returned an error instead of crashing or
    // succeeding.
    _exit(store ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // An empty folder: no library, no temporary and no side file.
  EXPECT_EQ(FolderEntries(folder.path()), std::set<std::string>{});
}

}  // namespace
}  // namespace velmora
