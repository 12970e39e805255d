#include "cli/ordered_batch.h"

#include <deque>
#include <future>
#include <ostream>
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
  // Blocks in flight, oldest first; at most `jobs` of them run at once while
  // this thread reads the next block and writes the oldest.
  std::deque<std::future<std::vector<std::string>>> pending;
  bool written = true;
  while (written) {
    std::vector<InputLine> block = ReadBlock(lines);
    if (block.empty()) break;
    if (jobs <= 1) {
      written = WriteBlock(out, answer_block(std::move(block)));
      continue;
    }
    pending.push_back(std::async(std::launch::async, answer_block, std::move(block)));
    if (pending.size() >= jobs) {
      written = WriteBlock(out, pending.front().get());
      pending.pop_front();
    }
  }
  for (; written && !pending.empty(); pending.pop_front()) written = WriteBlock(out, pending.front().get());
  // Blocks still pending after a failed write are waited for by their futures.
  out.flush();
  return written && out && lines.problem().empty();
}

}  // namespace velmora::cli
