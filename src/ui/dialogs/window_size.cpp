/*
 * Keeps a window's outer size, frame included, in the settings. Save writes the frame size;
 * Restore reads it back, keeps it within the screen's available area and subtracts the frame to
 * get the size resize takes.
 */
#include "ui/dialogs/window_size.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace dorvex::ui {

namespace {

// The frame around the client area (title bar, borders); none before the window is shown.
QSize FrameExtra(const QWidget& window) {
  return window.frameGeometry().size() - window.geometry().size();
}

}  // namespace

void RestoreWindowSize(QWidget& window, SettingsStore& settings, const SizeKeys& keys) {
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  // With no screen at all, 32768 in each direction acts as no limit.
  const QSize room = screen ? screen->availableGeometry().size() : QSize(1 << 15, 1 << 15);
  const QSize extra = FrameExtra(window);
  // Starts from the current outer size, so a missing or non-positive stored value keeps that
  // dimension.
  QSize size = window.size() + extra;
  int32_t value = 0;
  if (settings.ReadInt(kSettingsKey, keys.width, value) && value > 0) size.setWidth(value);
  if (settings.ReadInt(kSettingsKey, keys.height, value) && value > 0) size.setHeight(value);
  // The outer size is clamped before the frame is subtracted: a stored width of 2000 on a
  // 1920-wide area with no frame yet gives 1920.
  size = size.boundedTo(room) - extra;
  // Never below the minimum size hint, then clamped to the room again.
  window.resize(size.expandedTo(window.minimumSizeHint()).boundedTo(room));
}

void SaveWindowSize(const QWidget& window, SettingsStore& settings, const SizeKeys& keys) {
  const QSize outer = window.frameGeometry().size();
  settings.WriteInt(kSettingsKey, keys.width, outer.width());
  settings.WriteInt(kSettingsKey, keys.height, outer.height());
}

}  // namespace dorvex::ui
