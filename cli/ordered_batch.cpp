#include "cli/ordered_batch.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <ostream>
#include <thread>
#include <vector>

namespace velmora::cli {
namespace {

// A block is answered by one thread. Large enough that starting a thread is
// small beside the queries (about 0.3 ms each), small enough that memory
// stays flat over any number of lines: at most kLinesPerBlock lines, and
// lines of about kBlockBytes in all (so a block holds at most twice that,
// however long its lines are).
constexpr std::size_t kLinesPerBlock = 256;
constexpr std::size_t kBlockBytes = LineReader::kMaxLineBytes;

std::vector<InputLine> ReadBlock(LineReader& lines) {
  std::vector<InputLine> block;
  std::size_t bytes = 0;
  InputLine line;
  while (block.size() < kLinesPerBlock && bytes < kBlockBytes && lines.Next(line)) {
    bytes += line.text.size();
    block.push_back(std::move(line));
  }
  return block;
}

bool WriteBlock(std::ostream& out, const std::vector<std::string>& answers) {
  for (const std::string& text : answers) {
    out << text << '\n';
    if (!out) return false;
  }
  return true;
}

// A fixed set of threads that answer blocks in the order they are given.
// The threads live as long as the batch, so each keeps its engines (built or
// put back once per thread) from one block to the next.
class BlockWorkers {
 public:
  using Answers = std::vector<std::string>;
  using Task = std::packaged_task<Answers()>;

  explicit BlockWorkers(unsigned count) {
    for (unsigned i = 0; i < count; ++i) threads_.emplace_back([this] { Work(); });
  }
  // Blocks given and not begun are dropped; those begun are finished.
  ~BlockWorkers() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      tasks_.clear();
    }
    ready_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }
  BlockWorkers(const BlockWorkers&) = delete;
  BlockWorkers& operator=(const BlockWorkers&) = delete;

  std::future<Answers> Give(Task task) {
    std::future<Answers> answers = task.get_future();
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    ready_.notify_one();
    return answers;
  }

 private:
  void Work() {
    for (;;) {
      Task task;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        if (tasks_.empty()) return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Task> tasks_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace

bool AnswerLinesInOrder(LineReader& lines, std::ostream& out, unsigned jobs,
                        const std::function<std::string(const InputLine&)>& answer) {
  const auto answer_block = [&answer](std::vector<InputLine> block) {
    std::vector<std::string> answers;
    answers.reserve(block.size());
    for (InputLine& line : block) {
      answers.push_back(answer(line));
      line = {};  // its memory back as soon as it is answered
    }
    return answers;
  };
  if (jobs <= 1) {
    bool written = true;
    for (std::vector<InputLine> block; written && !(block = ReadBlock(lines)).empty();)
      written = WriteBlock(out, answer_block(std::move(block)));
    out.flush();
    return written && out && lines.problem().empty();
  }
  // Blocks in flight, oldest first: up to two for each thread, so that a
  // thread that finishes a block finds the next one waiting while this
  // thread writes the oldest answers and reads on.
  BlockWorkers workers(jobs);
  std::deque<std::future<BlockWorkers::Answers>> pending;
  bool written = true;
  while (written) {
    std::vector<InputLine> block = ReadBlock(lines);
    if (block.empty()) break;
    pending.push_back(workers.Give(BlockWorkers::Task(
        [&answer_block, block = std::move(block)]() mutable { return answer_block(std::move(block)); })));
    if (pending.size() >= 2 * std::size_t{jobs}) {
      written = WriteBlock(out, pending.front().get());
      pending.pop_front();
    }
  }
  for (; written && !pending.empty(); pending.pop_front()) written = WriteBlock(out, pending.front().get());
  // After a failed write, the blocks not begun are dropped and those begun
  // finished as the workers stop.
  out.flush();
  return written && out && lines.problem().empty();
}

}  // namespace velmora::cli
