#pragma once

#include <cstdint>
#include <string>

#include "drive/atapi_device.h"
#include "drive/kinds.h"

// The book type a drive writes on DVD+R/+RW discs: what the loaded disc declares, the drive's
// setting, and whether the setting may be changed now.
namespace dorvex {

// What a query found about changing the book type.
enum class BooktypeVerdict {
  NoDvd,                // a CD or no disc: nothing to show beyond the disc kind
  NotPlusDisc,          // "It's for DVD+R/+RW disc only."
  DiscNotEmpty,         // a written DVD+R: "Disc is not empty !"
  FirmwareUnsupported,  // "F/W not support !"
  Changeable,           // the setting can be changed (and, on a DVD+RW, written now)
};

// Enough of a disc to tell whether the one in the drive is still the one queried.
struct DiscIdentity {
  DiscKind kind = DiscKind::kNoMedia;
  std::string mediaId;
  uint32_t formatCapacity = 0;
  bool operator==(const DiscIdentity&) const = default;
};

struct BooktypeQuery {
  DiscKind discKind = DiscKind::kNoMedia;  // DetectDiscKind
  // The kind the disc's book type declares; kNoMedia when not read (no DVD).
  DiscKind bookKind = DiscKind::kNoMedia;
  BooktypeVerdict verdict = BooktypeVerdict::NoDvd;
  uint8_t setting = 0;    // the drive's setting as a list index (Changeable only)
  bool writeNow = false;  // a DVD+RW: the book type can be written onto it now
  DiscIdentity disc;      // the disc queried, for a later write
};

// The setting names: 0 "NORMAL", 1 "DVD-ROM", 2 "DVD+RW"; empty for other codes.
std::string BooktypeName(uint8_t code);
// The status text of a verdict (empty for NoDvd and Changeable).
std::string BooktypeVerdictText(BooktypeVerdict verdict);

BooktypeQuery QueryBooktype(AtapiDevice& dev);

// The kind, media id and format capacity of the loaded disc.
DiscIdentity IdentifyDisc(AtapiDevice& dev);
// True when the disc in the drive is `queried`: no medium change is pending and it looks the
// same. A disc swapped since the query (even for one of the same make) reports the change.
bool SameDiscAsQueried(AtapiDevice& dev, const DiscIdentity& queried);

// Status texts of the changes.
extern const char* const kBooktypeChanged;       // "BookType changed successfully !"
extern const char* const kBooktypeChangeFailed;  // "Failed to change booktype setting."
// The text of a failed write-now from the command's sense.
std::string WriteNowFailureText(const AtapiDevice& dev);

}  // namespace dorvex
