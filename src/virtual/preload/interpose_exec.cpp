// The exec family: a program replacing its image ends the drives of this process (the new
// program starts with fresh ones), so what they hold is read back first when asked
// (DORVEX_VDRIVE_READBACK). The C library's exec functions call each other internally,
// so each is taken over.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdarg>
#include <vector>

#include "virtual/preload/interpose.h"
#include "virtual/preload/readback.h"

namespace {

template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// The arguments of an execl form after `first`, up to the null pointer; `envp` takes the
// pointer after it for execle.
std::vector<char*> Arguments(const char* first, va_list args, char* const** envp) {
  std::vector<char*> argv{const_cast<char*>(first)};
  while (argv.back() != nullptr) argv.push_back(va_arg(args, char*));
  if (envp != nullptr) *envp = va_arg(args, char* const*);
  return argv;
}

}  // namespace

using dorvex::vdrive::preload::Fail;
using dorvex::vdrive::preload::ReadBackNow;

DORVEX_EXPORT int execve(const char* path, char* const argv[], char* const envp[]) {
  ReadBackNow();
  const auto fn = Next<int (*)(const char*, char* const*, char* const*)>("execve");
  return fn ? fn(path, argv, envp) : Fail(-ENOSYS);
}

DORVEX_EXPORT int execv(const char* path, char* const argv[]) {
  ReadBackNow();
  const auto fn = Next<int (*)(const char*, char* const*)>("execv");
  return fn ? fn(path, argv) : Fail(-ENOSYS);
}

DORVEX_EXPORT int execvp(const char* file, char* const argv[]) {
  ReadBackNow();
  const auto fn = Next<int (*)(const char*, char* const*)>("execvp");
  return fn ? fn(file, argv) : Fail(-ENOSYS);
}

DORVEX_EXPORT int execvpe(const char* file, char* const argv[], char* const envp[]) {
  ReadBackNow();
  const auto fn = Next<int (*)(const char*, char* const*, char* const*)>("execvpe");
  return fn ? fn(file, argv, envp) : Fail(-ENOSYS);
}

DORVEX_EXPORT int fexecve(int fd, char* const argv[], char* const envp[]) {
  ReadBackNow();
  const auto fn = Next<int (*)(int, char* const*, char* const*)>("fexecve");
  return fn ? fn(fd, argv, envp) : Fail(-ENOSYS);
}

DORVEX_EXPORT int execl(const char* path, const char* arg, ...) {
  va_list args;
  va_start(args, arg);
  const std::vector<char*> argv = Arguments(arg, args, nullptr);
  va_end(args);
  return execv(path, argv.data());
}

DORVEX_EXPORT int execlp(const char* file, const char* arg, ...) {
  va_list args;
  va_start(args, arg);
  const std::vector<char*> argv = Arguments(arg, args, nullptr);
  va_end(args);
  return execvp(file, argv.data());
}

DORVEX_EXPORT int execle(const char* path, const char* arg, ...) {
  va_list args;
  va_start(args, arg);
  char* const* envp = nullptr;
  const std::vector<char*> argv = Arguments(arg, args, &envp);
  va_end(args);
  return execve(path, argv.data(), envp);
}
