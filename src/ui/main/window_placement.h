#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>

namespace dorvex::ui {

// A window's client rectangle as stored (any four integers, from a settings file a user may
// have edited) or none yet.
struct StoredPlace {
  int left = 0, top = 0, width = 0, height = 0;
};

// Where the window goes: the stored rectangle, shrunk to fit and moved onto the screen it
// overlaps most (the first screen when it overlaps none), its frame included. Without a usable
// stored size, the preferred size centred on the first screen. The size never drops below
// `minimum` unless the screen itself is smaller. `screens` are the screens' available areas,
// the primary one first; `frame` is what the window manager adds around the client area.
QRect PlaceWindow(const StoredPlace& stored, const QList<QRect>& screens, const QSize& minimum,
                  const QSize& preferred, const QMargins& frame);

}  // namespace dorvex::ui
