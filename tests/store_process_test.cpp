// The chart library used by several processes: two saving at once, and an
// import killed with SIGKILL part-way through.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "store_test_support.h"

extern char** environ;

namespace velmora {
namespace {

using testing::Person;
using testing::TemporaryFolder;
using testing::TestOptions;

// A running velmora_store_helper, its standard output read line by line.
struct Helper {
  pid_t pid = -1;
  FILE* output = nullptr;

  explicit Helper(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), VELMORA_STORE_HELPER);
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_ends[1]);
    output = fdopen(pipe_ends[0], "r");
  }
  ~Helper() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      Wait();
    }
    if (output != nullptr) fclose(output);
  }

  // The next line of output without its line break; nothing at its end.
  std::optional<std::string> ReadLine() {
    char line[256];
    if (fgets(line, sizeof line, output) == nullptr) return std::nullopt;
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }

  // The exit status as waitpid() gives it.
  int Wait() {
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
    return status;
  }
};

// Opens the file as another program would and runs the full integrity check.
std::string IntegrityCheck(const std::filesystem::path& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr);
  std::string verdict = sqlite3_step(statement) == SQLITE_ROW
                            ? reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))
                            : sqlite3_errmsg(db);
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return verdict;
}

TEST(StoreProcesses, TwoProcessesSavingAtOnceKeepEveryChart) {
  TemporaryFolder folder;
  // Neither the folder nor the file exists yet: both processes make them.
  const auto path = folder / "new/charts.db";
  Helper first({"save", path.string(), "1000", "first"});
  Helper second({"save", path.string(), "1000", "second"});
  const int first_status = first.Wait(), second_status = second.Wait();
  EXPECT_TRUE(WIFEXITED(first_status) && WEXITSTATUS(first_status) == 0);
  EXPECT_TRUE(WIFEXITED(second_status) && WEXITSTATUS(second_status) == 0);

  EXPECT_EQ(IntegrityCheck(path), "ok");
  auto opened = ChartStore::Open(path, TestOptions());
  ASSERT_TRUE(opened) << opened.error().message;
  auto charts = opened->List();
  ASSERT_TRUE(charts);
  std::set<std::string> names;
  for (const auto& chart : *charts) names.insert(chart.name);
  EXPECT_EQ(charts->size(), 2000u);
  EXPECT_EQ(names.size(), 2000u);
  for (int i = 0; i < 1000; i += 111) {
    EXPECT_EQ(names.count("first-" + std::to_string(i)), 1u) << i;
    EXPECT_EQ(names.count("second-" + std::to_string(i)), 1u) << i;
  }
}

// Killed once just after a batch was reported committed and once in the
// middle of writing one, then run to the end: nothing reported committed is
// lost, the file stays whole, and the rerun skips what is already there.
TEST(StoreProcesses, ImportKilledPartWayLosesNoCommittedChart) {
  TemporaryFolder folder;
  const auto path = folder / "charts.db";
  const auto lines = folder / "charts.jsonl";
  constexpr int kCharts = 100000;
  {
    std::ofstream out(lines);
    for (int i = 0; i < kCharts; ++i)
      out << ChartToJsonLine(Person("人-" + std::to_string(i), 1901 + i % 150, 1 + i % 12, 1 + i % 28, i % 24)) << '\n';
  }

  struct Kill {
    std::size_t after;     // charts reported committed
    useconds_t then_wait;  // before the kill: 0 is right after the report
  };
  std::size_t committed = 0;
  for (const Kill kill_at : {Kill{5000, 0}, Kill{30000, 1500}}) {
    SCOPED_TRACE(kill_at.after);
    Helper import({"import", path.string(), lines.string()});
    std::size_t reported = 0;
    while (auto line = import.ReadLine()) {
      ASSERT_EQ(line->rfind("committed ", 0), 0u) << *line;
      // Each run adds to what the runs before committed.
      reported = std::stoul(line->substr(10));
      if (committed + reported >= kill_at.after) break;
    }
    if (kill_at.then_wait > 0) usleep(kill_at.then_wait);
    kill(import.pid, SIGKILL);
    const int status = import.Wait();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the import ended before the kill";
    committed += reported;

    EXPECT_EQ(IntegrityCheck(path), "ok");
    auto opened = ChartStore::Open(path, TestOptions());
    ASSERT_TRUE(opened) << opened.error().message;
    // The import adds the lines in order, so the committed charts are the
    // first lines; every one of them is there, by name.
    std::set<std::string> names;
    const auto charts = opened->List();
    ASSERT_TRUE(charts);
    for (const auto& chart : *charts) names.insert(chart.name);
    EXPECT_GE(names.size(), committed);
    std::size_t missing = 0;
    for (std::size_t i = 0; i < committed; ++i) missing += names.count("人-" + std::to_string(i)) == 0;
    EXPECT_EQ(missing, 0u);
    committed = names.size();
  }

  Helper rest({"import", path.string(), lines.string()});
  std::string last;
  while (auto line = rest.ReadLine()) last = *line;
  const int status = rest.Wait();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(last, "done " + std::to_string(kCharts - committed) + " " + std::to_string(committed) + " 0");
  auto opened = ChartStore::Open(path, TestOptions());
  ASSERT_TRUE(opened);
  EXPECT_EQ(*opened->Count(), static_cast<std::size_t>(kCharts));
  EXPECT_EQ(IntegrityCheck(path), "ok");
}

}  // namespace
}  // namespace velmora
