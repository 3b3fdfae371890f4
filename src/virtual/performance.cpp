#include "virtual/performance.h"

#include <algorithm>
#include <cmath>

namespace dorvex::vdrive {

namespace {

constexpr double kCdInnerMm = 25.0;
constexpr double kDvdInnerMm = 24.0;
constexpr double kOuterMm = 58.0;
// Blocks of a full disc (layer), which reach the outer edge.
constexpr double kCdFullFrames = 360000.0;
constexpr double kDvdFullLayer = 2298496.0;
constexpr double kDvdFullDualLayer = 2086912.0;
constexpr double kCdBlocksPerX = 75.0;
constexpr double kDvdBlocksPerX = kDvdKBpsPerX * 1000.0 / 2048.0;
constexpr double kSettleSeconds = 0.002;
constexpr double kLayerJumpSeconds = 0.025;

}  // namespace

uint16_t ToKBps(double x, bool dvd) {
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
  if (!disc || disc->ratedSpeed <= 0 || all.empty()) return all;
  std::vector<double> offered;
  for (double x : all) {
    if (x <= disc->ratedSpeed + 1e-9) offered.push_back(x);
  }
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
    fraction = (lba + 150.0) / kCdFullFrames;
  } else {
    inner = kDvdInnerMm;
    double position = lba;
    if (disc.layers > 1 && lba >= disc.layer0Size) {
      const double k = lba - disc.layer0Size;
      position = disc.oppositeTrackPath ? disc.layer0Size - 1.0 - k : k;
    }
    fraction = std::max(0.0, position) / (disc.layers > 1 ? kDvdFullDualLayer : kDvdFullLayer);
  }
  fraction = std::clamp(fraction, 0.0, 1.05);
  return std::sqrt(inner * inner + fraction * (kOuterMm * kOuterMm - inner * inner));
}

double ReadXAt(const DriveModel& drive, const Disc& disc, uint16_t requestKBps, uint32_t lba) {
  const bool dvd = IsDvd(disc.media);
  const double maxX = MaxReadX(drive, &disc);
  const double cavX = maxX * RadiusMm(disc, lba) / kOuterMm;
  if (requestKBps == 0xFFFF) return std::max(cavX, 1.0);
  return std::max(std::min(FromKBps(requestKBps, dvd), cavX), 1.0);
}

double ReadSeconds(const DriveModel& drive, const Disc& disc, uint16_t requestKBps, uint32_t lba,
                   uint32_t blocks) {
  const double perX = IsDvd(disc.media) ? kDvdBlocksPerX : kCdBlocksPerX;
  return blocks / (ReadXAt(drive, disc, requestKBps, lba) * perX);
}

double SeekSeconds(const DriveModel& drive, const Disc& disc, uint32_t from, uint32_t to) {
  if (from == to) return 0;
  const double inner = IsCd(disc.media) ? kCdInnerMm : kDvdInnerMm;
  const double stroke = std::abs(RadiusMm(disc, to) - RadiusMm(disc, from)) / (kOuterMm - inner);
  double seconds = kSettleSeconds + drive.fullStrokeMs / 1000.0 * std::sqrt(std::min(stroke, 1.0));
  if (disc.LayerOf(from) != disc.LayerOf(to)) seconds += kLayerJumpSeconds;
  return seconds;
}

}  // namespace dorvex::vdrive
