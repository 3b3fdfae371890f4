/*
 * Declares the settings interface: four virtual read and write calls keyed by application key and
 * name, plus non-virtual getters that fall back to a default. It also declares an in-memory store
 * for tests that keeps everything in nested ordered maps.
 */
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace dorvex {

// Named values kept per machine under one application key ("Dorvex"): texts and 32-bit
// numbers. The file-backed store comes with the window; tests use the in-memory one.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;

  // A read returns false when the value is absent or of the other kind; the in-memory store then
  // leaves out as the caller set it.
  virtual bool ReadString(const std::string& appKey, const std::string& name,
                          std::string& out) = 0;
  virtual bool WriteString(const std::string& appKey, const std::string& name,
                           const std::string& value) = 0;
  virtual bool ReadInt(const std::string& appKey, const std::string& name, int32_t& out) = 0;
  virtual bool WriteInt(const std::string& appKey, const std::string& name, int32_t value) = 0;

  std::string GetString(const std::string& appKey, const std::string& name,
                        const std::string& defaultValue);
  int32_t GetInt(const std::string& appKey, const std::string& name, int32_t defaultValue);
};

class MemorySettingsStore final : public SettingsStore {
 public:
  bool ReadString(const std::string& appKey, const std::string& name, std::string& out) override;
  bool WriteString(const std::string& appKey, const std::string& name,
                   const std::string& value) override;
  bool ReadInt(const std::string& appKey, const std::string& name, int32_t& out) override;
  bool WriteInt(const std::string& appKey, const std::string& name, int32_t value) override;

 private:
  // One name holds a text or a number; each write sets exactly one of the two.
  struct Value {
    std::optional<std::string> text;
    std::optional<int32_t> number;
  };
  std::map<std::string, std::map<std::string, Value>> keys_;
};

}  // namespace dorvex
