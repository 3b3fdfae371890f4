#pragma once

#include <QSettings>
#include <QString>
#include <memory>

#include "system/settings_store.h"

namespace dorvex::ui {

// The settings kept in an INI file of the user's (~/.config/Dorvex/Dorvex.ini): one section per
// application key, numbers as decimal text written the same in every locale. A value that is
// not a 32-bit number counts as unreadable, so its caller takes the default.
class QtSettingsStore final : public SettingsStore {
 public:
  // The user's file.
  QtSettingsStore();
  // A file of the caller's (tests).
  explicit QtSettingsStore(const QString& path);

  bool ReadString(const std::string& appKey, const std::string& name, std::string& out) override;
  bool WriteString(const std::string& appKey, const std::string& name,
                   const std::string& value) override;
  bool ReadInt(const std::string& appKey, const std::string& name, int32_t& out) override;
  bool WriteInt(const std::string& appKey, const std::string& name, int32_t value) override;

  // Writes what was set to the file now: only to a regular file or a new one (a FIFO would
  // hold the window up, a device would be replaced by a regular file).
  void Sync();
  QString FileName() const { return path_; }
  // Why the file is neither read nor written (empty when it is used): the settings then live
  // in memory until the window closes.
  const QString& Refusal() const { return refusal_; }

 private:
  // Refuses a path that is there but is not a regular file; true when it is refused.
  bool Refuse();

  QString path_;
  std::unique_ptr<QSettings> settings_;  // none when the file is refused
  QString refusal_;
  MemorySettingsStore memory_;
};

}  // namespace dorvex::ui
