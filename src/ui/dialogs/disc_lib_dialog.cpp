/*
 * Lists the media the drive reports in a three-column grid whose third column holds each row's
 * maker; a refused request shows a warning and leaves the grid empty.
 */
#include "ui/dialogs/disc_lib_dialog.h"

#include "drive/info/media_list.h"

namespace dorvex::ui {

namespace {

const GridLayout kDiscLibLayout = {"DiscLib",       "DiscLib", {497, 340},
                                   {130, 180, 300}, 32,        {"DISCLIB_WIDTH", "DISCLIB_HEIGHT"}};

}  // namespace

TDiscLib::TDiscLib(AtapiDevice& dev, SettingsStore& settings, QWidget* parent)
    : InfoGridDialog(dev, settings, kDiscLibLayout, parent) {}

void TDiscLib::Query() {
  const MediaList list = QueryMediaList(Device());
  if (list.refused) {
    Prompts().Warn(this, windowTitle(), QString::fromLatin1(kMediaListRefusal));
    return;
  }
  QStringList makers;
  // ShowRows pairs makers[r] with the r-th info row by index only, so both lists must come out in
  // the same order.
  for (const MediaListRow& row : list.rows) makers << QString::fromStdString(row.manufacturer);
  ShowRows(MediaListInfoRows(list), makers);
}

}  // namespace dorvex::ui
