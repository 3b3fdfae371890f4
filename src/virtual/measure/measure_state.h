#pragma once

#include <cstdint>
#include <vector>

// What the pick-up's playback and the vendor measuring mode keep between commands.
namespace dorvex::vdrive {

// The pick-up plays the disc (or follows the groove of a blank one) on its own between
// commands; its position is brought up to date whenever a measuring command looks at it.
struct PlaybackState {
  bool started = false;
  double position = 0;  // block reached, with the part of the next one already played
  int64_t atNanos = 0;  // drive time `position` holds for
  // The head position the playback last left in DriveState: any other value means another
  // command (a seek, a read, a write) moved the pick-up, and playback starts again there.
  uint32_t leftHead = 0;
  uint32_t runFrom = 0;         // where the last repositioning put it
  uint32_t run = 0;             // repositionings so far; a jump defect fires once per run
  std::vector<uint32_t> fired;  // per defect of the disc: run + 1 it last fired in, 0 never
  int64_t lockNanos = 0;        // CD time codes read as 00:00:00 until the decoder locks
};

enum class MeasureMode : uint8_t { ErrorRate = 0, Groove = 1 };

struct MeasureState {
  PlaybackState play;
  MeasureMode mode = MeasureMode::ErrorRate;
  bool counting = false;     // between DiagSession (0) and DiagSession (1)
  bool grooveArmed = false;  // DiagNextAtip seen: groove errors count from armPosition
  uint32_t armPosition = 0;
  int64_t grooveLockNanos = 0;  // CD: ATIP time codes read as 00:00:00 until then
};

}  // namespace dorvex::vdrive
