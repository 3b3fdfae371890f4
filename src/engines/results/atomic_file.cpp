// What writing a result file does alike on every system: the messages, the commit through the
// temporary file and the clean-up. atomic_file_posix.cpp and atomic_file_windows.cpp prepare
// the temporary file and rewrite a file in place.
#include "engines/results/atomic_file.h"

#include <system_error>

#include "system/durable_file.h"
#include "system/error_text.h"

namespace dorvex {

PreparedFile::~PreparedFile() {
  if (!committed_) RemoveTemp();
  ReleaseLock();
}

FileResult PreparedFile::Fail(int error) {
  return Fail(SystemErrorText(error));
}

FileResult PreparedFile::Fail(const std::string& reason) {
  result_ = {false, "Unable to create file ! " + shown_.string() + ": " + reason};
  RemoveTemp();
  return result_;
}

void PreparedFile::RemoveTemp() {
  if (temp_.empty()) return;
  std::error_code ec;
  std::filesystem::remove(temp_, ec);
  temp_.clear();
}

FileResult PreparedFile::Commit() {
  if (!result_.ok) return result_;
  if (temp_.empty()) return CommitInPlace();
  if (const int error = ReplaceFile(temp_, target_)) return Fail(error);
  committed_ = true;
  return result_;
}

bool PreparedFile::Withdraw() {
  if (!committed_ || existed_) return false;
  std::error_code ec;
  return std::filesystem::remove(target_, ec);
}

FileResult WriteFileAtomically(const std::filesystem::path& file, const std::string& text) {
  PreparedFile prepared(file, text);
  if (!prepared.Result().ok) return prepared.Result();
  return prepared.Commit();
}

}  // namespace dorvex
