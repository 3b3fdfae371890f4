/*
 * Builds the frameless splash: the name in bold at two and a half times the font size, a tagline
 * and the file version, all centred. The owner shows it and starts the timer; the single-shot
 * timeout or any click hides it.
 */
#include "ui/main/splash_window.h"

#include <QLabel>
#include <QVBoxLayout>

#include "system/os_info.h"

namespace dorvex::ui {

SplashWindow::SplashWindow(QWidget* owner)
    : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName("Splash");
  // Closing never deletes it, so the same window can be shown again.
  setAttribute(Qt::WA_DeleteOnClose, false);
  auto* layout = new QVBoxLayout(this);
  auto* name = new QLabel("Dorvex", this);
  QFont big = name->font();
  big.setPointSizeF(big.pointSizeF() * 2.5);
  big.setBold(true);
  name->setFont(big);
  auto* what = new QLabel("Optical drive and disc quality tests", this);
  auto* version = new QLabel(QString::fromStdString(OSInfo::FileVersion()), this);
  version->setObjectName("lblVer");
  for (QLabel* l : {name, what, version}) {
    l->setAlignment(Qt::AlignCenter);
    layout->addWidget(l);
  }
  layout->setContentsMargins(40, 30, 40, 30);
  setAutoFillBackground(true);
  timer_.setInterval(2000);
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &QWidget::hide);
}

void SplashWindow::mousePressEvent(QMouseEvent*) {
  hide();
}

}  // namespace dorvex::ui
