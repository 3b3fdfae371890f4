#pragma once

#include <cstdint>
#include <vector>

#include "virtual/disc.h"
#include "virtual/drive_model.h"

// Speeds, radii and mechanical times of the emulated drive: what a command costs on its clock.
namespace dorvex::vdrive {

inline constexpr double kCdKBpsPerX = 176.4;
inline constexpr double kDvdKBpsPerX = 1385.0;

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
// Moving the pick-up between two blocks: settle time plus a stroke growing with distance, and a
// refocus when the layer changes.
double SeekSeconds(const DriveModel& drive, const Disc& disc, uint32_t from, uint32_t to);

}  // namespace dorvex::vdrive
