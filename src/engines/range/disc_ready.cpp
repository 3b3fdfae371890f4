/*
 * Holds the status helper, which does nothing when no callback is given, and the readiness check
 * that both disc size detectors run first.
 */
#include "engines/range/disc_ready.h"

#include "drive/tables/sense_table.h"

namespace dorvex {

void SayStatus(const StatusFunction& status, const std::string& text) {
  if (status) status(text);
}

bool DiscReadyToMeasure(AtapiDevice& dev, const StatusFunction& status,
                        const std::string& detecting, const std::atomic<bool>* stop) {
  SayStatus(status, detecting);
  dev.WaitReady(60, stop);
  // The result of WaitReady is not used; this second ask decides, so a wait that timed out or was
  // stopped still succeeds if the drive is ready by now.
  if (!dev.TestUnitReady()) {
    SayStatus(status, SenseText(dev));
    return false;
  }
  SayStatus(status, "");
  return true;
}

}  // namespace dorvex
