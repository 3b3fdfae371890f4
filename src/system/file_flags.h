#pragma once

#include <fcntl.h>

// The open() flags the core uses that not every system has: 0 where a system lacks one, and
// the Windows ones that keep bytes as they are (no line-end translation) and keep handles
// from child processes.
namespace dorvex {

#ifdef _WIN32
inline constexpr int kOpenCloseOnExec = _O_NOINHERIT;
inline constexpr int kOpenBinary = _O_BINARY;
inline constexpr int kOpenNonBlocking = 0;
inline constexpr int kOpenNoControllingTerminal = 0;
#else
inline constexpr int kOpenCloseOnExec = O_CLOEXEC;
inline constexpr int kOpenBinary = 0;
inline constexpr int kOpenNonBlocking = O_NONBLOCK;
inline constexpr int kOpenNoControllingTerminal = O_NOCTTY;
#endif

}  // namespace dorvex
