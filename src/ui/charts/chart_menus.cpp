// The charts' right-click menus and the tool bar's combine and split: titles, colours, axes,
// marks, the error marker, "Delete the highest value" and the overlay of a saved scan. Only the
// drawn bars change; the sample lists keep every record, so a redraw or a saved file still
// holds a deleted value.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <cmath>

#include "system/text.h"
#include "ui/main/chart_view.h"
#include "ui/main/main_window.h"

namespace dorvex::ui {

namespace {

// Menu and item names carry the chart: C10 chBLER1, C20 chBLER2, C11 chATIP1, C21 chATIP2.
constexpr std::array<const char*, 4> kSuffix{"C10", "C20", "C11", "C21"};

QAction* Item(QMenu* menu, const QString& name, const QString& caption, bool checkable = false) {
  QAction* a = menu->addAction(caption);
  a->setObjectName(name);
  a->setCheckable(checkable);
  return a;
}

// An integer typed by the user, or nothing.
std::optional<int32_t> IntegerOf(const QString& text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  return value;
}

}  // namespace

uint32_t* MainWindow::LineColour(int chart) {
  switch (chart) {
    case 0:
      return &settings_.bler1Color;
    case 1:
      return &settings_.bler2Color;
    case 2:
      return &settings_.atip1Color;
    default:
      return &settings_.atip2Color;
  }
}

BarColours MainWindow::ColoursOf(int page) const {
  if (page == 0)
    return {settings_.bler1Color, settings_.bler2Color, settings_.blerErrorColor,
            settings_.blerErrorValue};
  return {settings_.atip1Color, settings_.atip2Color, settings_.atipErrorColor,
          settings_.atipErrorValue};
}

void MainWindow::BuildChartMenus() {
  for (int chart = 0; chart < 4; ++chart) {
    ChartView* view = charts_[chart];
    const QString s = kSuffix[chart];
    auto* menu = new QMenu(this);
    menu->setObjectName("mnuPop" + s);
    QAction* title = Item(menu, "cmdSetTitle" + s, "Set title");
    QAction* colour = Item(menu, "cmdSetLineColor" + s, "Set line color");
    QAction* log = Item(menu, "cmdLog" + s, "Logrithm diagram", true);
    QAction* marks = Item(menu, "cmdShowMarks" + s, "Show marks", true);
    QAction* autoY = Item(menu, "cmdAutoY" + s, "Auto Y axis", true);
    QAction* yMax = Item(menu, "cmdSetYMax" + s, "Set Y axis maximum");
    autoY->setChecked(true);
    yMax->setEnabled(false);
    connect(title, &QAction::triggered, this, [this, view] {
      if (const auto t = options_.dialogs.input("Set chart title ...",
                                                "Please input the chart title : ", view->Title()))
        view->SetTitle(*t);
    });
    connect(colour, &QAction::triggered, this, [this, chart] {
      if (const auto c = options_.dialogs.pickColour(*LineColour(chart))) {
        *LineColour(chart) = *c;
        RedrawChart(chart / 2, chart % 2 == 0);
      }
    });
    connect(log, &QAction::triggered, this, [this, chart, view](bool on) {
      view->SetLogarithmic(on);
      settings_.charts[chart].logarithmic = on;
    });
    connect(marks, &QAction::triggered, this, [this, chart, view](bool on) {
      view->SetMarks(on);
      settings_.charts[chart].marks = on;
    });
    connect(autoY, &QAction::triggered, this, [this, chart, view, yMax](bool on) {
      view->SetAutoY(on);
      yMax->setEnabled(!on);
      settings_.charts[chart].autoMax = on;
    });
    connect(yMax, &QAction::triggered, this, [this, chart, view] {
      const auto text = options_.dialogs.input(
          "Set Y axis maximum ...",
          "Please input the Y axis maximum : ", QString::number(std::trunc(view->YMax())));
      if (!text) return;
      const auto value = IntegerOf(*text);
      // A maximum below 1 would leave no room for any bar (and none on a logarithmic axis).
      if (!value || !view->SetYMax(*value)) {
        Tell(
            UserDialogs::Icon::kError,
            QString("'%1' is not a Y axis maximum: enter a whole number of 1 or more.").arg(*text));
        return;
      }
      settings_.charts[chart].autoMax = false;
      settings_.charts[chart].maximum = *value;
    });
    if (chart < 2) {
      QAction* errColour = Item(menu, "cmdSetErrColor" + s, "Set error color");
      QAction* errValue = Item(menu, "cmdSetErrValue" + s, "Set error value");
      QAction* highest = Item(menu, "cmdDelHighest" + s, "Delete the highest value");
      connect(errColour, &QAction::triggered, this, [this] {
        if (const auto c = options_.dialogs.pickColour(settings_.blerErrorColor)) {
          settings_.blerErrorColor = *c;
          RedrawChart(0, true);
          RedrawChart(0, false);
        }
      });
      connect(errValue, &QAction::triggered, this, [this] {
        const auto text = options_.dialogs.input("Set error value ...",
                                                 "Please input the value for error "
                                                 "reading : ",
                                                 QString::number(settings_.blerErrorValue));
        if (!text) return;
        const auto value = IntegerOf(*text);
        // A marker below 1 would vanish from the chart (and from a logarithmic axis).
        if (!value || *value < 1) {
          Tell(
              UserDialogs::Icon::kError,
              QString("'%1' is not an error value: enter a whole number of 1 or more.").arg(*text));
          return;
        }
        settings_.blerErrorValue = *value;
        RedrawChart(0, true);
        RedrawChart(0, false);
      });
      connect(highest, &QAction::triggered, this, [this, chart] {
        DeleteHighest(chart);
        // Combined charts show both series: the highest of each goes.
        if (chart == 0 && !charts_[1]->isVisibleTo(charts_[1]->parentWidget())) DeleteHighest(1);
        if (charts_[0]->ShowsOther()) charts_[0]->ShowAlso(charts_[1]);
      });
    }
    menu->addSeparator();
    QAction* overlay = Item(menu, "cmdOverlay" + s, "Overlay saved scan...");
    removeOverlay_[chart] = Item(menu, "cmdRemoveOverlay" + s, "Remove overlay");
    removeOverlay_[chart]->setEnabled(false);
    connect(overlay, &QAction::triggered, this, [this, chart] { OverlaySavedScan(chart); });
    connect(removeOverlay_[chart], &QAction::triggered, this, [this, chart] {
      RemoveOverlay(chart / 2);
      ShowStatus("Overlay removed.");
    });
    chartMenus_[chart] = menu;
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this,
            [view, menu](const QPoint& at) { menu->popup(view->mapToGlobal(at)); });
  }
  connect(combine_, &QAction::triggered, this, &MainWindow::CombineCharts);
  connect(split_, &QAction::triggered, this, &MainWindow::SplitCharts);
}

// The stored axis and marks choices, as the menus show them.
void MainWindow::ApplyChartChoices() {
  for (int chart = 0; chart < 4; ++chart) {
    const ChartChoice& c = settings_.charts[chart];
    const QString s = kSuffix[chart];
    ChartView* view = charts_[chart];
    view->SetLogarithmic(c.logarithmic);
    view->SetMarks(c.marks);
    if (c.autoMax || !view->SetYMax(c.maximum)) view->SetAutoY(true);
    findChild<QAction*>("cmdLog" + s)->setChecked(c.logarithmic);
    findChild<QAction*>("cmdShowMarks" + s)->setChecked(c.marks);
    findChild<QAction*>("cmdAutoY" + s)->setChecked(view->AutoY());
    findChild<QAction*>("cmdSetYMax" + s)->setEnabled(!view->AutoY());
  }
}

void MainWindow::DeleteHighest(int chart) {
  ChartView* view = charts_[chart];
  const int before = view->PointCount();
  const auto removed = view->RemoveHighest();
  if (!removed) return;
  const ScanStatusLabels& l = statusPanes_.scan[0];
  QLabel* cur = chart == 0 ? l.cur1 : l.cur2;
  QLabel* tot = chart == 0 ? l.tot1 : l.tot2;
  QLabel* avg = chart == 0 ? l.avg1 : l.avg2;
  const auto m = static_cast<int64_t>(std::trunc(*removed));
  const int64_t total = tot->text().toLongLong() - m;
  cur->setText(QString::number(static_cast<int64_t>(std::trunc(view->MaxValue()))));
  tot->setText(QString::number(total));
  avg->setText(QString::fromStdString(FormatAverage(static_cast<double>(total) / before)));
}

void MainWindow::RedrawChart(int page, bool first) {
  const auto results = control_->Results(page);
  if (results == nullptr || control_->Running()) return;
  ShowStatus("Updating chart ...");
  control_->Redraw(page, first, ColoursOf(page));
  if (charts_[page * 2]->ShowsOther()) charts_[page * 2]->ShowAlso(charts_[page * 2 + 1]);
  ShowStatus("Done.");
}

void MainWindow::CombineCharts() {
  const int page = functions_->currentIndex();
  if (page > 1) return;
  ChartView* lower = charts_[page * 2 + 1];
  if (lower->isHidden()) return;
  charts_[page * 2]->ShowAlso(lower);
  lower->hide();
}

void MainWindow::SplitCharts() {
  const int page = functions_->currentIndex();
  if (page > 1) return;
  ChartView* lower = charts_[page * 2 + 1];
  if (!lower->isHidden()) return;
  charts_[page * 2]->ShowAlone();
  lower->show();
}

}  // namespace dorvex::ui
