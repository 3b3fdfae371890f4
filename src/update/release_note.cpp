/*
 * Reads the version text and checksum file the update server sends, compares versions and names
 * the package a release must have. Each parser first drops trailing blanks, then refuses the whole
 * input with nullopt on any unexpected byte. The version text is rebuilt from the parsed numbers,
 * so PackageFileName gets only digits and dots from the server.
 */
#include "update/release_note.h"

#include <QStringList>
#include <algorithm>

namespace dorvex::update {

namespace {

// Six digits keep each number at or below 999999, so value never overflows an int.
constexpr int kMaxParts = 4;
constexpr int kMaxDigits = 6;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

QByteArray TrimEnd(QByteArray text) {
  while (!text.isEmpty() && IsBlank(text.back())) text.chop(1);
  return text;
}

}  // namespace

std::optional<Version> ParseVersion(const QByteArray& raw) {
  const QByteArray text = TrimEnd(raw);
  if (text.isEmpty()) return std::nullopt;
  Version version;
  int value = 0;
  int digits = 0;
  // The loop runs one step past the end and reads a final '.', so the last number is pushed by the
  // same branch. "2.3.10" gives {2, 3, 10}; "2.3." and "2..3" fail on a dot with no digits before
  // it, and a fifth number fails the part count.
  for (qsizetype i = 0; i <= text.size(); ++i) {
    const char c = i < text.size() ? text[i] : '.';
    if (c >= '0' && c <= '9') {
      if (++digits > kMaxDigits) return std::nullopt;
      value = value * 10 + (c - '0');
    } else if (c == '.') {
      if (digits == 0 || static_cast<int>(version.parts.size()) == kMaxParts) return std::nullopt;
      version.parts.push_back(value);
      value = 0;
      digits = 0;
    } else {
      return std::nullopt;
    }
  }
  QStringList numbers;
  for (int part : version.parts) numbers << QString::number(part);
  // Leading zeros vanish here: "02.03" yields the text "2.3".
  version.text = numbers.join('.');
  return version;
}

bool IsNewer(const Version& remote, const Version& local) {
  const size_t n = std::max(remote.parts.size(), local.parts.size());
  for (size_t i = 0; i < n; ++i) {
    const int r = i < remote.parts.size() ? remote.parts[i] : 0;
    const int l = i < local.parts.size() ? local.parts[i] : 0;
    // Numbers compare as integers, so 2.10 is newer than 2.9; equal versions give false.
    if (r != l) return r > l;
  }
  return false;
}

QString PackageFileName(const Version& version, const QString& arch) {
  return QString("dorvex_%1_%2.deb").arg(version.text, arch);
}

std::optional<QByteArray> ParseSha256File(const QByteArray& body, const QString& fileName) {
  const QByteArray text = TrimEnd(body);
  if (text.size() < 64) return std::nullopt;
  const QByteArray hex = text.left(64);
  if (!std::all_of(hex.begin(), hex.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
      })) {
    return std::nullopt;
  }
  QByteArray rest = text.mid(64);
  // TrimEnd removed trailing blanks, so any rest holds a non-blank name. A second line or any
  // extra text makes it unequal to fileName, and the file is refused.
  if (!rest.isEmpty()) {
    // "<hex>  <name>" or "<hex> *<name>": the name, when given, must be the package's.
    if (!IsBlank(rest.front())) return std::nullopt;
    rest = rest.trimmed();
    if (rest.startsWith('*')) rest.remove(0, 1);
    if (rest != fileName.toLatin1()) return std::nullopt;
  }
  return QByteArray::fromHex(hex);
}

}  // namespace dorvex::update
