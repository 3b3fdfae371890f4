/*
 * Gives TestPage its frame, id and title, and the defaults subclasses may keep: no launch step,
 * one file per save, and no data to write.
 */
#include "ui/main/pages/test_page.h"

namespace dorvex::ui {

TestPage::TestPage(Page id, QString title, PageFrame& frame, QObject* parent)
    : QObject(parent), frame_(frame), id_(id), title_(std::move(title)) {}

void TestPage::Launching(const TestChoice&, const DiscSetup&) {}

std::vector<std::filesystem::path> TestPage::FilesOf(SaveType,
                                                     const std::filesystem::path& file) const {
  return {file};
}

FileResult TestPage::WriteData(SaveType, const std::filesystem::path&) const {
  return {false, "There are no results of this test to save."};
}

}  // namespace dorvex::ui
