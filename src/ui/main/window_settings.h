#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "system/settings_store.h"
#include "ui/main/pages/page.h"

// The main window's stored choices: every named value, its default, and how it is read back.
// A value that is missing or cannot be read takes its default.
namespace dorvex::ui {

inline constexpr const char* kAppKey = "Dorvex";

// One chart's axis and marks choices (BLER1, BLER2, ATIP1, ATIP2).
struct ChartChoice {
  bool logarithmic = false;
  bool marks = false;
  bool autoMax = true;
  int32_t maximum = 300;
};

struct WindowSettings {
  int32_t spti = 0;  // non-zero: the block devices (SR), else the generic driver (SG)
  int32_t lastDrive = 0;
  int32_t blerSpeedCd = 0, blerSpeedDvd = 0, atipSpeedCd = 0, atipSpeedDvd = 0;
  int32_t blerErrorValue = 1;
  uint32_t blerErrorColor = 0x8000, bler1Color = 0xff0000, bler2Color = 255;
  int32_t atipErrorValue = 1;
  uint32_t atipErrorColor = 0x8000, atip1Color = 0xff0000, atip2Color = 255;
  std::array<ChartChoice, 4> charts{};  // BLER1, BLER2, ATIP1, ATIP2
  std::string piSum = "8", poSum = "1";
  bool blerRealtime = false, blerRemoveSingular = true;
  bool atipRealtime = false, atipWrite = true;
  bool perfWrite = false, perfTestWrite = true;
  // Beyond the table: the window's place and size (0 = not stored) and the last folder used.
  int32_t windowLeft = 0, windowTop = 0, windowWidth = 0, windowHeight = 0;
  std::string lastFolder;
};

// The chart prefixes in the order of WindowSettings::charts.
inline constexpr std::array<const char*, 4> kChartKeys{"BLER1", "BLER2", "ATIP1", "ATIP2"};

// Reads `SPTI` alone (before the drives are looked for).
int32_t LoadTransportSetting(SettingsStore& store);
WindowSettings LoadWindowSettings(SettingsStore& store);
// Writes every value but the four speed indexes (those are written when they change).
void SaveWindowSettings(SettingsStore& store, const WindowSettings& settings);

// The key of a scan page's speed list index, of the CD or the DVD list.
std::string SpeedKey(Page page, bool cdList);

}  // namespace dorvex::ui
