/*
 * Gives SettingsStore its defaulting getters on top of the virtual reads, and implements the
 * in-memory store as a map from application key to a map from name to value. Each name holds
 * either a text or a number, so the last write decides which kind reads back.
 */
#include "system/settings_store.h"

namespace dorvex {

std::string SettingsStore::GetString(const std::string& appKey, const std::string& name,
                                     const std::string& defaultValue) {
  std::string value;
  // Any failed read yields the default, whatever the reason; value is used only when ReadString
  // returned true.
  return ReadString(appKey, name, value) ? value : defaultValue;
}

int32_t SettingsStore::GetInt(const std::string& appKey, const std::string& name,
                              int32_t defaultValue) {
  int32_t value = 0;
  return ReadInt(appKey, name, value) ? value : defaultValue;
}

bool MemorySettingsStore::ReadString(const std::string& appKey, const std::string& name,
                                     std::string& out) {
  const auto key = keys_.find(appKey);
  if (key == keys_.end()) return false;
  const auto value = key->second.find(name);
  if (value == key->second.end() || !value->second.text) return false;
  out = *value->second.text;
  return true;
}

bool MemorySettingsStore::WriteString(const std::string& appKey, const std::string& name,
                                      const std::string& value) {
  // Writing a text clears any number kept under the same name, so a later ReadInt of that name
  // returns false.
  keys_[appKey][name] = Value{value, std::nullopt};
  return true;
}

bool MemorySettingsStore::ReadInt(const std::string& appKey, const std::string& name,
                                  int32_t& out) {
  const auto key = keys_.find(appKey);
  if (key == keys_.end()) return false;
  const auto value = key->second.find(name);
  if (value == key->second.end() || !value->second.number) return false;
  out = *value->second.number;
  return true;
}

bool MemorySettingsStore::WriteInt(const std::string& appKey, const std::string& name,
                                   int32_t value) {
  keys_[appKey][name] = Value{std::nullopt, value};
  return true;
}

}  // namespace dorvex
