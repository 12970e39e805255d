#include "cli/line_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "velmora/system_reason.h"

namespace velmora::cli {
namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;

std::string ReadProblem(const std::string& name, int error) {
  switch (error) {
    case EISDIR:
      return "无法读取" + name + "：它是一个目录。";
    case EBADF:
      return "无法读取" + name + "：它已关闭。";
    default:
      return "无法读取" + name + "（" + SystemReason(error) + "）。";
  }
}

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

LineReader::LineReader(int fd, std::string name) : fd_(fd), buffer_(kBufferBytes), name_(std::move(name)) {}

bool LineReader::Fill() {
  ssize_t got;
  do {
    got = ::read(fd_, buffer_.data(), buffer_.size());
  } while (got < 0 && errno == EINTR);
  if (got < 0) problem_ = ReadProblem(name_, errno);
  begin_ = 0;
  end_ = got > 0 ? std::size_t(got) : 0;
  return got > 0;
}

// Adds `size` more bytes of a line that had `line_size` bytes before them:
// all of them while the line is short enough, else only the line's start.
void LineReader::Keep(InputLine& line, const char* bytes, std::size_t size, std::size_t line_size) {
  if (!line.too_long && line_size + size <= kMaxLineBytes) {
    line.text.append(bytes, size);
    return;
  }
  if (!line.too_long) {
    // Too long from here on: keep the start, cut before a character that
    // does not fit whole, and give the rest of the memory back.
    line.too_long = true;
    if (line.text.size() <= kShownBytes) line.text.append(bytes, std::min(size, kShownBytes + 1 - line.text.size()));
    std::size_t cut = kShownBytes;
    for (int back = 0; back < 3 && cut > 0 && IsContinuationByte(line.text[cut]); ++back) --cut;
    line.text.resize(cut);
    line.text.shrink_to_fit();
  }
}

bool LineReader::Next(InputLine& line) {
  if (stopped_) return false;
  line.text.clear();
  line.too_long = false;
  std::size_t line_size = 0;
  bool any = false;
  for (;;) {
    if (begin_ == end_ && !Fill()) {
      stopped_ = true;
      // A read error loses the line it cut short; the end of the input ends
      // the last line.
      if (!problem_.empty() || !any) return false;
      break;
    }
    any = true;
    const char* start = buffer_.data() + begin_;
    const std::size_t available = end_ - begin_;
    const char* newline = static_cast<const char*>(std::memchr(start, '\n', available));
    const std::size_t size = newline ? std::size_t(newline - start) : available;
    Keep(line, start, size, line_size);
    line_size += size;
    begin_ += newline ? size + 1 : size;
    if (newline) break;
    if (line_size > kMaxUnendedBytes) {
      stopped_ = true;
      endless_ = true;
      problem_ = "第 " + std::to_string(lines_read_ + 1) + " 行超过 1 GB 仍没有换行，不再读取。";
      break;
    }
  }
  ++lines_read_;
  if (!line.too_long && !line.text.empty() && line.text.back() == '\r') line.text.pop_back();
  return true;
}

}  // namespace velmora::cli
