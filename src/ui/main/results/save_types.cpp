/*
 * Maps each results page to the save types its dialog offers, and each type to its filter and
 * suffix through one table indexed by the enum's value. WithTypeSuffix then fixes a chosen name so
 * its suffix matches the type picked.
 */
#include "ui/main/results/save_types.h"

#include <algorithm>
#include <cctype>

namespace dorvex::ui {

namespace {

// Takes unsigned char so that bytes above 127 never reach std::tolower as negative values.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The dialog's entries in type order.
struct TypeEntry {
  const char* filter;
  const char* suffix;
};
// Indexed by SaveType value minus one, so the order here must follow the enum: kCsv is 4 and reads
// kTypes[3].
constexpr TypeEntry kTypes[] = {
    {"Portable Network Graphics(*.png)", "png"},
    {"Bit Map Files(*.bmp)", "bmp"},
    {"Jpeg Files(*.jpg)", "jpg"},
    {"Comma Separated Values(*.csv)", "csv"},
    {"Raw Data(*.raw)", "raw"},
};

}  // namespace

std::vector<SaveType> SaveTypesOf(Page page) {
  switch (page) {
    case Page::kErrorRate:
      return {SaveType::kPng, SaveType::kBmp, SaveType::kJpeg, SaveType::kCsv, SaveType::kRaw};
    case Page::kGroove:
      return {SaveType::kPng, SaveType::kBmp, SaveType::kJpeg, SaveType::kCsv};
    case Page::kPerformance:
      break;
  }
  return {SaveType::kPng, SaveType::kBmp, SaveType::kJpeg};
}

std::vector<SaveType> SaveTypesOf(int pageNumber) {
  const std::optional<Page> page = PageOfNumber(pageNumber);
  return page ? SaveTypesOf(*page) : std::vector<SaveType>{};
}

std::string SaveTypeFilter(SaveType type) {
  return kTypes[static_cast<size_t>(type) - 1].filter;
}

std::string SaveTypeSuffix(SaveType type) {
  return kTypes[static_cast<size_t>(type) - 1].suffix;
}

bool IsImageType(SaveType type) {
  return type == SaveType::kPng || type == SaveType::kBmp || type == SaveType::kJpeg;
}

std::filesystem::path WithTypeSuffix(const std::filesystem::path& file, SaveType type) {
  const std::string suffix = SaveTypeSuffix(type);
  std::string ext = Lower(file.extension().string());
  if (!ext.empty()) ext.erase(0, 1);  // the dot
  // Case is ignored and the name is kept as given, so "Photo.JPEG" saved as JPEG stays as it is.
  if (ext == suffix || (type == SaveType::kJpeg && ext == "jpeg")) return file;
  // The empty entry covers a name ending in a bare dot: "scan." has an extension but ext is empty,
  // so saving it as CSV gives "scan.csv" rather than "scan..csv".
  static const char* const kResultSuffixes[] = {"png", "bmp", "jpg", "jpeg", "csv", "raw", ""};
  const bool resultSuffix =
      file.has_extension() && std::find(std::begin(kResultSuffixes), std::end(kResultSuffixes),
                                        ext) != std::end(kResultSuffixes);
  std::filesystem::path named = file;
  if (resultSuffix) return named.replace_extension(suffix);
  return named += "." + suffix;
}

}  // namespace dorvex::ui
