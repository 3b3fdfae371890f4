#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engines/frame/scan_sample.h"
#include "engines/frame/test_results.h"
#include "engines/journal/journal_file.h"

// Reads the bytes of a journal (format in journal_file.h) from any source a piece at a time:
// the header's lines, then one record after another. It holds one buffer of a fixed size,
// however long the journal is or however its bytes are damaged.
namespace dorvex {

struct JournalRecord {
  enum class Type { kSample, kRate, kEnd };
  Type type = Type::kSample;
  char list = 0;  // of a sample: 'C', 'D', 'I', 'F' or 'A'
  ScanSample sample;
  RatePoint rate;
  JournalEnd end = JournalEnd::kUnfinished;
};

class JournalStream {
 public:
  // Fills `out` with up to `size` bytes: the count, 0 at the end, below 0 on an error.
  using Source = std::function<long long(char* out, size_t size)>;
  explicit JournalStream(Source source);

  // The header, up to and including "SAMPLES"; false when the bytes are not a journal (Error()
  // says why). A header line may end in CR LF.
  bool ReadHeader(JournalHeader& header);
  // The next record; false at the end, at a record cut short or at a byte that begins no
  // record (the rest is not read).
  bool Next(JournalRecord& record);
  const std::string& Error() const { return error_; }

 private:
  // Makes `need` bytes available from at_ on; false when the source ends first.
  bool Fill(size_t need);
  bool ReadLine(std::string& line);

  Source source_;
  std::unique_ptr<char[]> buffer_;
  size_t at_ = 0, end_ = 0;
  bool sourceEnded_ = false;
  std::string error_;
};

}  // namespace dorvex
