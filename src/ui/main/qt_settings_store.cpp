#include "ui/main/qt_settings_store.h"

#include <limits>

namespace dorvex::ui {

namespace {

QString Key(const std::string& appKey, const std::string& name) {
  return QString::fromStdString(appKey) + "/" + QString::fromStdString(name);
}

}  // namespace

QtSettingsStore::QtSettingsStore()
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "Dorvex",
                                            "Dorvex")) {}

QtSettingsStore::QtSettingsStore(const QString& path)
    : settings_(std::make_unique<QSettings>(path, QSettings::IniFormat)) {}

bool QtSettingsStore::ReadString(const std::string& appKey, const std::string& name,
                                 std::string& out) {
  const QVariant value = settings_->value(Key(appKey, name));
  if (!value.isValid() || value.typeId() != QMetaType::QString) return false;
  out = value.toString().toStdString();
  return true;
}

bool QtSettingsStore::WriteString(const std::string& appKey, const std::string& name,
                                  const std::string& value) {
  settings_->setValue(Key(appKey, name), QString::fromStdString(value));
  return settings_->status() == QSettings::NoError;
}

bool QtSettingsStore::ReadInt(const std::string& appKey, const std::string& name, int32_t& out) {
  const QVariant value = settings_->value(Key(appKey, name));
  if (!value.isValid() || value.typeId() != QMetaType::QString) return false;
  bool ok = false;
  // Decimal only, independent of the user's locale.
  const qlonglong number = value.toString().trimmed().toLongLong(&ok, 10);
  if (!ok || number < std::numeric_limits<int32_t>::min() ||
      number > std::numeric_limits<int32_t>::max()) {
    return false;
  }
  out = static_cast<int32_t>(number);
  return true;
}

bool QtSettingsStore::WriteInt(const std::string& appKey, const std::string& name, int32_t value) {
  settings_->setValue(Key(appKey, name), QString::number(value));
  return settings_->status() == QSettings::NoError;
}

void QtSettingsStore::Sync() {
  settings_->sync();
}

}  // namespace dorvex::ui
