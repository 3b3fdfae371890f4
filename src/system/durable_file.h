#pragma once

#include <filesystem>

// Getting written bytes onto the disc, and putting one file in place of another.
namespace dorvex {

// The file's data and size reach the disc (fsync; FlushFileBuffers on Windows). 0 or errno.
int SyncFile(int fd);
// The file's data reaches the disc, its times may follow later (fdatasync). 0 or errno.
int SyncFileData(int fd);
// Renames `from` over `to` in one step, replacing `to` when it exists (rename; MoveFileEx
// with MOVEFILE_REPLACE_EXISTING on Windows, where rename refuses an existing target).
// 0 or an error number for SystemErrorText.
int ReplaceFile(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace dorvex
