#pragma once

#include <QPointer>
#include <QWidget>
#include <initializer_list>
#include <vector>

// While a command runs, the controls that send commands are disabled; afterwards each gets
// back the state it had.
namespace dorvex::ui {

class BusyControls {
 public:
  BusyControls(std::initializer_list<QWidget*> controls);
  ~BusyControls();
  BusyControls(const BusyControls&) = delete;
  BusyControls& operator=(const BusyControls&) = delete;

 private:
  struct Saved {
    QPointer<QWidget> control;
    bool enabled;
  };
  std::vector<Saved> saved_;
};

}  // namespace dorvex::ui
