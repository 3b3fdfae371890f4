/*
 * Builds the DiscSetup the pages show. It asks the drive for the disc kind and its blank and
 * writable state, then fills either the CD or the DVD captions, speed list, description and chart
 * limits. CD descriptions come from the ATIP lead-in and lead-out times, DVD ones from the media
 * id. The speed helpers turn a stored index into a valid list position and a list entry into an X
 * speed.
 */
#include "ui/main/disc_setup.h"

#include <cstdlib>

#include "drive/identify/disc_kind.h"
#include "drive/identify/disc_state.h"
#include "drive/identify/identify.h"

namespace dorvex::ui {

namespace {

// The ATIP lead-in of a CD with no ATIP: all three bytes FFh.
constexpr uint32_t kNoAtipLeadIn = 2575755;

// Strips spaces only, not other white space; an empty or all-space text becomes "".
std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::string CdDescription(AtapiDevice& dev, DiscKind kind) {
  if (kind == DiscKind::kUnknown) return "Unknown disc type";
  if (kind == DiscKind::kNoMedia) return "No disc";
  const std::string maker = " [" + DiscManufacturer(dev, kind) + "]";
  const uint32_t leadIn = AtipTime(dev, kAtipLeadIn);
  // A lead-in of zero or the no-ATIP value means the disc carries no usable ATIP times, and it is
  // shown as pressed.
  if (leadIn == 0 || leadIn == kNoAtipLeadIn) return "Pressed disc" + maker;
  // A recordable CD reads as "lead-in:lead-out [maker]", both times as plain numbers.
  return std::to_string(leadIn) + ":" + std::to_string(AtipTime(dev, kAtipLeadOut)) + maker;
}

std::string DvdDescription(AtapiDevice& dev, DiscKind kind) {
  std::string id;
  if (IsDvdPlusKind(kind)) {
    // The media id is trimmed, then the media type is joined to it directly. The outer trim
    // removes the type's trailing spaces too.
    id = Trim(Trim(ReadDvdPlusMediaId(dev)) + ReadDvdPlusMediaType(dev));
  } else {
    id = ReadDvdMinusMediaId(dev);
  }
  return id + " [" + DiscManufacturer(dev, kind) + "]";
}

}  // namespace

std::string DiscSetup::DiscStatus() const {
  // A code of 5 and "No disc" give "(5) No disc".
  return "(" + std::to_string(Code(kind)) + ") " + description;
}

const std::vector<std::string>& CdSpeedEntries() {
  static const std::vector<std::string> entries{"Max", "1x",  "2x",  "4x",  "8x",  "10x",
                                                "12x", "16x", "24x", "32x", "40x", "48x"};
  return entries;
}

const std::vector<std::string>& DvdSpeedEntries() {
  static const std::vector<std::string> entries{"Max", "1x", "2x", "4x", "6x", "8x", "12x", "16x"};
  return entries;
}

int SpeedIndexFor(int32_t stored, size_t count) {
  // With the 12 CD entries, a stored 15 or -1 gives 0 ("Max"), and a stored 3 gives 3 ("4x").
  return stored >= 0 && static_cast<size_t>(stored) < count ? stored : 0;
}

float SpeedOfEntry(const std::string& entry) {
  if (entry.empty() || entry == "Max") return 0.0f;
  // Drops the last character and parses the rest: "12x" gives 12. Text not starting with a number
  // gives 0 from strtof.
  return std::strtof(entry.substr(0, entry.size() - 1).c_str(), nullptr);
}

DiscSetup NoDiscSetup() {
  DiscSetup setup;
  setup.speeds = CdSpeedEntries();
  setup.description = "No disc";
  return setup;
}

DiscSetup DescribeDisc(AtapiDevice& dev, const std::atomic<bool>* stop) {
  DiscSetup setup;
  setup.kind = DetectDiscKind(dev, stop);
  setup.isDvd = IsDvdKind(setup.kind);
  // An empty drive is never asked about blank or writable state; both stay false.
  setup.blank = setup.kind != DiscKind::kNoMedia && DiscBlank(dev);
  // A next writable address below zero counts as none.
  setup.writable = setup.kind != DiscKind::kNoMedia && NextWritable(dev) >= 0;
  if (!setup.isDvd) {
    setup.speeds = CdSpeedEntries();
    setup.description = CdDescription(dev, setup.kind);
    return setup;
  }
  setup.label1 = "PI";
  setup.label2 = "PIF";
  setup.grooveTitle1 = "ADER %";
  setup.grooveTitle2 = "Cont. ADER";
  setup.speeds = DvdSpeedEntries();
  setup.description = DvdDescription(dev, setup.kind);
  setup.perfTitle = "DVD Transfer Rate";
  setup.perfLeftMax = 18;
  setup.layers = LayerCount(dev);
  // Only two or more layers enable layer seeking, which widens the transfer-rate chart's bottom
  // axis from 200 to 400.
  setup.layerSeekEnabled = setup.layers >= 2;
  setup.perfBottomMax = setup.layerSeekEnabled ? 400 : 200;
  return setup;
}

}  // namespace dorvex::ui
