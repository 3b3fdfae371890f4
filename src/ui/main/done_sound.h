#pragma once

#include <QObject>
#include <QString>

class QSoundEffect;

namespace dorvex::ui {

// Plays the scan-done sound without waiting for it: a file that is missing or cannot be
// played, or a machine without an audio output, plays nothing and says nothing. The file is
// given to the player as a file address, never through a command text.
class DoneSound : public QObject {
  Q_OBJECT
 public:
  explicit DoneSound(QObject* parent = nullptr);
  void Play(const QString& file);

 private:
  QSoundEffect* effect_ = nullptr;  // made on the first sound
};

}  // namespace dorvex::ui
