#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace pawnforge {

// Reads a pipe line by line through a fixed buffer.
class LineReader {
 public:
  enum class Status { Line, End, Error };

  explicit LineReader(int fd) : fd_(fd) {}

  // Bytes up to and including the next line feed, or up to the end of the stream. `End` means
  // the stream ended with nothing read; `Error` leaves errno set.
  Status next(std::string& line);

 private:
  int fd_;
  std::array<char, 8192> buffer_{};
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

}  // namespace pawnforge
