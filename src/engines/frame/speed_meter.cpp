/*
 * Turns block positions into a read speed at 2 KB per block: 500 blocks in 0.5 s give 2000 KB/s.
 */
#include "engines/frame/speed_meter.h"

namespace dorvex {

bool SpeedMeter::Update(int64_t position, float& kbPerSecond, bool restart) {
  if (position < reference_ + window_) return false;
  // The first window after a reset only sets the reference.
  if (reference_ != 0) {
    const double seconds = timer_.LapSeconds();
    if (seconds > 0.0) {
      kbPerSecond = static_cast<float>(static_cast<double>(position - reference_) * 2.0 / seconds);
    }
  }
  reference_ = position;
  if (restart) timer_.Start(true);
  return true;
}

}  // namespace dorvex
