#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "ui/main/pages/page.h"

// What "Save test result" offers after each test, and the file names it writes. No Qt.
namespace dorvex::ui {

// The save dialog's types, numbered as its list shows them.
enum class SaveType { kPng = 1, kBmp, kJpeg, kCsv, kRaw };

// The types after a test of a page.
std::vector<SaveType> SaveTypesOf(Page page);
// The same for a last test page given as its number; none for a number of no page (no test yet).
std::vector<SaveType> SaveTypesOf(int pageNumber);
// "Portable Network Graphics(*.png)" and the like.
std::string SaveTypeFilter(SaveType type);
// "png", "bmp", "jpg", "csv", "raw".
std::string SaveTypeSuffix(SaveType type);
bool IsImageType(SaveType type);

// The name the chosen type is written under: a name without a suffix gets the type's, and a
// suffix of another result type is replaced ("scan.png" saved as CSV is "scan.csv"), so the
// suffix always tells what the file holds. Other suffixes stay and the type's is added.
std::filesystem::path WithTypeSuffix(const std::filesystem::path& file, SaveType type);

}  // namespace dorvex::ui
