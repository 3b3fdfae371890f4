#include "ui/main/results/save_types.h"

#include <algorithm>
#include <cctype>

namespace dorvex::ui {

namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

std::vector<SaveType> SaveTypesOf(int page) {
  switch (page) {
    case 0:
      return {SaveType::kPng, SaveType::kBmp, SaveType::kJpeg, SaveType::kCsv, SaveType::kRaw};
    case 1:
      return {SaveType::kPng, SaveType::kBmp, SaveType::kJpeg, SaveType::kCsv};
    case 2:
      return {SaveType::kPng, SaveType::kBmp, SaveType::kJpeg};
    default:
      return {};
  }
}

std::string SaveTypeFilter(SaveType type) {
  switch (type) {
    case SaveType::kPng:
      return "Portable Network Graphics(*.png)";
    case SaveType::kBmp:
      return "Bit Map Files(*.bmp)";
    case SaveType::kJpeg:
      return "Jpeg Files(*.jpg)";
    case SaveType::kCsv:
      return "Comma Separated Values(*.csv)";
    case SaveType::kRaw:
      return "Raw Data(*.raw)";
  }
  return {};
}

std::string SaveTypeSuffix(SaveType type) {
  switch (type) {
    case SaveType::kPng:
      return "png";
    case SaveType::kBmp:
      return "bmp";
    case SaveType::kJpeg:
      return "jpg";
    case SaveType::kCsv:
      return "csv";
    case SaveType::kRaw:
      return "raw";
  }
  return {};
}

bool IsImageType(SaveType type) {
  return type == SaveType::kPng || type == SaveType::kBmp || type == SaveType::kJpeg;
}

std::filesystem::path WithTypeSuffix(const std::filesystem::path& file, SaveType type) {
  const std::string suffix = SaveTypeSuffix(type);
  std::string ext = Lower(file.extension().string());
  if (!ext.empty()) ext.erase(0, 1);  // the dot
  if (ext == suffix || (type == SaveType::kJpeg && ext == "jpeg")) return file;
  static const char* const kResultSuffixes[] = {"png", "bmp", "jpg", "jpeg", "csv", "raw", ""};
  const bool resultSuffix =
      file.has_extension() && std::find(std::begin(kResultSuffixes), std::end(kResultSuffixes),
                                        ext) != std::end(kResultSuffixes);
  std::filesystem::path named = file;
  if (resultSuffix) return named.replace_extension(suffix);
  return named += "." + suffix;
}

}  // namespace dorvex::ui
