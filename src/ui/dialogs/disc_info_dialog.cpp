/*
 * Shows the disc's facts in the shared info grid and keeps the disc kind the query reported, so
 * callers can read it once Query has run.
 */
#include "ui/dialogs/disc_info_dialog.h"

#include "drive/info/disc_info.h"

namespace dorvex::ui {

namespace {

// Two columns, caption and value, in a 497 by 391 window unless the settings hold a stored size.
const GridLayout kDiscInfoLayout = {"DiscInfo", "DiscInfo", {497, 391},
                                    {230, 230}, 40,         {"DISCINFO_WIDTH", "DISCINFO_HEIGHT"}};

}  // namespace

TDiscInfo::TDiscInfo(AtapiDevice& dev, SettingsStore& settings, QWidget* parent)
    : InfoGridDialog(dev, settings, kDiscInfoLayout, parent) {}

void TDiscInfo::Query() {
  DiscInfo info = QueryDiscInfo(Device());
  discKind_ = info.discKind;
  ShowRows(std::move(info.rows));
}

}  // namespace dorvex::ui
