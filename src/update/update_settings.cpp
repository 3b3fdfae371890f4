#include "update/update_settings.h"

namespace dorvex::update {

QUrl ParseServerAddress(const QString& text) {
  QUrl url(text.trimmed(), QUrl::StrictMode);
  if (!url.isValid() || url.scheme() != "https" || url.host().isEmpty() ||
      !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment()) {
    return {};
  }
  if (!url.path().endsWith('/')) url.setPath(url.path() + '/');
  return url;
}

void SetServerAddress(UpdateSettings& settings, const QString& text) {
  settings.server = ParseServerAddress(text);
  settings.refusedServer = settings.server.isEmpty() ? text.trimmed() : QString();
}

}  // namespace dorvex::update
