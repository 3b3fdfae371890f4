#pragma once

// Pacing makes virtual drives as slow as real ones (VirtualClock's pace). Once the user has
// asked the program to stop, no one should wait for it: every virtual clock of the process
// then runs as fast as possible, a sleep for its pace already under way included.
namespace dorvex {

void StopVirtualPacing();
bool VirtualPacingStopped();

}  // namespace dorvex
