/*
 * Keeps the set of made-up listings behind DIR* handles, so the interposed folder functions can
 * tell them from the C library's own, and builds the dirent64 records they hand out. Add and
 * Remove keep an atomic count beside the set, so Find and Remove return at once, without taking
 * the lock, while no made-up listing exists.
 */
#include "virtual/preload/fake_dirs.h"

#include <cstddef>
#include <cstring>
#include <functional>

namespace dorvex::vdrive::preload {

DIR* FakeDirs::Add(FakeDir* dir) {
  std::lock_guard lock(mutex_);
  dirs_.insert(dir);
  count_.store(dirs_.size(), std::memory_order_release);
  return reinterpret_cast<DIR*>(dir);
}

FakeDir* FakeDirs::Find(DIR* dir) {
  if (!Any()) return nullptr;
  std::lock_guard lock(mutex_);
  auto* fake = reinterpret_cast<FakeDir*>(dir);
  return dirs_.count(fake) ? fake : nullptr;
}

FakeDir* FakeDirs::Remove(DIR* dir) {
  if (!Any()) return nullptr;
  std::lock_guard lock(mutex_);
  auto* fake = reinterpret_cast<FakeDir*>(dir);
  if (!dirs_.erase(fake)) return nullptr;
  count_.store(dirs_.size(), std::memory_order_release);
  return fake;
}

dirent64 MakeDirEntry(const std::string& name, unsigned char type, const std::string& path,
                      long position) {
  dirent64 entry{};
  // Inode numbers of sysfs are small; these stay clear of 0, which readdir users skip.
  entry.d_ino = (std::hash<std::string>{}(path)&0xffffffffu) | 0x100000000u;
  entry.d_off = position;
  entry.d_type = type;
  const size_t n = std::min(name.size(), sizeof entry.d_name - 1);
  std::memcpy(entry.d_name, name.data(), n);
  entry.d_name[n] = '\0';
  const size_t used = offsetof(dirent64, d_name) + n + 1;
  // The record length is rounded up to a multiple of 8. For example, with a name offset of 19 and
  // a 5-character name, 25 bytes are used and d_reclen becomes 32.
  entry.d_reclen = static_cast<unsigned short>((used + 7) / 8 * 8);
  return entry;
}

}  // namespace dorvex::vdrive::preload
