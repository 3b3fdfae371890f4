#pragma once

#include <QFont>

namespace dorvex::ui {

// Text laid out in columns with spaces (the drive list) lines up only when every character has
// the same advance. fontconfig does not mark every monospaced face as such, so the faces are
// measured rather than asked.
bool HasEqualAdvance(const QFont& font);

// `preferred` when it measures monospaced, else the first installed monospaced face (DejaVu
// Sans Mono, which the package depends on, first), at `preferred`'s size.
QFont ColumnFont(const QFont& preferred);

}  // namespace dorvex::ui
