/*
 * Parses the drive list and the raw-I/O setting from text, and supplies the path helpers they rely
 * on. ParseDriveList splits the list at commas, and ParseEntry reads each entry: its SPEC, then
 * its paths, normalized and sorted into block or generic. ParseDriveList then checks that no path
 * or node number is used twice across drives. Finally it gives a free sr number to each block-only
 * drive that has none. Nothing here touches the file system.
 */
#include "virtual/preload/preload_config.h"

#include <algorithm>
#include <charconv>
#include <set>

namespace dorvex::vdrive::preload {

namespace {

// Removes spaces and tabs from both ends; text that is all blanks gives an empty view.
std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Empty parts are kept and there is always at least one: "a,,b" gives "a", "", "b", and "" gives a
// single empty part, so callers decide what an empty part means.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    // For the last part, npos as the length takes the rest of the text.
    parts.push_back(text.substr(start, at == std::string_view::npos ? at : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

std::string_view LastComponent(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Reads one entry "PATH+PATH=SPEC" into `drive`; the reason on failure.
bool ParseEntry(std::string_view entry, DriveConfig& drive, std::string& error) {
  const size_t equals = entry.find('=');
  if (equals == std::string_view::npos) {
    error = "'" + std::string(entry) + "': expected PATH=SPEC";
    return false;
  }
  drive.spec = std::string(Trimmed(entry.substr(equals + 1)));
  if (drive.spec.empty()) {
    error = "'" + std::string(entry) + "': no SPEC after '='";
    return false;
  }
  // For "/dev/sr1 + /dev/cdrom=x", both paths go to blockPaths and blockNumber becomes 1; a second
  // srN with another number is refused.
  for (std::string_view raw : Split(entry.substr(0, equals), '+')) {
    const std::string_view path = Trimmed(raw);
    if (path.empty() || path.front() != '/') {
      error = "'" + std::string(path) + "': a node path must be absolute";
      return false;
    }
    std::string normal = LexicallyNormal(path);
    if (normal == "/") {
      error = "'/' cannot be a node";
      return false;
    }
    // A name sgN goes to the generic list only. A name srN also sets the block number. Any other
    // name is a block path that gets no number yet.
    if (const auto sg = NodeNumber(normal, "sg")) {
      if (drive.genericNumber && *drive.genericNumber != *sg) {
        error = "'" + normal + "': a drive has one generic node number";
        return false;
      }
      drive.genericNumber = *sg;
      drive.genericPaths.push_back(std::move(normal));
      continue;
    }
    if (const auto sr = NodeNumber(normal, "sr")) {
      if (drive.blockNumber && *drive.blockNumber != *sr) {
        error = "'" + normal + "': a drive has one block node number";
        return false;
      }
      drive.blockNumber = *sr;
    }
    drive.blockPaths.push_back(std::move(normal));
  }
  return true;
}

}  // namespace

// The name must be the prefix followed by one to six digits and nothing else: "sg12" gives 12,
// while "sg", "sg1a" and "sg1234567" give nothing. Six digits stay within unsigned, which is why
// the from_chars result goes unchecked. With an empty prefix, any all-digit name matches.
std::optional<unsigned> NodeNumber(std::string_view path, std::string_view prefix) {
  const std::string_view name = LastComponent(path);
  if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return std::nullopt;
  const std::string_view digits = name.substr(prefix.size());
  if (digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  unsigned value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value;
}

std::string LexicallyNormal(std::string_view path) {
  const bool absolute = !path.empty() && path.front() == '/';
  std::vector<std::string_view> parts;
  for (std::string_view part : Split(path, '/')) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // A ".." removes the last real component. At the root of an absolute path it is dropped, and
      // in a relative path it is kept: "/a/../.." gives "/", "../x" stays "../x", and "" gives
      // ".".
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!absolute) {
        parts.push_back(part);
      }
      continue;
    }
    parts.push_back(part);
  }
  std::string out = absolute ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '/';
    out += parts[i];
  }
  if (out.empty()) out = ".";
  return out;
}

bool ParseDriveList(std::string_view text, int firstHost, std::vector<DriveConfig>& drives,
                    std::string& error) {
  drives.clear();
  for (std::string_view raw : Split(text, ',')) {
    const std::string_view entry = Trimmed(raw);
    if (entry.empty()) continue;
    DriveConfig drive;
    if (!ParseEntry(entry, drive, error)) return false;
    // Hosts follow the order of the non-empty entries: with firstHost 3, the third drive gets host
    // 5.
    drive.host = firstHost + static_cast<int>(drives.size());
    drives.push_back(std::move(drive));
  }

  // Every path and node number belongs to one drive.
  std::set<std::string> paths;
  std::set<unsigned> blockNumbers;
  std::set<unsigned> genericNumbers;
  for (const DriveConfig& d : drives) {
    // Paths are compared across both lists of every drive, so a path cannot be a block node in one
    // place and a generic node in another.
    for (const auto* list : {&d.blockPaths, &d.genericPaths}) {
      for (const std::string& p : *list) {
        if (!paths.insert(p).second) {
          error = "'" + p + "' is given twice";
          return false;
        }
      }
    }
    if (d.blockNumber && !blockNumbers.insert(*d.blockNumber).second) {
      error = "sr" + std::to_string(*d.blockNumber) + " is given to two drives";
      return false;
    }
    if (d.genericNumber && !genericNumbers.insert(*d.genericNumber).second) {
      error = "sg" + std::to_string(*d.genericNumber) + " is given to two drives";
      return false;
    }
  }
  // Block paths with other names (/dev/cdrom) take the first free srN.
  for (DriveConfig& d : drives) {
    if (d.blockPaths.empty() || d.blockNumber) continue;
    unsigned n = 0;
    while (blockNumbers.count(n)) ++n;
    blockNumbers.insert(n);
    d.blockNumber = n;
  }
  return true;
}

// An unset value follows capabilities. A set value is compared exactly after trimming, so "Yes"
// also falls back to capabilities.
RawIo ParseRawIo(const char* text) {
  if (text == nullptr) return RawIo::FromCapabilities;
  const std::string_view value = Trimmed(text);
  for (std::string_view yes : {"1", "yes", "allow"}) {
    if (value == yes) return RawIo::Allow;
  }
  for (std::string_view no : {"0", "no", "refuse"}) {
    if (value == no) return RawIo::Refuse;
  }
  return RawIo::FromCapabilities;
}

}  // namespace dorvex::vdrive::preload
