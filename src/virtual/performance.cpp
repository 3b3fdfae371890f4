/*
 * Turns a drive model and a loaded disc into speeds and mechanical times. A block's radius follows
 * from its share of a full disc's area, and read speed, spindle limit and seek time all scale with
 * it. A write speed is first picked from the offered list, then shaped by its strategy (CLV, zoned
 * CLV, CAV) and any poor zone of the disc.
 */
#include "virtual/performance.h"

#include <algorithm>
#include <cmath>

namespace dorvex::vdrive {

namespace {

// Blocks of a full disc (layer), which reach the outer edge.
constexpr double kCdFullFrames = 360000.0;
// A full layer's blocks reach kOuterMm, so they are the denominators of RadiusMm.
constexpr double kDvdFullLayer = 2298496.0;
constexpr double kDvdFullDualLayer = 2086912.0;
// Every seek of a non-zero distance pays this.
constexpr double kSettleSeconds = 0.002;
// The part of a stroke's time that any seek beyond a short jump pays (access and settling);
// it grows in over the first 2 % of the radius, so a jump of a few tracks stays short.
constexpr double kAccessShare = 0.15;
// The access share grows linearly and reaches its full 15 % at 2 % of the stroke.
constexpr double kAccessRamp = 0.02;
// Requests in kB/s name speeds a little below the exact multiple (8x CD is 1408, 7.98x).
constexpr double kSpeedTolerance = 1.01;

// The cap of a poor disc's outer zone at a block; `top` where there is none.
double PoorZoneCap(const Disc& disc, uint32_t lba, double top) {
  if (!disc.poorZone || lba < disc.poorZoneStart) return top;
  // With no cap speed set, the zone runs at half the speed, e.g. 16x becomes 8x.
  return disc.poorZoneX > 0 ? std::min(top, disc.poorZoneX) : top / 2;
}

}  // namespace

uint16_t ToKBps(double x, bool dvd) {
  // E.g. 48x CD is 8467.2, which rounds to 8467. The result is clamped to 16 bits.
  const double kbps = std::round(x * (dvd ? kDvdKBpsPerX : kCdKBpsPerX));
  return static_cast<uint16_t>(std::clamp(kbps, 0.0, 65535.0));
}

double FromKBps(uint32_t kbps, bool dvd) {
  return kbps / (dvd ? kDvdKBpsPerX : kCdKBpsPerX);
}

double MaxReadX(const DriveModel& drive, const Disc* disc) {
  return drive.Speeds(disc ? disc->media : Media::CdRom).readX;
}

std::vector<double> WriteSpeedsX(const DriveModel& drive, const Disc* disc) {
  const Media media = disc ? disc->media : Media::CdR;
  const std::vector<double>& all = drive.Speeds(media).writeX;
  // Without a disc, a rating or drive speeds, the whole list is offered.
  if (!disc || disc->ratedSpeed <= 0 || all.empty()) return all;
  std::vector<double> offered;
  for (double x : all) {
    // The 1e-9 margin keeps a rated 8 from missing an 8.0 speed through rounding.
    if (x <= disc->ratedSpeed + 1e-9) offered.push_back(x);
  }
  // A disc rated below every speed still gets the list's last, slowest one.
  if (offered.empty()) offered.push_back(all.back());
  return offered;
}

bool IsCavSpeed(double x, bool dvd) {
  return x >= (dvd ? 12.0 : 32.0);
}

double RadiusMm(const Disc& disc, uint32_t lba) {
  double inner = kCdInnerMm;
  double fraction = 0;
  if (IsCd(disc.media)) {
    // The CD fraction counts from 00:00:00, hence +150, out of 360000 frames.
    fraction = (lba + 150.0) / kCdFullFrames;
  } else {
    inner = kDvdInnerMm;
    double position = lba;
    if (disc.layers > 1 && lba >= disc.layer0Size) {
      const double k = lba - disc.layer0Size;
      // On an opposite track path, layer 1 runs back outwards to inwards: k blocks into it sit
      // where layer0Size - 1 - k does on layer 0.
      position = disc.oppositeTrackPath ? disc.layer0Size - 1.0 - k : k;
    }
    fraction = std::max(0.0, position) / (disc.layers > 1 ? kDvdFullDualLayer : kDvdFullLayer);
  }
  fraction = std::clamp(fraction, 0.0, 1.05);
  // Equal area per block gives r = sqrt(inner² + f(outer² - inner²)), e.g. a CD at f = 0.5 is at
  // about 44.7 mm.
  return std::sqrt(inner * inner + fraction * (kOuterMm * kOuterMm - inner * inner));
}

double ReadXAt(const DriveModel& drive, const Disc& disc, uint16_t requestKBps, uint32_t lba) {
  const bool dvd = IsDvd(disc.media);
  const double maxX = MaxReadX(drive, &disc);
  // The CAV ceiling at the inner edge of a CD is, e.g., 48x × 25 / 58, about 20.7x.
  const double cavX = PoorZoneCap(disc, lba, maxX * RadiusMm(disc, lba) / kOuterMm);
  if (requestKBps == 0xFFFF) return std::max(cavX, 1.0);
  // Never below 1x.
  return std::max(std::min(FromKBps(requestKBps, dvd), cavX), 1.0);
}

double BlocksPerX(bool dvd) {
  return dvd ? kDvdBlocksPerX : kCdBlocksPerX;
}

double SpindleLimitX(const DriveModel& drive, const Disc& disc, uint32_t lba) {
  double top = drive.Speeds(IsCd(disc.media) ? Media::CdRom : Media::DvdRom).readX;
  // Falls back to the medium's own top read speed when the drive has none for pressed discs.
  if (top <= 0) top = MaxReadX(drive, &disc);
  return top * RadiusMm(disc, lba) / kOuterMm;
}

double ChosenWriteX(const DriveModel& drive, const Disc& disc, uint16_t requestKBps) {
  const std::vector<double> offered = WriteSpeedsX(drive, &disc);
  if (offered.empty()) return 0;
  if (requestKBps == 0xFFFF) return offered.front();
  // With the tolerance, 1408 kB/s (7.98x) reaches 8.06 and so picks 8x.
  const double wanted = FromKBps(requestKBps, IsDvd(disc.media)) * kSpeedTolerance;
  for (double x : offered) {
    if (x <= wanted) return x;
  }
  // A request below every offer gets the slowest.
  return offered.back();
}

WriteStrategy StrategyFor(const DriveModel& drive, const Disc& disc, double x) {
  // A speed the spindle reaches at the innermost block can be kept over the whole disc.
  if (x <= SpindleLimitX(drive, disc, 0) * kSpeedTolerance) return WriteStrategy::Clv;
  return IsCavSpeed(x, IsDvd(disc.media)) ? WriteStrategy::Cav : WriteStrategy::Zclv;
}

double WriteXAt(const DriveModel& drive, const Disc& disc, uint16_t requestKBps, uint32_t lba) {
  const double x = ChosenWriteX(drive, disc, requestKBps);
  if (x <= 0) return 0;
  const double limit = SpindleLimitX(drive, disc, lba);
  double speed = x;
  switch (StrategyFor(drive, disc, x)) {
    case WriteStrategy::Clv:
      break;
    case WriteStrategy::Cav:
      speed = std::min(x, limit);
      break;
    case WriteStrategy::Zclv: {
      // The drive's own speed steps for the medium, fastest first.
      const std::vector<double>& steps = drive.Speeds(disc.media).writeX;
      speed = steps.empty() ? x : steps.back();
      for (double step : steps) {
        // Takes the first step at or below x that the spindle reaches here. The default is the
        // slowest step.
        if (step <= x && step <= limit * kSpeedTolerance) {
          speed = step;
          break;
        }
      }
      break;
    }
  }
  // Never below 0.5x.
  return std::max(PoorZoneCap(disc, lba, speed), 0.5);
}

double WriteSeconds(const DriveModel& drive, const Disc& disc, uint16_t requestKBps, uint32_t lba,
                    uint32_t blocks) {
  const double x = WriteXAt(drive, disc, requestKBps, lba);
  if (x <= 0) return 0;
  return blocks / (x * BlocksPerX(IsDvd(disc.media)));
}

double ReadSeconds(const DriveModel& drive, const Disc& disc, uint16_t requestKBps, uint32_t lba,
                   uint32_t blocks) {
  const double perX = IsDvd(disc.media) ? kDvdBlocksPerX : kCdBlocksPerX;
  return blocks / (ReadXAt(drive, disc, requestKBps, lba) * perX);
}

double SeekSeconds(const DriveModel& drive, const Disc& disc, uint32_t from, uint32_t to) {
  if (from == to) return 0;
  const double inner = IsCd(disc.media) ? kCdInnerMm : kDvdInnerMm;
  // The stroke is a fraction of the usable radius, capped at 1.
  const double stroke = std::abs(RadiusMm(disc, to) - RadiusMm(disc, from)) / (kOuterMm - inner);
  const double d = std::min(stroke, 1.0);
  const double share =
      (1 - kAccessShare) * std::sqrt(d) + kAccessShare * std::min(1.0, d / kAccessRamp);
  // E.g. a stroke of 0.01 pays 0.85 × 0.1 + 0.15 × 0.5 = 0.16 of the full stroke time.
  double seconds = kSettleSeconds + drive.fullStrokeMs / 1000.0 * share;
  if (disc.LayerOf(from) != disc.LayerOf(to)) seconds += drive.layerJumpMs / 1000.0;
  return seconds;
}

}  // namespace dorvex::vdrive
