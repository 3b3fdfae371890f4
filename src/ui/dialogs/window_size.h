#pragma once

#include <string>

#include "system/settings_store.h"

class QWidget;

// A resizable dialog's size in the settings: restored when it opens (never larger than the
// screen it opens on), saved when it closes.
namespace dorvex::ui {

// The application key the dialogs keep their values under.
inline constexpr const char* kSettingsKey = "Dorvex";

struct SizeKeys {
  std::string width;   // "DISCINFO_WIDTH"
  std::string height;  // "DISCINFO_HEIGHT"
};

// Sets the window's outer width and height from the stored values that are above 0, clamped
// to the available area of the screen.
void RestoreWindowSize(QWidget& window, SettingsStore& settings, const SizeKeys& keys);
// Stores the window's outer width and height.
void SaveWindowSize(const QWidget& window, SettingsStore& settings, const SizeKeys& keys);

}  // namespace dorvex::ui
