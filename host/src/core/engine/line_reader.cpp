/*
 * Splits a pipe's bytes into lines, keeping unread bytes between begin_ and end_ across calls.
 */
#include "line_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pawnforge {

LineReader::Status LineReader::next(std::string& line) {
  line.clear();
  for (;;) {
    if (begin_ < end_) {
      const char* start = buffer_.data() + begin_;
      const void* lf = std::memchr(start, '\n', end_ - begin_);
      // With no line feed, the rest is appended and reading continues, so long lines span several
      // reads.
      const std::size_t take =
          lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - start) + 1 : end_ - begin_;
      line.append(start, take);
      begin_ += take;
      if (lf) return Status::Line;
    }
    const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Status::Error;
    begin_ = 0;
    end_ = static_cast<std::size_t>(n);
    // A final line without a line feed comes back as Line; the next call reports End.
    if (n == 0) return line.empty() ? Status::End : Status::Line;
  }
}

}  // namespace pawnforge
