#pragma once

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>
#include <optional>
#include <vector>

#include "ui/main/results/save_types.h"

class QCustomPlot;

// The report image: a header block with the caption, the date and numbered lines, and below it
// the page's charts as the window shows them, composed in memory.
namespace dorvex::ui {

// A chart of the report and the size it is drawn at (its size in the window).
struct ReportChart {
  QCustomPlot* plot = nullptr;
  QSize size;
};

struct ReportContent {
  QString caption;  // the window's idle caption
  QString date;     // "Date : " is put before it
  std::vector<QString> lines;
  std::vector<ReportChart> charts;  // top to bottom
};

// The header's height: 180 pixels, taller when more than eight lines need room.
int ReportHeaderHeight(size_t lines);
// Where line n (from 1) of the header starts.
inline int ReportLineY(int n) {
  return 15 + 18 * n;
}

// The font of the header: DejaVu Sans from the Debian font package at a fixed pixel size, so
// the picture is the same on every machine (the desktop's font where the package is missing).
QFont ReportFont(bool bold = false);

// The image: as wide as the first chart, the header above the charts.
QImage ComposeReport(const ReportContent& content);

// The image in a file format of the save dialog (PNG, BMP, JPEG) in memory; the writer's reason
// when it cannot.
std::optional<QByteArray> EncodeReport(const QImage& image, SaveType type, QString& error);

}  // namespace dorvex::ui
