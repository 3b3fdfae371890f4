#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "drive/atapi_device.h"
#include "drive/kinds.h"

// What the pages show for the disc in the selected drive: captions, speed lists, the disc
// description and the transfer-rate chart's axes. Worked out from the drive, shown by the window.
namespace dorvex::ui {

struct DiscSetup {
  DiscKind kind = DiscKind::kNoMedia;
  bool isDvd = false;
  bool blank = false;     // nothing recorded yet: the performance test writes it
  bool writable = false;  // a next writable address: the ATER/ADER scan can write first
  uint8_t layers = 0;
  std::string label1 = "C1", label2 = "C2";  // error-rate rows and charts
  std::string grooveTitle1 = "ATER %", grooveTitle2 = "Cont. ATER";
  std::vector<std::string> speeds;  // "Max", "1x", ...
  std::string description;          // without the "(k) " prefix
  std::string perfTitle = "CD Transfer Rate";
  int perfBottomMax = 100;
  int perfLeftMax = 60;
  bool layerSeekEnabled = false;

  // "(k) description", the text of status panel 1.
  std::string DiscStatus() const;
};

// The 12 CD and the 8 DVD entries of the speed lists.
const std::vector<std::string>& CdSpeedEntries();
const std::vector<std::string>& DvdSpeedEntries();
// A stored speed index for a list of `count` entries: negative or too large selects "Max".
int SpeedIndexFor(int32_t stored, size_t count);
// The speed in X of a list entry: 0 for "Max", else the number before the "x".
float SpeedOfEntry(const std::string& entry);

// Asks the selected drive about its disc; `stop` ends the wait for a drive becoming ready.
DiscSetup DescribeDisc(AtapiDevice& dev, const std::atomic<bool>* stop = nullptr);
// The description of an empty drive, before any drive was asked.
DiscSetup NoDiscSetup();

}  // namespace dorvex::ui
