#pragma once

#include "ui/dialogs/info_grid_dialog.h"

// TDiscLib: the recordable media the drive's firmware knows, with the highest speed it allows
// for each and, for CDs, the maker. DVD writers are not asked.
namespace dorvex::ui {

class TDiscLib final : public InfoGridDialog {
  Q_OBJECT

 public:
  TDiscLib(AtapiDevice& dev, SettingsStore& settings, QWidget* parent = nullptr);

 protected:
  void Query() override;
};

}  // namespace dorvex::ui
