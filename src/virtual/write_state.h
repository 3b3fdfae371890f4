#pragma once

#include <cstdint>
#include <vector>

// What the drive remembers about writing between commands (part of DriveState).
namespace dorvex::vdrive {

// Work the drive goes on with after an immediate command returned; commands that need the
// disc meanwhile get 02/04/08 (flushing its buffer), 02/04/07 (closing) or 02/04/04
// (formatting).
enum class WriterWork : uint8_t { None, Flushing, Closing, Formatting, Blanking };

struct WriterState {
  // A recording: from the first WRITE of a track until the track is closed.
  bool recording = false;
  bool simulated = false;  // test write: the laser stays at read power, the disc is unchanged
  uint32_t hostNext = 0;   // where the next WRITE must continue (sequential media)
  // The laser: the block it writes next (fractional while moving) and the clock time that
  // position holds for. It follows the data in the buffer, from laserReadyAt on (the power
  // calibration before a recording starts).
  double laserPos = 0;
  int64_t laserTime = 0;
  int64_t laserReadyAt = 0;
  uint32_t bufferEnd = 0;  // one past the last block taken into the buffer

  WriterWork work = WriterWork::None;
  int64_t workUntil = 0;
  // A format sent with the immediate bit: applied to the disc once it has run its time.
  uint8_t pendingFormat = 0;  // format type; meaningful while work is Formatting

  // RESERVE TRACK: the size of the track the next recording opens (0: none reserved).
  uint32_t reservedBlocks = 0;
  // Session at once on CD: the cue sheet sent for the coming session, and the first address
  // its data starts at (the pre-gap of track 1, before block 0).
  bool haveCueSheet = false;
  int32_t cueStart = 0;
  struct CueTrack {
    uint32_t start = 0;    // index 01
    uint8_t dataForm = 0;  // of the cue sheet entry
  };
  std::vector<CueTrack> cueTracks;
  uint8_t cuePregapForm = 0;
  // Background format of a DVD+RW: formatted up to this block; the rest follows while the
  // drive is idle.
  bool backgroundFormat = false;
  double formattedUpTo = 0;
  int64_t formatTime = 0;
};

}  // namespace dorvex::vdrive
