/*
 * Records each control's enabled state and disables it on construction, then restores each state
 * on destruction, skipping controls deleted meanwhile.
 */
#include "ui/dialogs/busy_buttons.h"

namespace dorvex::ui {

BusyControls::BusyControls(std::initializer_list<QWidget*> controls) {
  for (QWidget* control : controls) {
    saved_.push_back({control, control->isEnabled()});
    control->setEnabled(false);
  }
}

BusyControls::~BusyControls() {
  for (const Saved& s : saved_) {
    if (s.control) s.control->setEnabled(s.enabled);
  }
}

}  // namespace dorvex::ui
