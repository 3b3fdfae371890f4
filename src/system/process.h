#pragma once

namespace dorvex {

// This process's id (getpid; GetCurrentProcessId on Windows).
long CurrentProcessId();
// Whether a process with this id is running (one we may not signal counts as running).
bool ProcessIsRunning(long pid);

}  // namespace dorvex
