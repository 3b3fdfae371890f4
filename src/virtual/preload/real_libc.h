/*
 * Declares direct access to the C library functions that the preload library interposes. These
 * calls bypass the interposed versions, so the library's own file, directory and socket work is
 * not routed back through itself.
 */
#pragma once

#include <dirent.h>
#include <stdio.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>

// The C library's own functions, for the interposed ones to fall back on. Looked up once,
// on first use, past this library in the search order.
namespace dorvex::vdrive::preload::real {

// The mode is always required here, unlike in open(2); it is used only when the flags create a
// file.
int Open(const char* path, int flags, mode_t mode);
int OpenAt(int dirfd, const char* path, int flags, mode_t mode);
int Close(int fd);
int Dup(int fd);
int Dup2(int fd, int target);
int Dup3(int fd, int target, int flags);
// The argument is widened to long, so an int or a pointer argument fits in it.
int Fcntl(int fd, int command, long arg);
ssize_t Read(int fd, void* buffer, size_t size);
ssize_t Write(int fd, const void* buffer, size_t size);
ssize_t Pread(int fd, void* buffer, size_t size, off_t offset);
off_t Lseek(int fd, off_t offset, int whence);
// The request's argument is always passed as a single pointer.
int Ioctl(int fd, unsigned long request, void* arg);
int Stat(const char* path, struct stat* buffer);
int Lstat(const char* path, struct stat* buffer);
int Fstat(int fd, struct stat* buffer);
int FstatAt(int dirfd, const char* path, struct stat* buffer, int flags);
int Statx(int dirfd, const char* path, int flags, unsigned mask, struct statx* buffer);
int Access(const char* path, int mode);
int FaccessAt(int dirfd, const char* path, int mode, int flags);
ssize_t ReadLink(const char* path, char* buffer, size_t size);
ssize_t ReadLinkAt(int dirfd, const char* path, char* buffer, size_t size);
char* RealPath(const char* path, char* resolved);
DIR* OpenDir(const char* path);
DIR* FdOpenDir(int fd);
struct dirent64* ReadDir64(DIR* dir);
int CloseDir(DIR* dir);
int DirFd(DIR* dir);
void RewindDir(DIR* dir);
long TellDir(DIR* dir);
void SeekDir(DIR* dir, long position);
FILE* FOpen(const char* path, const char* mode);
FILE* FdOpen(int fd, const char* mode);
ssize_t RecvMsg(int fd, struct msghdr* message, int flags);
int RecvMmsg(int fd, struct mmsghdr* messages, unsigned count, int flags, struct timespec* timeout);

}  // namespace dorvex::vdrive::preload::real
