// Writing a result file on Windows: the text goes to a temporary file beside the target,
// reaches the disc, and replaces the target in one step (MoveFileEx).
#include <windows.h>

#include <atomic>
#include <system_error>

#include "engines/results/atomic_file.h"

namespace dorvex {

namespace {

// Link hops followed before giving up.
constexpr int kMaxLinks = 40;

std::atomic<unsigned> tempCounter{0};

// Creates `path` (it must not exist yet, or with `truncate` must exist), writes the text and
// flushes it to the disc. 0 or the system's error code.
DWORD WriteWhole(const std::filesystem::path& path, const std::string& text, bool truncate) {
  HANDLE file =
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr,
                  truncate ? TRUNCATE_EXISTING : CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError();
  DWORD error = 0;
  size_t done = 0;
  while (error == 0 && done < text.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(text.size() - done, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, text.data() + done, chunk, &written, nullptr)) error = GetLastError();
    done += written;
  }
  if (error == 0 && !FlushFileBuffers(file)) error = GetLastError();
  if (!CloseHandle(file) && error == 0) error = GetLastError();
  return error;
}

}  // namespace

PreparedFile::PreparedFile(const std::filesystem::path& file, const std::string& text)
    : shown_(file), target_(file), text_(text) {
  std::error_code ec;
  for (int hop = 0; std::filesystem::is_symlink(target_, ec); ++hop) {
    if (hop == kMaxLinks) {
      Fail("too many levels of symbolic links");
      return;
    }
    const std::filesystem::path next = std::filesystem::read_symlink(target_, ec);
    if (ec) {
      Fail(ec.message());
      return;
    }
    target_ = next.is_absolute() ? next : target_.parent_path() / next;
  }
  const auto status = std::filesystem::status(target_, ec);
  existed_ = std::filesystem::exists(status);
  if (existed_ && !std::filesystem::is_regular_file(status)) {
    Fail(std::filesystem::is_directory(status) ? "a folder, not a regular file"
                                               : "not a regular file");
    return;
  }
  const std::filesystem::path folder =
      target_.parent_path().empty() ? std::filesystem::path(".") : target_.parent_path();
  const std::filesystem::path temp = folder / (".dorvex-" + std::to_string(GetCurrentProcessId()) +
                                               "-" + std::to_string(tempCounter.fetch_add(1)));
  const DWORD error = WriteWhole(temp, text_, false);
  if (error == 0) {
    temp_ = temp.string();
    return;
  }
  DeleteFileW(temp.c_str());
  // A folder we may not create in: an existing file is rewritten where it is.
  if (!(existed_ && error == ERROR_ACCESS_DENIED)) Fail(static_cast<int>(error));
}

// Rewrites the target where it is.
FileResult PreparedFile::CommitInPlace() {
  if (const DWORD error = WriteWhole(target_, text_, true)) return Fail(static_cast<int>(error));
  committed_ = true;
  return result_;
}

void PreparedFile::ReleaseLock() {}

}  // namespace dorvex
