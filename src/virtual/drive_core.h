#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "drive/sense.h"
#include "system/clock.h"
#include "virtual/disc.h"
#include "virtual/drive_model.h"
#include "virtual/measure/measure_state.h"
#include "virtual/profile_loader.h"
#include "virtual/write_state.h"

namespace dorvex::vdrive {

enum class Spindle : uint8_t { Stopped, SpinningUp, Spinning };

// Media event codes of GET EVENT STATUS NOTIFICATION.
enum class MediaEvent : uint8_t { None = 0, EjectRequest = 1, NewMedia = 2, MediaRemoval = 3 };

// Mode page 05h (write parameters), kept by the drive: 2 header bytes and 50 parameter bytes.
inline constexpr size_t kWriteParametersLength = 52;

// Page 05h as the drive starts: buffer underrun protection on, track at once, Mode 1 data.
std::array<uint8_t, kWriteParametersLength> DefaultWriteParameters();

// What the drive remembers between commands.
struct DriveState {
  bool trayOpen = false;
  std::optional<Disc> disc;  // in the drive, or on the open tray
  Spindle spindle = Spindle::Spinning;
  int64_t readyAt = 0;       // clock time a spinning-up drive is ready
  bool discChanged = false;  // a unit attention is due once the disc is ready
  std::optional<Sense> unitAttention;
  Sense lastSense;  // of the last command; REQUEST SENSE reports it
  MediaEvent mediaEvent = MediaEvent::None;
  bool preventRemoval = false;
  std::array<uint8_t, kWriteParametersLength> writeParameters = DefaultWriteParameters();
  uint16_t readSpeedRequest = 0xFFFF;  // kB/s; FFFFh: as fast as possible
  uint16_t writeSpeedRequest = 0xFFFF;
  uint8_t rotationControl = 0;  // 0 CLV, 1 CAV
  RegionState region;
  uint8_t booktypeSetting = 0;  // 0 normal, 1 DVD-ROM, 2 DVD+RW
  uint32_t head = 0;            // block under the pick-up
  // Writing in progress, flushes, closes and formats (write_model.h; WriteHead() there tells
  // where the laser writes).
  WriterState writer;
  MeasureState measure;  // playback and the vendor measuring mode (measure/)
};

// The drive's model, state and clock, shared by the command handlers.
class DriveCore {
 public:
  explicit DriveCore(Profile profile);

  const DriveModel& Model() const { return model_; }
  uint64_t Seed() const { return seed_; }
  DriveState& State() { return state_; }
  const DriveState& State() const { return state_; }
  VirtualClock& Clock() { return clock_; }
  // Reused answer buffer.
  std::vector<uint8_t>& Scratch() { return scratch_; }

  // Moves time-driven state on to the clock's present: a spin-up that has finished makes
  // the drive ready and raises the unit attention of a changed disc.
  void Update();
  // The disc, when the drive can read it (tray closed, spun up or stopped, a medium it
  // reads); null otherwise.
  const Disc* ReadableDisc() const;
  Disc* MutableReadableDisc();
  // GOOD when a readable disc is ready for access, else the not-ready sense.
  Sense MediumStatus() const;
  // The profile the drive reports for the loaded disc (0 when none).
  uint16_t CurrentProfile() const;
  // Starts the spindle for a command that needs the disc; the seconds it took.
  double SpinForAccess();

  // Mechanics, also used directly by tests and the front ends.
  // Each gives the seconds the tray takes; the spin-up after a close runs on by itself.
  double OpenTray();
  double CloseTray();
  // A user swapping the disc (or taking it out): with the tray closed the drive spins the
  // new disc up and reports the change once it is ready.
  void ReplaceDisc(std::optional<Disc> disc);

 private:
  DriveModel model_;
  uint64_t seed_;
  DriveState state_;
  VirtualClock clock_;
  std::vector<uint8_t> scratch_;
};

}  // namespace dorvex::vdrive
