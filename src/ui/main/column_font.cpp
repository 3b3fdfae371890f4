/*
 * Picks a font whose characters all measure the same width. It measures eight-character runs of
 * sample glyphs against a run of 'M', and falls back through a fixed list of monospaced families
 * when the preferred font fails.
 */
#include "column_font.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QString>

namespace dorvex::ui {

bool HasEqualAdvance(const QFont& font) {
  // Narrow, wide, digit, space and punctuation, as a drive's line holds them.
  const QFontMetrics metrics(font);
  // Runs of eight rather than single glyphs make any per-glyph width difference eight times
  // larger.
  const int advance = metrics.horizontalAdvance(QString(8, QChar('M')));
  for (QChar c : {QChar('i'), QChar('l'), QChar('0'), QChar(' '), QChar('-'), QChar('W')}) {
    if (metrics.horizontalAdvance(QString(8, c)) != advance) return false;
  }
  // A zero-width 'M' run would let every comparison match, so it never counts as monospaced.
  return advance > 0;
}

QFont ColumnFont(const QFont& preferred) {
  if (HasEqualAdvance(preferred)) return preferred;
  // Being static, the font file is registered at most once per process; a failed load is ignored
  // and the families below are still tried.
  static const bool dejaVuLoaded =
      QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf") >= 0;
  (void)dejaVuLoaded;
  for (const char* family :
       {"DejaVu Sans Mono", "Noto Sans Mono", "Noto Mono", "Liberation Mono", "monospace"}) {
    // Copying `preferred` keeps its size; only family, style hint and pitch change.
    QFont candidate = preferred;
    candidate.setFamily(QString(family));
    candidate.setStyleHint(QFont::TypeWriter);
    candidate.setFixedPitch(true);
    if (HasEqualAdvance(candidate)) return candidate;
  }
  return preferred;
}

}  // namespace dorvex::ui
