#pragma once

#include "drive/kinds.h"
#include "ui/dialogs/info_grid_dialog.h"

// TDiscInfo: facts about the disc in the drive (type, book type, maker, media id, capacities,
// layers, densities, speeds), one row each.
namespace dorvex::ui {

class TDiscInfo final : public InfoGridDialog {
  Q_OBJECT

 public:
  TDiscInfo(AtapiDevice& dev, SettingsStore& settings, QWidget* parent = nullptr);

  // The kind the last Query found (unknown before the first).
  dorvex::DiscKind DiscKind() const { return discKind_; }

 protected:
  void Query() override;

 private:
  dorvex::DiscKind discKind_ = dorvex::DiscKind::kUnknown;
};

}  // namespace dorvex::ui
