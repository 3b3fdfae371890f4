// Checks the sense texts against the public SCSI ASC/ASCQ list kept beside the repository.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>

#include "drive/tables/sense_table.h"

namespace dorvex {
namespace {

std::filesystem::path ReferenceList() {
  const char* source = std::getenv("DORVEX_SOURCE_DIR");
  const std::filesystem::path root = source != nullptr ? source : DORVEX_SOURCE_DIR_DEFAULT;
  return root / ".." / "shared" / "reference" / "scsi-asc-num.txt";
}

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// "AAQQ" -> text, from lines such as "24h/00h  DTLPWROMAEBKVF  INVALID FIELD IN CDB".
std::map<std::string, std::string> ReadList(std::ifstream& in) {
  static const std::regex kLine(R"(^([0-9A-F]{2})h/([0-9A-F]{2}|NN)h  .{14}  (.*?)\r?$)");
  std::map<std::string, std::string> list;
  std::string line;
  std::smatch m;
  while (std::getline(in, line)) {
    if (std::regex_match(line, m, kLine)) list[m[1].str() + m[2].str()] = m[3].str();
  }
  return list;
}

TEST(SenseReference, TextsAreTheListsInUpperCaseExceptTheOwnWordings) {
  std::ifstream in(ReferenceList());
  if (!in) GTEST_SKIP() << "no ASC/ASCQ list at " << ReferenceList();
  const auto list = ReadList(in);
  ASSERT_GT(list.size(), 600u);

  // Older wordings kept on purpose, and codes the list leaves reserved.
  const std::set<std::string_view> own = {"0440NN", "0B4DNN", "020600", "030900",
                                          "065E04", "053800", "043C00", "0B4F00",
                                          "055600", "035101", "017306"};
  for (const SenseRow& row : SenseTable()) {
    if (own.contains(row.key)) continue;
    const auto it = list.find(std::string(row.key.substr(2)));
    ASSERT_NE(it, list.end()) << row.key << " is not in the list";
    EXPECT_EQ(row.text, Upper(it->second)) << row.key;
  }
}

}  // namespace
}  // namespace dorvex
