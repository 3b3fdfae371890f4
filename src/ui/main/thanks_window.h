#pragma once

#include <QDialog>

namespace dorvex::ui {

// "Many thanks to ...": the projects Dorvex is built on, each address opened in the browser
// when clicked.
class ThanksWindow : public QDialog {
  Q_OBJECT
 public:
  explicit ThanksWindow(QWidget* parent = nullptr);
};

}  // namespace dorvex::ui
