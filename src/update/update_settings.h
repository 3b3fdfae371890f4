#pragma once

#include <QString>
#include <QUrl>

namespace dorvex::update {

// Where and how the update check looks. The main window fills it from the settings and the
// build; the tests fill it for their local server.
struct UpdateSettings {
  QUrl server;            // base address, https only; empty: no update server
  QString refusedServer;  // an address that was set but is not one the check may use
  QString refusedWhy;     // what is wrong with it
  QString caFile;         // extra trusted CA certificates (PEM), added to the system's (tests)
  QString cacheFolder;    // where verified packages are kept (the user's cache folder)
  QString runningVersion;
  QString arch = "amd64";
  qint64 maxPackageBytes = 256LL * 1024 * 1024;
  int noteTimeoutMs = 60000;  // with no byte received for this long, the transfer ends
  int packageTimeoutMs = 1200000;
  // However the bytes trickle in, a transfer ends after this long: the small files and the
  // package (256 MB at a slow 100 kB/s takes 45 minutes).
  int noteTransferLimitMs = 120000;
  int packageTransferLimitMs = 3600000;
  int downloadDelayMs = 1000;  // pause after "Downloading ..." so the lines can be read
};

// The base address the user can set, else the one the build was configured with.
inline constexpr const char* kServerSetting = "Update_Server";
inline constexpr const char* kCaFileSetting = "Update_CaFile";

// Reads an address: https with a host, no user name or password, no query or fragment; a
// missing final "/" is added so file names are resolved inside its folder.
QUrl ParseServerAddress(const QString& text);
// What keeps an address from being used ("only https addresses are used"), empty for none.
QString ServerAddressFault(const QString& text);
// Takes the address set (the build's or the user's): `server` when it can be used, else
// `refusedServer`, for the check to say what is wrong with it.
void SetServerAddress(UpdateSettings& settings, const QString& text);

}  // namespace dorvex::update
