/*
 * Moves WindowSettings in and out of a SettingsStore, with every key under kAppKey. Reader and
 * Writer reduce the field types to the store's integers and strings: colours keep their bits in a
 * signed int, flags become 0 or 1, and each chart's keys are its kChartKeys prefix plus a suffix.
 * Each value is read with its own default, and saving writes everything except the four speed
 * indexes.
 */
#include "ui/main/window_settings.h"

namespace dorvex::ui {

namespace {

class Reader {
 public:
  explicit Reader(SettingsStore& store) : store_(store) {}
  int32_t Int(const std::string& name, int32_t defaultValue) {
    return store_.GetInt(kAppKey, name, defaultValue);
  }
  uint32_t Colour(const std::string& name, uint32_t defaultValue) {
    // Cast both ways through int32_t, so a colour above 0x7fffffff is stored as a negative number
    // and reads back to the same bits.
    return static_cast<uint32_t>(Int(name, static_cast<int32_t>(defaultValue)));
  }
  bool Flag(const std::string& name, bool defaultValue) {
    // Any non-zero stored integer reads as true, not only 1.
    return Int(name, defaultValue ? 1 : 0) != 0;
  }
  std::string Text(const std::string& name, const std::string& defaultValue) {
    return store_.GetString(kAppKey, name, defaultValue);
  }

 private:
  SettingsStore& store_;
};

class Writer {
 public:
  explicit Writer(SettingsStore& store) : store_(store) {}
  void Int(const std::string& name, int32_t value) { store_.WriteInt(kAppKey, name, value); }
  void Colour(const std::string& name, uint32_t value) { Int(name, static_cast<int32_t>(value)); }
  void Flag(const std::string& name, bool value) { Int(name, value ? 1 : 0); }
  void Text(const std::string& name, const std::string& value) {
    store_.WriteString(kAppKey, name, value);
  }

 private:
  SettingsStore& store_;
};

}  // namespace

// Only kErrorRate gives BLER and every other page gives ATIP; for example, (kGroove, false) gives
// ATIP_SPEED_DVD.
std::string SpeedKey(Page page, bool cdList) {
  return std::string(page == Page::kErrorRate ? "BLER" : "ATIP") +
         (cdList ? "_SPEED_CD" : "_SPEED_DVD");
}

int32_t LoadTransportSetting(SettingsStore& store) {
  // Same key and default as LoadWindowSettings, so both agree when SPTI is missing.
  return store.GetInt(kAppKey, "SPTI", 0);
}

WindowSettings LoadWindowSettings(SettingsStore& store) {
  Reader r(store);
  WindowSettings s;
  s.spti = r.Int("SPTI", 0);
  s.lastDrive = r.Int("LAST_DRIVE", 0);
  s.blerSpeedCd = r.Int(SpeedKey(Page::kErrorRate, true), 0);
  s.blerSpeedDvd = r.Int(SpeedKey(Page::kErrorRate, false), 0);
  s.atipSpeedCd = r.Int(SpeedKey(Page::kGroove, true), 0);
  s.atipSpeedDvd = r.Int(SpeedKey(Page::kGroove, false), 0);
  s.blerErrorValue = r.Int("BLER_ERROR_VALUE", 1);
  s.blerErrorColor = r.Colour("BLER_ERROR_COLOR", 0x8000);
  s.bler1Color = r.Colour("BLER1_COLOR", 0xff0000);
  s.bler2Color = r.Colour("BLER2_COLOR", 255);
  s.atipErrorValue = r.Int("ATIP_ERROR_VALUE", 1);
  s.atipErrorColor = r.Colour("ATIP_ERROR_COLOR", 0x8000);
  s.atip1Color = r.Colour("ATIP1_COLOR", 0xff0000);
  s.atip2Color = r.Colour("ATIP2_COLOR", 255);
  for (size_t i = 0; i < kChartKeys.size(); ++i) {
    // kChartKeys[i] pairs with charts[i]; both hold four entries, so the index stays in range.
    const std::string key = kChartKeys[i];
    ChartChoice& c = s.charts[i];
    c.logarithmic = r.Flag(key + "_LOGARITHMIC", false);
    c.marks = r.Flag(key + "_MARK", false);
    c.autoMax = r.Flag(key + "_YAUTO", true);
    // Read only when autoMax is off; otherwise maximum keeps its initializer of 300, whatever is
    // stored.
    if (!c.autoMax) c.maximum = r.Int(key + "_YMAX", 300);
  }
  s.piSum = r.Text("PI_SUM", "8");
  s.poSum = r.Text("PO_SUM", "1");
  s.blerRealtime = r.Flag("BLER_REALTIME", false);
  s.blerRemoveSingular = r.Flag("BLER_REMOVE_SINGULAR", true);
  s.atipRealtime = r.Flag("ATIP_REALTIME", false);
  s.atipWrite = r.Flag("ATIP_WRITE", true);
  s.perfWrite = r.Flag("PERF_WRITE", false);
  s.perfTestWrite = r.Flag("PERF_TESTWRITE", true);
  // A width or height of 0 means no stored place, and PlaceWindow treats any size that is not
  // above zero as none.
  s.windowLeft = r.Int("WINDOW_LEFT", 0);
  s.windowTop = r.Int("WINDOW_TOP", 0);
  s.windowWidth = r.Int("WINDOW_WIDTH", 0);
  s.windowHeight = r.Int("WINDOW_HEIGHT", 0);
  s.lastFolder = r.Text("LAST_FOLDER", "");
  return s;
}

void SaveWindowSettings(SettingsStore& store, const WindowSettings& s) {
  Writer w(store);
  w.Int("LAST_DRIVE", s.lastDrive);
  // Any non-zero spti is written as 1.
  w.Int("SPTI", s.spti != 0 ? 1 : 0);
  w.Int("BLER_ERROR_VALUE", s.blerErrorValue);
  w.Colour("BLER_ERROR_COLOR", s.blerErrorColor);
  w.Colour("BLER1_COLOR", s.bler1Color);
  w.Colour("BLER2_COLOR", s.bler2Color);
  w.Int("ATIP_ERROR_VALUE", s.atipErrorValue);
  w.Colour("ATIP_ERROR_COLOR", s.atipErrorColor);
  w.Colour("ATIP1_COLOR", s.atip1Color);
  w.Colour("ATIP2_COLOR", s.atip2Color);
  // Keys are written grouped by suffix, all four _LOGARITHMIC before all _MARK and so on; _YMAX is
  // written even for charts that have autoMax on.
  for (size_t i = 0; i < kChartKeys.size(); ++i)
    w.Flag(std::string(kChartKeys[i]) + "_LOGARITHMIC", s.charts[i].logarithmic);
  for (size_t i = 0; i < kChartKeys.size(); ++i)
    w.Flag(std::string(kChartKeys[i]) + "_MARK", s.charts[i].marks);
  for (size_t i = 0; i < kChartKeys.size(); ++i)
    w.Flag(std::string(kChartKeys[i]) + "_YAUTO", s.charts[i].autoMax);
  for (size_t i = 0; i < kChartKeys.size(); ++i)
    w.Int(std::string(kChartKeys[i]) + "_YMAX", s.charts[i].maximum);
  w.Text("PI_SUM", s.piSum);
  w.Text("PO_SUM", s.poSum);
  w.Flag("BLER_REALTIME", s.blerRealtime);
  w.Flag("ATIP_REALTIME", s.atipRealtime);
  w.Flag("BLER_REMOVE_SINGULAR", s.blerRemoveSingular);
  w.Flag("ATIP_WRITE", s.atipWrite);
  w.Flag("PERF_WRITE", s.perfWrite);
  w.Flag("PERF_TESTWRITE", s.perfTestWrite);
  w.Int("WINDOW_LEFT", s.windowLeft);
  w.Int("WINDOW_TOP", s.windowTop);
  w.Int("WINDOW_WIDTH", s.windowWidth);
  w.Int("WINDOW_HEIGHT", s.windowHeight);
  w.Text("LAST_FOLDER", s.lastFolder);
}

}  // namespace dorvex::ui
