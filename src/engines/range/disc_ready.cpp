#include "engines/range/disc_ready.h"

#include "drive/tables/sense_table.h"

namespace dorvex {

void SayStatus(StatusBar* status, const std::string& text) {
  if (status != nullptr) status->SetStatusText(text);
}

bool DiscReadyToMeasure(AtapiDevice& dev, StatusBar* status, const std::string& detecting) {
  SayStatus(status, detecting);
  dev.WaitReady(60);
  if (!dev.TestUnitReady()) {
    SayStatus(status, SenseText(dev));
    return false;
  }
  SayStatus(status, "");
  return true;
}

}  // namespace dorvex
