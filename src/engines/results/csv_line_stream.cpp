/*
 * Splits a byte source into lines and comma fields through one fixed 64 KiB buffer. Next searches
 * the unread bytes for LF. When none is found, Refill slides the leftover bytes to the front and
 * reads more after them. The field views point into the buffer, so they last only until the next
 * call.
 */
#include "engines/results/csv_line_stream.h"

#include <cstring>

namespace dorvex {

namespace {

constexpr size_t kBufferBytes = 64 * 1024;
// Refill is only reached with at most kLongestLine unread bytes, so the buffer always has room for
// more input after the slide.
static_assert(kBufferBytes > CsvLineStream::kLongestLine);

}  // namespace

CsvLineStream::CsvLineStream(Source source)
    : source_(std::move(source)), buffer_(std::make_unique<char[]>(kBufferBytes)) {}

// Moves what is left to the front and reads more after it; false when nothing more came.
bool CsvLineStream::Refill() {
  if (ended_) return false;
  std::memmove(buffer_.get(), buffer_.get() + at_, end_ - at_);
  end_ -= at_;
  at_ = 0;
  const long long n = source_(buffer_.get() + end_, kBufferBytes - end_);
  if (n <= 0) {
    ended_ = true;
    failed_ = n < 0;
    return false;
  }
  end_ += static_cast<size_t>(n);
  return true;
}

CsvLineStream::Status CsvLineStream::Next() {
  size_t scanned = 0;
  const char* eol = nullptr;
  for (;;) {
    const size_t have = end_ - at_;
    eol =
        static_cast<const char*>(std::memchr(buffer_.get() + at_ + scanned, '\n', have - scanned));
    if (eol != nullptr) break;
    scanned = have;
    if (have > kLongestLine) return Status::kTooLong;
    if (!Refill()) {
      if (failed_) return Status::kFailed;
      // An empty remainder means a clean end; leftover bytes with no LF are a cut last line.
      return end_ == at_ ? Status::kEnd : Status::kCut;
    }
  }
  std::string_view line(buffer_.get() + at_, static_cast<size_t>(eol - (buffer_.get() + at_)));
  if (line.size() > kLongestLine) return Status::kTooLong;
  at_ += line.size() + 1;
  ++line_;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  fields_.clear();
  // Every comma starts a new field, so "a,,b" gives three fields and an empty line gives one empty
  // field.
  for (size_t from = 0;;) {
    const size_t comma = line.find(',', from);
    fields_.push_back(
        line.substr(from, comma == std::string_view::npos ? line.npos : comma - from));
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  return Status::kLine;
}

}  // namespace dorvex
