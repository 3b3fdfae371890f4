/*
 * POSIX forms of the sync and replace calls; each returns 0, or the errno left by the call that
 * failed.
 */
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "system/durable_file.h"

namespace dorvex {

int SyncFile(int fd) {
  return fsync(fd) == 0 ? 0 : errno;
}

int SyncFileData(int fd) {
  return fdatasync(fd) == 0 ? 0 : errno;
}

int ReplaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace dorvex
