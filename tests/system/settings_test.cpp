/*
 * Checks the in-memory settings store and the facts the Linux build reports about its system. The
 * store gives back the caller's default until a value is written, and keeps entries apart both by
 * application name and by value type. The OS facts are the NT flag, a temporary path and a
 * three-part file version.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "system/os_info.h"
#include "system/settings_store.h"

namespace dorvex {
namespace {

TEST(MemorySettingsStore, DefaultsUntilWrittenAndKeysAreSeparate) {
  MemorySettingsStore store;
  EXPECT_EQ(store.GetInt("Dorvex", "BLER_SPEED_CD", 7), 7);
  EXPECT_EQ(store.GetString("Dorvex", "ScanDone_SoundFile", "none"), "none");

  // Negative numbers and a 1000-character string must both come back unchanged. ASSERT stops the
  // test if a write fails, since the reads below would otherwise only see defaults.
  ASSERT_TRUE(store.WriteInt("Dorvex", "BLER_SPEED_CD", -3));
  ASSERT_TRUE(store.WriteString("Dorvex", "ScanDone_SoundFile", std::string(1000, 'x')));
  EXPECT_EQ(store.GetInt("Dorvex", "BLER_SPEED_CD", 7), -3);
  EXPECT_EQ(store.GetString("Dorvex", "ScanDone_SoundFile", "").size(), 1000u);

  // Another application key, and a value of the other type, read as missing.
  EXPECT_EQ(store.GetInt("Other", "BLER_SPEED_CD", 1), 1);
  EXPECT_EQ(store.GetString("Dorvex", "BLER_SPEED_CD", "d"), "d");
  int32_t out = 0;
  // ReadInt reports a missing or wrongly typed key by returning false instead of a default.
  EXPECT_FALSE(store.ReadInt("Dorvex", "ScanDone_SoundFile", out));
}

TEST(OSInfo, LinuxFacts) {
  OSInfo info;
  EXPECT_TRUE(info.IsNT());
  const std::string temp = OSInfo::TempPath();
  ASSERT_FALSE(temp.empty());
  // The temporary path must be non-empty and end in '/', so a file name can be appended to it
  // directly.
  EXPECT_EQ(temp.back(), '/');
  const std::string version = OSInfo::FileVersion();
  // A version such as 1.2.3 has exactly two dots; the text is printed if the count is off.
  EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 2) << version;
}

}  // namespace
}  // namespace dorvex
