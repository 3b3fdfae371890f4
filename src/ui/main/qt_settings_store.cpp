/*
 * Keeps settings in an INI file through QSettings, or in a MemorySettingsStore once the file's
 * path is refused. Refuse decides: a missing path is accepted as a new file, and an existing one
 * only when RegularFileReader does not report it as not regular. Once refusal_ is set, every read
 * and write goes to memory_, so settings_ is never used while it is null, which it stays when the
 * constructor refuses the path. Sync runs the check again before writing.
 */
#include "ui/main/qt_settings_store.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <limits>

#include "system/regular_file.h"

namespace dorvex::ui {

namespace {

QString Key(const std::string& appKey, const std::string& name) {
  // "Main" and "Width" give "Main/Width", which QSettings keeps as the key Width in the section
  // [Main].
  return QString::fromStdString(appKey) + "/" + QString::fromStdString(name);
}

}  // namespace

// QSettings reads its file as it is made: the kind is checked before that.
QtSettingsStore::QtSettingsStore()
    : QtSettingsStore(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                      "/Dorvex/Dorvex.ini") {}

QtSettingsStore::QtSettingsStore(const QString& path) : path_(path) {
  // When the path is refused here, settings_ stays null and refusal_ holds the message, which
  // sends every later call to memory_.
  if (!Refuse()) settings_ = std::make_unique<QSettings>(path, QSettings::IniFormat);
}

bool QtSettingsStore::Refuse() {
  // A refusal is never lifted: once it is set, later calls return true without looking at the path
  // again.
  if (!refusal_.isEmpty()) return true;
  if (!QFileInfo::exists(path_)) return false;  // a new file
  const RegularFileReader reader(path_.toStdString());
  if (!reader.NotRegular()) return false;
  refusal_ = path_ + " is " + QString::fromStdString(reader.Error()) +
             ": the settings are neither read from it nor saved to it. Remove it or make it a "
             "regular file.";
  return true;
}

bool QtSettingsStore::ReadString(const std::string& appKey, const std::string& name,
                                 std::string& out) {
  if (!refusal_.isEmpty()) return memory_.ReadString(appKey, name, out);
  const QVariant value = settings_->value(Key(appKey, name));
  // Only text counts as a value; WriteInt stores numbers as text too, so an int written here
  // passes this same check.
  if (!value.isValid() || value.typeId() != QMetaType::QString) return false;
  out = value.toString().toStdString();
  return true;
}

bool QtSettingsStore::WriteString(const std::string& appKey, const std::string& name,
                                  const std::string& value) {
  if (!refusal_.isEmpty()) return memory_.WriteString(appKey, name, value);
  settings_->setValue(Key(appKey, name), QString::fromStdString(value));
  return settings_->status() == QSettings::NoError;
}

bool QtSettingsStore::ReadInt(const std::string& appKey, const std::string& name, int32_t& out) {
  if (!refusal_.isEmpty()) return memory_.ReadInt(appKey, name, out);
  const QVariant value = settings_->value(Key(appKey, name));
  if (!value.isValid() || value.typeId() != QMetaType::QString) return false;
  bool ok = false;
  // Decimal only, independent of the user's locale.
  const qlonglong number = value.toString().trimmed().toLongLong(&ok, 10);
  // " 42 " trims to 42 and is taken; "3000000000" parses but is above 2147483647, so it is refused
  // and out is left unchanged.
  if (!ok || number < std::numeric_limits<int32_t>::min() ||
      number > std::numeric_limits<int32_t>::max()) {
    return false;
  }
  out = static_cast<int32_t>(number);
  return true;
}

bool QtSettingsStore::WriteInt(const std::string& appKey, const std::string& name, int32_t value) {
  if (!refusal_.isEmpty()) return memory_.WriteInt(appKey, name, value);
  settings_->setValue(Key(appKey, name), QString::number(value));
  return settings_->status() == QSettings::NoError;
}

void QtSettingsStore::Sync() {
  // Checked again: the path may have changed since the start.
  if (Refuse()) return;
  settings_->sync();
}

}  // namespace dorvex::ui
