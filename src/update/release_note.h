#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// What the update server publishes, read strictly: nothing it sends reaches a file name, an
// address or a command before it has passed these checks.
namespace dorvex::update {

// The most bytes a release note may have: a version text and a line break.
inline constexpr qsizetype kMaxReleaseNoteBytes = 64;

// A release version: 1 to 4 decimal numbers of at most 6 digits, separated by single dots.
struct Version {
  std::vector<int> parts;
  QString text;  // the numbers joined by dots, built from the parts (never the server's bytes)
};

// Reads a version text ("2.3.10"); trailing blanks and line breaks are allowed, anything else
// that is not a digit or a dot between digits refuses the whole text.
std::optional<Version> ParseVersion(const QByteArray& text);

// Whether `remote` is a later release than `local`; missing numbers count as 0 (2.3 = 2.3.0).
bool IsNewer(const Version& remote, const Version& local);

// The Linux package of a release: "dorvex_<version>_<arch>.deb".
QString PackageFileName(const Version& version, const QString& arch);

// Reads a checksum file: 64 hex digits, optionally followed by blanks and a file name that must
// then be `fileName` (the form sha256sum writes). Gives the 32 raw bytes.
std::optional<QByteArray> ParseSha256File(const QByteArray& body, const QString& fileName);

}  // namespace dorvex::update
