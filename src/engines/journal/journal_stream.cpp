/*
 * Decodes a journal from a pull source through one fixed buffer. ReadHeader consumes text lines up
 * to "SAMPLES", then Next decodes one binary record per call. Fill moves the unread bytes to the
 * buffer's start before asking the source for more, so a record being decoded is always whole and
 * contiguous. ReadHeader has to run first, since Next takes whatever byte comes next as a record
 * tag.
 */
#include "engines/journal/journal_stream.h"

#include <bit>
#include <cstdlib>
#include <cstring>

namespace dorvex {

namespace {

// The longest record is a rate point with a label of 255 bytes; header lines are short (the
// drive's name is the longest), so a longer one means the file is something else.
constexpr size_t kBufferBytes = 16 * 1024;
// ReadLine gives up once this many bytes hold no newline. ReadHeader stops after this many lines,
// and lines without '=' count too.
constexpr size_t kLongestLine = 4096;
constexpr int kMostHeaderLines = 64;

// Little-endian whatever the host's order: the bytes 01 02 00 00 give 0x0201 = 513.
uint32_t ReadU32(const char* p) {
  const auto b = [p](int i) { return static_cast<uint32_t>(static_cast<unsigned char>(p[i])); };
  return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
}

bool IsSampleTag(char tag) {
  return tag == 'C' || tag == 'D' || tag == 'I' || tag == 'F' || tag == 'A';
}

}  // namespace

JournalStream::JournalStream(Source source)
    : source_(std::move(source)), buffer_(std::make_unique<char[]>(kBufferBytes)) {}

// Compacts before reading: with at_ = 100, end_ = 110 and need = 20, the 10 unread bytes move to
// offset 0 and the source is read until 20 are held. A source answering 0 or less is never asked
// again; only a negative answer sets an error.
bool JournalStream::Fill(size_t need) {
  if (end_ - at_ >= need) return true;
  std::memmove(buffer_.get(), buffer_.get() + at_, end_ - at_);
  end_ -= at_;
  at_ = 0;
  while (end_ < need && !sourceEnded_) {
    const long long n = source_(buffer_.get() + end_, kBufferBytes - end_);
    if (n <= 0) {
      sourceEnded_ = true;
      if (n < 0) error_ = "cannot be read";
      break;
    }
    end_ += static_cast<size_t>(n);
  }
  return end_ - at_ >= need;
}

bool JournalStream::ReadLine(std::string& line) {
  for (size_t scanned = 0;;) {
    const char* begin = buffer_.get() + at_;
    const size_t have = end_ - at_;
    // Only bytes not searched on an earlier pass are searched, so a line arriving in pieces is not
    // rescanned from its start.
    if (const void* eol = std::memchr(begin + scanned, '\n', have - scanned)) {
      size_t length = static_cast<size_t>(static_cast<const char*>(eol) - begin);
      at_ += length + 1;
      // at_ already moved past the newline, so dropping the CR only shortens the copy.
      if (length > 0 && begin[length - 1] == '\r') --length;
      line.assign(begin, length);
      return true;
    }
    scanned = have;
    // Asking for one byte more than is held makes Fill read. Fill resets at_ to 0, which is why
    // begin is recomputed at the loop's top.
    if (have >= kLongestLine || !Fill(have + 1)) return false;
  }
}

bool JournalStream::ReadHeader(JournalHeader& header) {
  std::string line;
  if (!ReadLine(line) || line != kJournalMagic) {
    if (error_.empty()) error_ = "not a Dorvex journal";
    return false;
  }
  bool kindSeen = false;
  for (int i = 0; i < kMostHeaderLines; ++i) {
    if (!ReadLine(line)) break;
    if (line == "SAMPLES") {
      // "SAMPLES" ends the header only after a KIND line has been read.
      if (kindSeen) return true;
      error_ = "a journal without the kind of its test";
      return false;
    }
    // A line without '=' is skipped.
    if (const size_t eq = line.find('='); eq != std::string::npos) {
      const std::string key = line.substr(0, eq);
      if (!ReadJournalHeaderLine(header, key, line.substr(eq + 1))) {
        error_ = "a journal of a kind of test this version does not know (" + line + ")";
        return false;
      }
      kindSeen = kindSeen || key == "KIND";
    }
  }
  // Reached when 64 lines pass without "SAMPLES" or the source ends, keeping an earlier read error
  // if there was one.
  if (error_.empty()) error_ = "damaged, its header is cut off";
  return false;
}

bool JournalStream::Next(JournalRecord& record) {
  if (!Fill(1)) return false;
  const char tag = buffer_[at_];
  // An end record is two bytes: the tag and the end code.
  if (tag == 'E') {
    if (!Fill(2)) return false;
    record.type = JournalRecord::Type::kEnd;
    record.end = JournalEndOfCode(buffer_[at_ + 1]);
    at_ += 2;
    return true;
  }
  // A rate record is: tag, 8 bytes of a double as two little-endian halves, one length byte, then
  // the label. A 3-byte label makes it 13 bytes. The length byte is only known after the first
  // Fill, and the second Fill may move the bytes, so p is taken again.
  if (tag == 'R') {
    if (!Fill(10)) return false;
    const char* p = buffer_.get() + at_ + 1;
    const size_t length = static_cast<unsigned char>(p[8]);
    if (!Fill(10 + length)) return false;
    p = buffer_.get() + at_ + 1;
    const uint64_t bits = ReadU32(p) | static_cast<uint64_t>(ReadU32(p + 4)) << 32;
    record.type = JournalRecord::Type::kRate;
    record.rate.rate = std::bit_cast<double>(bits);
    record.rate.label.assign(p + 9, length);
    at_ += 10 + length;
    return true;
  }
  // An unknown tag or a cut-off sample consumes nothing and ends the stream.
  if (!IsSampleTag(tag) || !Fill(kSampleRecordBytes)) return false;
  const char* p = buffer_.get() + at_ + 1;
  // Four 32-bit fields follow the tag at 4-byte steps.
  const auto n = [p](int i) { return static_cast<int32_t>(ReadU32(p + 4 * i)); };
  record.type = JournalRecord::Type::kSample;
  record.list = tag;
  record.sample = {n(0), n(1), n(2), n(3)};
  at_ += kSampleRecordBytes;
  return true;
}

}  // namespace dorvex
