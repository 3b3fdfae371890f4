/*
 * Builds a dialog listing a fixed set of web addresses as clickable labels inside a raised frame,
 * then a bold navy thank-you line and a centred OK button that accepts the dialog. Each label
 * shows its address as plain text and, when the mouse is released over it, hands that same text to
 * the desktop as a URL. It is blue at rest and red while the pointer is over it.
 */
#include "ui/main/thanks_window.h"

#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace dorvex::ui {

namespace {

// One label per entry, in this order; the constructor names each label by its position here,
// starting at lblLink1.
constexpr const char* kAddresses[] = {
    "https://www.qt.io",
    "https://www.qcustomplot.com",
    "https://www.debian.org",
    "https://github.com/google/googletest",
    "https://github.com/CLIUtils/CLI11",
    "https://github.com/nlohmann/json",
};

// An address in blue, underlined, red under the mouse; a click opens it.
class LinkLabel : public QLabel {
 public:
  LinkLabel(const QString& address, QWidget* parent) : QLabel(address, parent) {
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    Colour(Qt::blue);
  }

 protected:
  void enterEvent(QEnterEvent*) override { Colour(Qt::red); }
  void leaveEvent(QEvent*) override { Colour(Qt::blue); }
  // Opens on release rather than press, for any mouse button; the label's own text is the URL, so
  // it must stay a full address.
  void mouseReleaseEvent(QMouseEvent*) override { QDesktopServices::openUrl(QUrl(text())); }

 private:
  // Changes only the WindowText role of a copy of the palette, which is the role a QLabel draws
  // its text with.
  void Colour(Qt::GlobalColor colour) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    setPalette(p);
  }
};

}  // namespace

ThanksWindow::ThanksWindow(QWidget* parent) : QDialog(parent) {
  setObjectName("Thanks");
  setWindowTitle("Many thanks to ...");
  auto* frame = new QFrame(this);
  frame->setFrameShape(QFrame::StyledPanel);
  frame->setFrameShadow(QFrame::Raised);
  auto* links = new QVBoxLayout(frame);
  // Starts at 1 for the object names, so the first address is lblLink1 and the last matches the
  // list's length.
  int n = 1;
  for (const char* address : kAddresses) {
    auto* link = new LinkLabel(address, frame);
    link->setObjectName(QString("lblLink%1").arg(n++));
    links->addWidget(link);
  }
  auto* thanks = new QLabel("Thank You !", frame);
  QFont bold = thanks->font();
  bold.setBold(true);
  thanks->setFont(bold);
  QPalette navy = thanks->palette();
  navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
  thanks->setPalette(navy);
  thanks->setAlignment(Qt::AlignCenter);
  links->addWidget(thanks);
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("cmdOK");
  ok->setDefault(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(frame);
  layout->addWidget(ok, 0, Qt::AlignCenter);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace dorvex::ui
