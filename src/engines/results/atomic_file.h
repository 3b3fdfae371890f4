#pragma once

#include <filesystem>
#include <string>

#include "engines/results/result_files.h"

// Writing a result file without harming what is at its path: a symbolic link is written
// through to its target; anything but a regular file is refused; a replaced file keeps its
// owner and mode. The text goes to a short temporary name beside the target and is renamed
// over it, so a failed write never leaves a half file. Where that cannot keep the file as it
// was (another owner, hard links, a folder we may not create in), the file is rewritten in
// place instead. Temporary files that a writer killed on the way left behind in the folder are
// removed at the next write there (POSIX).
namespace dorvex {

class PreparedFile {
 public:
  // Checks the path and writes the text to its temporary file; Result() tells how it went.
  PreparedFile(const std::filesystem::path& file, const std::string& text);
  ~PreparedFile();
  PreparedFile(const PreparedFile&) = delete;
  PreparedFile& operator=(const PreparedFile&) = delete;

  const FileResult& Result() const { return result_; }
  // Puts the text under the file's name. Only after a good Result().
  FileResult Commit();
  // Undoes a commit of a file that did not exist before (its partner failed); false when it
  // cannot.
  bool Withdraw();

 private:
  FileResult Fail(int error);
  FileResult Fail(const std::string& reason);
  // The system's own part: writes the text over the target where it is (no temporary file).
  FileResult CommitInPlace();
  void RemoveTemp();
  // Lets go of the temporary file's lock (POSIX: while it is held, the file's writer is known to
  // be alive, so no other writer takes it for a stale one).
  void ReleaseLock();

  std::filesystem::path shown_;   // the name the user gave, for messages
  std::filesystem::path target_;  // where the text goes, symbolic links followed
  std::string text_;
  std::string temp_;  // empty when writing in place
  int lockFd_ = -1;   // holds the temporary file's lock (POSIX)
  bool existed_ = false;
  bool committed_ = false;
  FileResult result_;
};

}  // namespace dorvex
