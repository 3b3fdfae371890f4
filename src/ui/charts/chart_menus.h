#pragma once

#include <QMenu>
#include <QString>

class QAction;

namespace dorvex::ui {

class ChartView;

// The right-click menu of a scan chart: title, colours, axes, marks, the error marker, "Delete
// the highest value" and the overlay of a saved scan. Entry names end in the chart's suffix
// (C10 chBLER1, C20 chBLER2, C11 chATIP1, C21 chATIP2). The axis and marks entries act on the
// chart at once; the others are left to the page, which asks the user and keeps the choices.
class ChartMenu : public QMenu {
  Q_OBJECT
 public:
  // `errorEntries`: the error-rate charts' error colour, error value and highest value.
  ChartMenu(ChartView* view, const QString& suffix, bool errorEntries, QWidget* parent);

  // The stored axis and marks choices, on the chart and in the menu.
  void Apply(bool logarithmic, bool marks, bool autoMax, int32_t maximum);

  ChartView* View() const { return view_; }

  QAction* title = nullptr;
  QAction* lineColour = nullptr;
  QAction* logarithmic = nullptr;
  QAction* marks = nullptr;
  QAction* autoY = nullptr;
  QAction* yMax = nullptr;
  QAction* errorColour = nullptr;  // null without the error entries
  QAction* errorValue = nullptr;
  QAction* deleteHighest = nullptr;
  QAction* overlay = nullptr;
  QAction* removeOverlay = nullptr;

 private:
  ChartView* view_;
};

}  // namespace dorvex::ui
