#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

// The lines of a comma-separated file, read from any source a piece at a time: one buffer of a
// fixed size however long the file is. A line ends in LF or CR LF.
namespace dorvex {

class CsvLineStream {
 public:
  // Fills `out` with up to `size` bytes: the count, 0 at the end, below 0 on an error.
  using Source = std::function<long long(char* out, size_t size)>;
  // The longest line taken: a result file's lines are a few dozen bytes.
  static constexpr size_t kLongestLine = 4096;

  enum class Status {
    kLine,     // Fields() holds the next line's fields
    kEnd,      // no more lines
    kCut,      // the last line has no line end
    kTooLong,  // a line longer than kLongestLine
    kFailed,   // the source failed
  };

  explicit CsvLineStream(Source source);
  Status Next();
  // The fields of the line Next() returned, valid until the next call.
  const std::vector<std::string_view>& Fields() const { return fields_; }
  // The whole lines read so far.
  size_t LinesRead() const { return line_; }

 private:
  bool Refill();

  Source source_;
  std::unique_ptr<char[]> buffer_;
  size_t at_ = 0, end_ = 0;
  bool ended_ = false, failed_ = false;
  size_t line_ = 0;
  std::vector<std::string_view> fields_;
};

}  // namespace dorvex
