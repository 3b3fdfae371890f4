/*
 * Composes the report image in memory. ComposeReport stacks the charts below a header block of the
 * height ReportHeaderHeight gives, then draws the caption, the date and the numbered lines inside
 * the header's frame. EncodeReport turns the finished image into BMP, JPEG or PNG bytes.
 */
#include "ui/main/results/report_image.h"

#include <qcustomplot.h>

#include <QBuffer>
#include <QFontDatabase>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>

namespace dorvex::ui {

namespace {

constexpr int kHeaderHeight = 180;
constexpr int kFontPixels = 11;
const QColor kFrameFill(240, 240, 240);
const QColor kTextBack(253, 252, 240);

// The families of the installed font files, added once for the whole program.
QString FontFamily(bool bold) {
  static const QString regular = [] {
    const int id =
        QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    // The family is empty when the file cannot be added; ReportFont then names "DejaVu Sans"
    // itself.
    return id < 0 ? QString() : QFontDatabase::applicationFontFamilies(id).value(0);
  }();
  static const QString boldFamily = [] {
    const int id =
        QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    return id < 0 ? QString() : QFontDatabase::applicationFontFamilies(id).value(0);
  }();
  return bold ? boldFamily : regular;
}

}  // namespace

// Nine lines give 15 + 18 * 9 + 21 = 198 pixels; eight or fewer keep the height at 180.
int ReportHeaderHeight(size_t lines) {
  // The last line's text ends 3 pixels above the frame's foot, as eight lines do in 180.
  return std::max(kHeaderHeight, ReportLineY(static_cast<int>(lines)) + 21);
}

QFont ReportFont(bool bold) {
  QFont font(FontFamily(bold).isEmpty() ? QString("DejaVu Sans") : FontFamily(bold));
  font.setPixelSize(kFontPixels);
  font.setBold(bold);
  font.setUnderline(bold);
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

QImage ComposeReport(const ReportContent& c) {
  // With no charts the image is 400 pixels wide; a first chart of zero width still gives a width
  // of 1.
  const int width = c.charts.empty() ? 400 : std::max(c.charts.front().size.width(), 1);
  const int header = ReportHeaderHeight(c.lines.size());
  int height = header;
  for (const ReportChart& chart : c.charts) height += chart.size.height();
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);

  QPainter painter(&image);
  int top = header;
  for (const ReportChart& chart : c.charts) {
    // A chart with no plot or an empty size leaves a white band of its height.
    if (chart.plot != nullptr && !chart.size.isEmpty()) {
      // Drawn at the chart's own size into the image, not through the widget's screen buffer.
      painter.drawPixmap(0, top,
                         chart.plot->toPixmap(chart.size.width(), chart.size.height(), 1.0));
    }
    top += chart.size.height();
  }

  painter.setPen(Qt::black);
  painter.setBrush(kFrameFill);
  // The outline's right and bottom edges fall on width-1 and header-1, so the frame stays inside
  // the image; the inner fill leaves a two-pixel border.
  painter.drawRect(0, 0, width - 1, header - 1);
  painter.fillRect(QRect(QPoint(2, 2), QPoint(width - 3, header - 3)), kTextBack);
  const auto text = [&painter](int x, int y, const QString& line) {
    // Each line's box is 18 pixels high, the same as ReportLineY's pitch, so the lines do not
    // overlap.
    painter.drawText(QRect(x, y, 4000, 18), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     line);
  };
  painter.setFont(ReportFont(true));
  text(5, 5, c.caption);
  painter.setFont(ReportFont(false));
  // The date starts at the image's horizontal middle, on the caption's row.
  text(width / 2, 5, "Date : " + c.date);
  for (size_t n = 0; n < c.lines.size(); ++n) {
    text(5, ReportLineY(static_cast<int>(n) + 1), c.lines[n]);
  }
  painter.end();
  return image;
}

std::optional<QByteArray> EncodeReport(const QImage& image, SaveType type, QString& error) {
  // Any type other than BMP or JPEG is written as PNG.
  const char* format = type == SaveType::kBmp ? "bmp" : type == SaveType::kJpeg ? "jpg" : "png";
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  // An image without alpha is written as 24 bits a pixel by every format.
  if (!writer.write(image)) {
    error = writer.errorString();
    return std::nullopt;
  }
  return bytes;
}

}  // namespace dorvex::ui
