/*
 * Maps each write parameter set to a SetWriteMode preset number. Format preparation always passes
 * false for simulation and uses packet size 0. The other three sets follow `simulation` and share
 * pause length 150 and packet size 32.
 */
#include "engines/perf/write_sets.h"

#include "drive/commands/write_parameters.h"

namespace dorvex {

namespace {

constexpr uint16_t kPauseLength = 150;
constexpr uint32_t kPacketSize = 32;

}  // namespace

bool SetWriteSet(AtapiDevice& dev, WriteSet set, bool simulation) {
  switch (set) {
    case WriteSet::kTrackAtOnce:
      return SetWriteMode(dev, 7, simulation, false, kPauseLength, kPacketSize);
    case WriteSet::kIncremental:
      return SetWriteMode(dev, 12, simulation, false, kPauseLength, kPacketSize);
    case WriteSet::kFixedPacket:
      return SetWriteMode(dev, 0, simulation, false, kPauseLength, kPacketSize);
    case WriteSet::kFormatPreparation:
      return SetWriteMode(dev, 1, false, false, kPauseLength, 0);
  }
  // Reached only by a value outside the four named sets, which gets false.
  return false;
}

}  // namespace dorvex
