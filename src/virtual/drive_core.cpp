/*
 * Keeps the emulated drive's mechanics in step with a virtual clock. The constructor, tray moves
 * and disc swaps put the spindle in SpinningUp with a readyAt time, and Update, run before each
 * command, turns that into Spinning or Stopped once the clock passes it. A disc loaded during that
 * wait raises its medium-changed unit attention and new-media event only then. ReadableDisc,
 * MediumStatus and CurrentProfile read the same state, so a disc on an open tray or still spinning
 * up is not ready.
 */
#include "virtual/drive_core.h"

#include <chrono>

#include "virtual/sense_codes.h"
#include "virtual/write_model.h"

namespace dorvex::vdrive {

namespace {

// How long a drive whose tray closed empty looks for a disc.
constexpr double kEmptyProbeSeconds = 0.5;

// Truncates toward zero, so 1.5 s becomes 1500000000 ns and any fraction of a nanosecond is
// dropped.
int64_t NanosDown(double seconds) {
  return static_cast<int64_t>(seconds * 1e9);
}

}  // namespace

DriveCore::DriveCore(Profile profile) : model_(std::move(profile.drive)), seed_(profile.seed) {
  state_.disc = std::move(profile.disc);
  state_.region = model_.region;
  // A stuck-open tray starts open, so a drive built with a disc on it starts Stopped and not
  // ready.
  state_.trayOpen = model_.tray == TrayMechanism::StuckOpen;
  state_.spindle = state_.disc && !state_.trayOpen ? Spindle::Spinning : Spindle::Stopped;
  // Until readyAt the drive answers becoming-ready; discChanged stays false here, so finishing
  // this start-up raises no unit attention.
  if (state_.spindle == Spindle::Spinning && model_.startUpSeconds > 0) {
    state_.spindle = Spindle::SpinningUp;
    state_.readyAt = clock_.NowNanos() + NanosDown(model_.startUpSeconds);
  }
  scratch_.reserve(64 * 1024);
}

void DriveCore::Update() {
  // Writer work is settled on every call, before the early return below, even when nothing is
  // spinning up.
  SettleWriter(*this);
  if (state_.spindle != Spindle::SpinningUp || clock_.NowNanos() < state_.readyAt) return;
  // Rechecks the disc because ReplaceDisc may have taken it out during the spin-up; an empty drive
  // ends Stopped after its probe.
  state_.spindle = state_.disc && !state_.trayOpen ? Spindle::Spinning : Spindle::Stopped;
  if (state_.discChanged && state_.disc) {
    state_.unitAttention = sense::kMediumMayHaveChanged;
    state_.mediaEvent = MediaEvent::NewMedia;
  }
  // Cleared whether or not a disc is present, so a load raises its attention at most once.
  state_.discChanged = false;
}

const Disc* DriveCore::ReadableDisc() const {
  if (!state_.disc || state_.trayOpen || state_.spindle == Spindle::SpinningUp) return nullptr;
  // A stopped spindle still counts as readable; SpinForAccess starts it when a command needs the
  // medium.
  return model_.Reads(state_.disc->media) ? &*state_.disc : nullptr;
}

Disc* DriveCore::MutableReadableDisc() {
  return ReadableDisc() ? &*state_.disc : nullptr;
}

Sense DriveCore::MediumStatus() const {
  // The checks run in priority order: an open tray hides a spin-up, and an unreadable medium is
  // reported before any writer work.
  if (state_.trayOpen) return sense::kNoMediumTrayOpen;
  if (state_.spindle == Spindle::SpinningUp) return sense::kBecomingReady;
  if (!state_.disc) return sense::kNoMediumTrayClosed;
  if (!model_.Reads(state_.disc->media)) return sense::kIncompatibleMedium;
  if (state_.writer.work != WriterWork::None) return WorkSense(state_.writer.work);
  return sense::kGood;
}

uint16_t DriveCore::CurrentProfile() const {
  const Disc* disc = ReadableDisc();
  if (!disc) return 0;
  const uint16_t own = disc->Profile();
  if (model_.ListsProfile(own)) return own;
  // A drive that lacks the medium's own profile plays it as the read-only one.
  const uint16_t fallback = IsCd(disc->media) ? 0x08 : 0x10;
  return model_.ListsProfile(fallback) ? fallback : 0;
}

double DriveCore::SpinForAccess() {
  // Gives 0 when spinning, spinning up or without a readable disc, so only the first access after
  // a stop pays spinUpSeconds; the spindle becomes Spinning at once, not through readyAt.
  if (state_.spindle != Spindle::Stopped || !ReadableDisc()) return 0;
  state_.spindle = Spindle::Spinning;
  return model_.spinUpSeconds;
}

double DriveCore::OpenTray() {
  // Opening an open tray takes no time and keeps any pending event.
  if (state_.trayOpen) return 0;
  state_.trayOpen = true;
  state_.spindle = Spindle::Stopped;
  state_.writer = WriterState{};    // an open tray ends a recording and aborts a format
  state_.measure = MeasureState{};  // and ends measuring
  // A spin-up cut short this way raises no unit attention, but an attention already raised stays
  // pending.
  state_.discChanged = false;
  if (state_.disc) state_.mediaEvent = MediaEvent::MediaRemoval;
  return model_.trayOpenSeconds;
}

double DriveCore::CloseTray() {
  // A stuck-open tray stays open and the call takes no time.
  if (!state_.trayOpen || model_.tray == TrayMechanism::StuckOpen) return 0;
  state_.trayOpen = false;
  state_.spindle = Spindle::SpinningUp;
  const double settle = state_.disc ? model_.spinUpSeconds : kEmptyProbeSeconds;
  // With trayCloseSeconds 1.2 and spinUpSeconds 1.5 a disc is ready 2.7 s after the call, an empty
  // drive 1.7 s after; only the 1.2 s is returned.
  state_.readyAt = clock_.NowNanos() + NanosDown(model_.trayCloseSeconds + settle);
  state_.discChanged = state_.disc.has_value();
  return model_.trayCloseSeconds;
}

void DriveCore::ReplaceDisc(std::optional<Disc> disc) {
  const bool had = state_.disc.has_value();
  state_.disc = std::move(disc);
  // Writer and measure state belong to the old disc, so they are reset even with the tray open.
  state_.writer = WriterState{};
  state_.measure = MeasureState{};
  // With the tray open the disc just lies there; the spin-up after CloseTray notices it.
  if (state_.trayOpen) return;
  state_.spindle = Spindle::SpinningUp;
  state_.readyAt =
      clock_.NowNanos() + NanosDown(state_.disc ? model_.spinUpSeconds : kEmptyProbeSeconds);
  state_.discChanged = state_.disc.has_value();
  // Taking a disc out raises removal at once, while a new disc's event waits for the spin-up;
  // swapping one disc for another raises no removal.
  if (had && !state_.disc) state_.mediaEvent = MediaEvent::MediaRemoval;
}

std::array<uint8_t, kWriteParametersLength> DefaultWriteParameters() {
  std::array<uint8_t, kWriteParametersLength> p{};
  p[0] = 0x05;   // page code
  p[1] = 0x32;   // page length
  p[2] = 0x41;   // BUFE, track at once
  p[3] = 0x04;   // data track, uninterrupted
  p[4] = 0x08;   // Mode 1, 2048 bytes
  p[13] = 0x10;  // packet size 16
  p[15] = 150;   // audio pause length
  return p;
}

}  // namespace dorvex::vdrive
