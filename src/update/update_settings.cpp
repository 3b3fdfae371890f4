/*
 * Checks an update server address and stores it in UpdateSettings, either as the usable base
 * address or as the refused text with its reason. ServerAddressFault is the one test the other two
 * rely on.
 */
#include "update/update_settings.h"

namespace dorvex::update {

QString ServerAddressFault(const QString& text) {
  const QUrl url(text.trimmed(), QUrl::StrictMode);
  if (!url.isValid()) return "it is not a valid address";
  if (url.scheme() != "https") return "only https addresses are used";
  if (url.host().isEmpty()) return "it names no host";
  if (!url.userInfo().isEmpty()) return "it carries a user name or password, which are not sent";
  if (url.hasQuery() || url.hasFragment()) return "it has a query or fragment (\"?\" or \"#\")";
  return {};
}

QUrl ParseServerAddress(const QString& text) {
  if (!ServerAddressFault(text).isEmpty()) return {};
  QUrl url(text.trimmed(), QUrl::StrictMode);
  if (!url.path().endsWith('/')) url.setPath(url.path() + '/');
  return url;
}

void SetServerAddress(UpdateSettings& settings, const QString& text) {
  settings.server = ParseServerAddress(text);
  // Empty or blank text gives no server and no refusal, because the trimmed text is empty.
  settings.refusedServer = settings.server.isEmpty() ? text.trimmed() : QString();
  settings.refusedWhy = settings.refusedServer.isEmpty() ? QString() : ServerAddressFault(text);
}

}  // namespace dorvex::update
