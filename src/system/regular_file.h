#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

// Reading a file named by someone else without being held up or fooled by it: only a regular
// file is opened (a FIFO would wait for a writer forever, a device such as /dev/zero never
// ends), and it is read in pieces of the caller's size.
namespace dorvex {

class RegularFileReader {
 public:
  // Opens `file` (symbolic links followed) when it is a regular file; Ok() tells.
  explicit RegularFileReader(const std::filesystem::path& file);
  ~RegularFileReader();
  RegularFileReader(const RegularFileReader&) = delete;
  RegularFileReader& operator=(const RegularFileReader&) = delete;

  bool Ok() const { return fd_ >= 0; }
  // Why the file was not opened: "a FIFO, not a regular file", "No such file or directory".
  const std::string& Error() const { return error_; }
  // Whether the file is there but is not a regular file.
  bool NotRegular() const { return notRegular_; }
  // The file's size when it was opened.
  uint64_t Size() const { return size_; }
  // Reads up to `size` bytes: the count, 0 at the end, -1 on an error (Error() says which).
  long long Read(char* out, size_t size);

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
  bool notRegular_ = false;
  std::string error_;
};

// Why a file of this mode is not taken as a regular file ("a FIFO, not a regular file").
std::string NotRegularFileText(unsigned mode);

}  // namespace dorvex
