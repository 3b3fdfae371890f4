/*
 * Clamps the stored rectangle, picks the screen its framed area overlaps most, and then either
 * centres a fitted size in the first screen's room (no usable size, or no overlap) or shrinks the
 * stored rectangle and slides it inside the chosen room.
 */
#include "ui/main/window_placement.h"

#include <algorithm>
#include <cstdint>

namespace dorvex::ui {

namespace {

// Stored numbers beyond any screen are cut down before they meet QRect, whose edges would
// overflow.
constexpr int kFarthest = 1 << 20;

// std::clamp requires low <= high; when the window is wider than the room, high falls below low
// and the result is low, which keeps the top-left edge on screen.
int Bounded(int value, int low, int high) {
  return std::clamp(value, low, std::max(low, high));
}

QSize Fitted(QSize size, const QSize& minimum, const QSize& room) {
  return size.expandedTo(minimum).boundedTo(room).expandedTo(QSize(1, 1));
}

}  // namespace

QRect PlaceWindow(const StoredPlace& stored, const QList<QRect>& screens, const QSize& minimum,
                  const QSize& preferred, const QMargins& frame) {
  const QRect primary = screens.isEmpty() ? QRect(0, 0, 1024, 768) : screens.first();
  const bool usable = stored.width > 0 && stored.height > 0;
  const QRect wanted(Bounded(stored.left, -kFarthest, kFarthest),
                     Bounded(stored.top, -kFarthest, kFarthest),
                     Bounded(stored.width, 1, kFarthest), Bounded(stored.height, 1, kFarthest));
  // The screen it mostly lies on.
  QRect screen = primary;
  int64_t best = 0;
  for (const QRect& s : screens) {
    const QRect common = s.intersected(wanted.marginsAdded(frame));
    // Computed in 64 bits: two clamped sides of up to 2^20 each multiply past the range of int.
    const int64_t area = int64_t{common.width()} * common.height();
    if (usable && area > best) {
      best = area;
      screen = s;
    }
  }
  const QRect room = screen.marginsRemoved(frame);
  if (!usable || best == 0) {
    QRect placed(QPoint(0, 0), Fitted(usable ? wanted.size() : preferred, minimum, room.size()));
    placed.moveCenter(room.center());
    return placed;
  }
  QRect placed(wanted.topLeft(), Fitted(wanted.size(), minimum, room.size()));
  // QRect::right() is left + width - 1, hence the + 1: with a room spanning 0..1919 and a width of
  // 1000, the left edge is held within 0..920.
  placed.moveLeft(Bounded(placed.left(), room.left(), room.right() - placed.width() + 1));
  placed.moveTop(Bounded(placed.top(), room.top(), room.bottom() - placed.height() + 1));
  return placed;
}

}  // namespace dorvex::ui
