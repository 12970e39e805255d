#pragma once
// The batch's input, line by line, with memory bounded whatever it holds: a
// line longer than kMaxLineBytes is not kept but marked, only its start
// kept to name it, and reading stops at a line that runs on without a line
// break (such as /dev/zero) and at a read error, with the reason.

#include <cstddef>
#include <string>
#include <vector>

namespace velmora::cli {

struct InputLine {
  std::string text;       // the line without its LF (or CR LF); when too long, its first whole characters
  bool too_long = false;  // longer than kMaxLineBytes: not to be answered as a query
};

class LineReader {
 public:
  // Far more than four fields of a query; a longer line is answered with an error.
  static constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;
  // A line still without a line break after this many bytes is taken to be
  // endless (/dev/zero): reading stops there. Far above any line a file of
  // queries could hold by mistake, so the lines after such a line are still
  // answered; at the speed of reading, about a second.
  static constexpr std::size_t kMaxUnendedBytes = std::size_t{1} << 30;
  // How much of a line that is too long is kept to show which it was.
  static constexpr std::size_t kShownBytes = 200;

  // `name` names the input in the reasons, e.g. "标准输入" or "文件“x”".
  explicit LineReader(int fd, std::string name = "标准输入");

  // The next line, or false at the end of the input or once reading stopped.
  // A last line without a line break is a line.
  bool Next(InputLine& line);

  // Why reading stopped before the end of the input (in Chinese); empty when
  // it reached the end.
  const std::string& problem() const { return problem_; }
  // Whether reading stopped at a line that ran on past kMaxUnendedBytes
  // (rather than at a read error).
  bool endless() const { return endless_; }

 private:
  bool Fill();
  void Keep(InputLine& line, const char* bytes, std::size_t size, std::size_t line_size);

  int fd_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;  // unread bytes are buffer_[begin_, end_)
  std::size_t end_ = 0;
  std::size_t lines_read_ = 0;
  bool stopped_ = false;
  bool endless_ = false;
  std::string name_;
  std::string problem_;
};

}  // namespace velmora::cli
