#pragma once

namespace dorvex {

// This process's id (getpid; GetCurrentProcessId on Windows).
long CurrentProcessId();
// Whether a process with this id is running (one we may not signal counts as running; one that
// has ended and waits to be reaped does not).
bool ProcessIsRunning(long pid);

}  // namespace dorvex
