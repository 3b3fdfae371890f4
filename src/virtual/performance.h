#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "virtual/disc.h"
#include "virtual/drive_model.h"

// Speeds, radii and mechanical times of the emulated drive: what a command costs on its clock.
namespace dorvex::vdrive {

inline constexpr double kCdKBpsPerX = 176.4;
inline constexpr double kDvdKBpsPerX = 1385.0;
// Blocks a second at 1x.
inline constexpr double kCdBlocksPerX = 75.0;
inline constexpr double kDvdBlocksPerX = kDvdKBpsPerX * 1000.0 / 2048.0;
// The radii of the first and the last block of a full disc, in millimetres.
inline constexpr double kCdInnerMm = 25.0;
inline constexpr double kDvdInnerMm = 24.0;
inline constexpr double kOuterMm = 58.0;

// Seconds as the clock's nanoseconds, rounded.
inline int64_t Nanos(double seconds) {
  return static_cast<int64_t>(std::llround(seconds * 1e9));
}

// X to kB/s as drives report it (48x CD is 8467 kB/s, 16x DVD 22160), at most FFFFh.
uint16_t ToKBps(double x, bool dvd);
double FromKBps(uint32_t kbps, bool dvd);

// The fastest read of the loaded medium (the CD-ROM speed when there is none).
double MaxReadX(const DriveModel& drive, const Disc* disc);
// The write speeds offered for the loaded medium, fastest first: the drive's speeds the disc
// is rated for (its slowest one when none is). With no disc, the drive's CD-R speeds.
std::vector<double> WriteSpeedsX(const DriveModel& drive, const Disc* disc);
// Fast speeds are reached only by turning at constant angular velocity.
bool IsCavSpeed(double x, bool dvd);

// Distance of a block from the centre of the disc, in millimetres.
double RadiusMm(const Disc& disc, uint32_t lba);
// Reading speed at a block: the requested speed (kB/s, FFFFh for the maximum) up to what the
// spindle reaches there at the drive's top speed (constant angular velocity).
double ReadXAt(const DriveModel& drive, const Disc& disc, uint16_t requestKBps, uint32_t lba);
double ReadSeconds(const DriveModel& drive, const Disc& disc, uint16_t requestKBps, uint32_t lba,
                   uint32_t blocks);

// 2048-byte blocks a second at 1x: 75 on CD, 676.3 on DVD.
double BlocksPerX(bool dvd);
// The most the spindle allows at a block: the drive's top speed for pressed discs of the kind
// (48x CD, 16x DVD on the writer) scaled by the radius, reached at the outer edge.
double SpindleLimitX(const DriveModel& drive, const Disc& disc, uint32_t lba);

// How the drive turns the disc while writing at a speed.
enum class WriteStrategy : uint8_t {
  Clv,   // constant linear velocity: the speed all over the disc
  Zclv,  // zones of constant linear velocity: the fastest of the drive's speeds the spindle
         // allows there, stepping up outwards
  Cav,   // constant angular velocity up to the speed (partial CAV when it is reached early)
};
// The speed the drive writes the loaded disc at for a request (kB/s, FFFFh the fastest): the
// fastest speed it offers for the disc at or below the request, else the slowest one.
double ChosenWriteX(const DriveModel& drive, const Disc& disc, uint16_t requestKBps);
WriteStrategy StrategyFor(const DriveModel& drive, const Disc& disc, double x);
// The writing speed at a block, by the strategy of the chosen speed and any poor zone.
double WriteXAt(const DriveModel& drive, const Disc& disc, uint16_t requestKBps, uint32_t lba);
double WriteSeconds(const DriveModel& drive, const Disc& disc, uint16_t requestKBps, uint32_t lba,
                    uint32_t blocks);
// Moving the pick-up between two blocks: settle time plus a stroke growing with the square root
// of the radial distance and a fixed access share (full stroke: the model's time), and the
// model's layer jump when the layer changes.
double SeekSeconds(const DriveModel& drive, const Disc& disc, uint32_t from, uint32_t to);

}  // namespace dorvex::vdrive
