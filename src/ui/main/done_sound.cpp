/*
 * Plays a sound file once through a QSoundEffect made on first use. It returns silently when the
 * file or an audio output is missing.
 */
#include "ui/main/done_sound.h"

#include <QAudioDevice>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace dorvex::ui {

DoneSound::DoneSound(QObject* parent) : QObject(parent) {}

void DoneSound::Play(const QString& file) {
  if (file.isEmpty() || !QFileInfo(file).isFile()) return;
  if (QMediaDevices::audioOutputs().isEmpty()) return;
  if (effect_ == nullptr) effect_ = new QSoundEffect(this);
  // Stopping first lets a new sound replace one still playing.
  effect_->stop();
  effect_->setSource(QUrl::fromLocalFile(file));
  effect_->play();
}

}  // namespace dorvex::ui
