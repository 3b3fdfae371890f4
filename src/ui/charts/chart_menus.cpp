/*
 * Builds a chart's right-click menu and binds part of it to the chart. The logarithmic, marks and
 * automatic-axis entries call the ChartView directly. A context-menu request from the view pops
 * the menu up at that point. Apply later pushes stored choices to the chart and then shows what
 * the chart accepted.
 */
#include "ui/charts/chart_menus.h"

#include <QAction>

#include "ui/charts/chart_view.h"

namespace dorvex::ui {

namespace {

QAction* Item(QMenu* menu, const QString& name, const QString& caption, bool checkable = false) {
  QAction* a = menu->addAction(caption);
  a->setObjectName(name);
  a->setCheckable(checkable);
  return a;
}

}  // namespace

ChartMenu::ChartMenu(ChartView* view, const QString& s, bool errorEntries, QWidget* parent)
    : QMenu(parent), view_(view) {
  setObjectName("mnuPop" + s);
  title = Item(this, "cmdSetTitle" + s, "Set title");
  lineColour = Item(this, "cmdSetLineColor" + s, "Set line color");
  logarithmic = Item(this, "cmdLog" + s, "Logrithm diagram", true);
  marks = Item(this, "cmdShowMarks" + s, "Show marks", true);
  autoY = Item(this, "cmdAutoY" + s, "Auto Y axis", true);
  yMax = Item(this, "cmdSetYMax" + s, "Set Y axis maximum");
  autoY->setChecked(true);
  yMax->setEnabled(false);
  connect(logarithmic, &QAction::triggered, view, &ChartView::SetLogarithmic);
  connect(marks, &QAction::triggered, view, &ChartView::SetMarks);
  // Turning automatic Y off enables the maximum entry, so the two always stay opposite.
  connect(autoY, &QAction::triggered, this, [this](bool on) {
    view_->SetAutoY(on);
    yMax->setEnabled(!on);
  });
  if (errorEntries) {
    errorColour = Item(this, "cmdSetErrColor" + s, "Set error color");
    errorValue = Item(this, "cmdSetErrValue" + s, "Set error value");
    deleteHighest = Item(this, "cmdDelHighest" + s, "Delete the highest value");
  }
  addSeparator();
  overlay = Item(this, "cmdOverlay" + s, "Overlay saved scan...");
  removeOverlay = Item(this, "cmdRemoveOverlay" + s, "Remove overlay");
  removeOverlay->setEnabled(false);
  view->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(view, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { popup(view_->mapToGlobal(at)); });
}

void ChartMenu::Apply(bool log, bool showMarks, bool autoMax, int32_t maximum) {
  view_->SetLogarithmic(log);
  view_->SetMarks(showMarks);
  // SetYMax refuses a maximum below 1 (for example 0), and the axis then falls back to automatic.
  // The menu is set from the chart's state, not from the stored choice.
  if (autoMax || !view_->SetYMax(maximum)) view_->SetAutoY(true);
  logarithmic->setChecked(log);
  marks->setChecked(showMarks);
  autoY->setChecked(view_->AutoY());
  yMax->setEnabled(!view_->AutoY());
}

}  // namespace dorvex::ui
