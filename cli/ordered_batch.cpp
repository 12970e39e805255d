#include "cli/ordered_batch.h"

#include <deque>
#include <future>
#include <istream>
#include <ostream>
#include <vector>

namespace velmora::cli {
namespace {

// A block is answered by one thread. Large enough that starting a thread is
// small beside the queries (about 0.3 ms each), small enough that memory
// stays flat over any number of lines.
constexpr std::size_t kLinesPerBlock = 256;

std::vector<std::string> ReadBlock(std::istream& in) {
  std::vector<std::string> lines;
  std::string line;
  while (lines.size() < kLinesPerBlock && std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}

bool WriteBlock(std::ostream& out, const std::vector<std::string>& answers) {
  for (const std::string& text : answers) {
    out << text << '\n';
    if (!out) return false;
  }
  return true;
}

}  // namespace

bool AnswerLinesInOrder(std::istream& in, std::ostream& out, unsigned jobs,
                        const std::function<std::string(std::string_view)>& answer) {
  const auto answer_block = [&answer](std::vector<std::string> lines) {
    for (std::string& line : lines) line = answer(line);
    return lines;
  };
  // Blocks in flight, oldest first; at most `jobs` of them run at once while
  // this thread reads the next block and writes the oldest.
  std::deque<std::future<std::vector<std::string>>> pending;
  bool written = true;
  while (written) {
    std::vector<std::string> block = ReadBlock(in);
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
  return written && out && !in.bad();
}

}  // namespace velmora::cli
