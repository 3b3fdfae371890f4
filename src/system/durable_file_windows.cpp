#include <io.h>
#include <windows.h>
// <windows.h> makes "ReplaceFile" a macro for its ReplaceFileW; ours keeps its own name, so that
// files that do not include <windows.h> link to it too.
#undef ReplaceFile

#include <cerrno>

#include "system/durable_file.h"

namespace dorvex {

// _commit flushes the descriptor's handle with FlushFileBuffers.
int SyncFile(int fd) {
  return _commit(fd) == 0 ? 0 : errno;
}

int SyncFileData(int fd) {
  return SyncFile(fd);
}

int ReplaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return 0;
  return static_cast<int>(GetLastError());
}

}  // namespace dorvex
