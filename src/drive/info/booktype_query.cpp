#include "drive/info/booktype_query.h"

#include <array>

#include "drive/commands/vendor.h"
#include "drive/identify/capacity.h"
#include "drive/identify/disc_kind.h"
#include "drive/identify/disc_state.h"
#include "drive/identify/media_id.h"

namespace dorvex {

const char* const kBooktypeChanged = "BookType changed successfully !";
const char* const kBooktypeChangeFailed = "Failed to change booktype setting.";

namespace {

// SameDiscAsQueried waits up to 120 s for a drive becoming ready.
constexpr int kSwapPolls = 400;
constexpr int64_t kSwapPollMs = 300;

constexpr std::array<const char*, 3> kSettingNames = {"NORMAL", "DVD-ROM", "DVD+RW"};

BooktypeQuery Finish(AtapiDevice& dev, BooktypeQuery query) {
  query.disc = IdentifyDisc(dev);
  return query;
}

}  // namespace

std::string BooktypeName(uint8_t code) {
  return code < kSettingNames.size() ? kSettingNames[code] : "";
}

std::string BooktypeVerdictText(BooktypeVerdict verdict) {
  switch (verdict) {
    case BooktypeVerdict::NotPlusDisc:
      return "It's for DVD+R/+RW disc only.";
    case BooktypeVerdict::DiscNotEmpty:
      return "Disc is not empty !";
    case BooktypeVerdict::FirmwareUnsupported:
      return "F/W not support !";
    case BooktypeVerdict::NoDvd:
    case BooktypeVerdict::Changeable:
      break;
  }
  return "";
}

BooktypeQuery QueryBooktype(AtapiDevice& dev) {
  BooktypeQuery query;
  query.discKind = DetectDiscKind(dev);
  if (!IsDvdKind(query.discKind)) return Finish(dev, query);
  query.bookKind = DvdBookType(dev);
  if (!IsDvdPlusKind(query.discKind)) {
    query.verdict = BooktypeVerdict::NotPlusDisc;
    return Finish(dev, query);
  }
  // A blank DVD+RW has no book type to read yet: it is what it will be written as.
  if (query.discKind == DiscKind::kDvdPlusRw && query.bookKind == DiscKind::kUnknown) {
    query.bookKind = DiscKind::kDvdPlusRw;
  }
  // A DVD+R is empty when the next writable address of its last track is 0; a closed one is
  // never empty.
  if (query.discKind != DiscKind::kDvdPlusRw && NextWritable(dev) != 0) {
    query.verdict = BooktypeVerdict::DiscNotEmpty;
    return Finish(dev, query);
  }
  if (!BooktypeSupported(dev) || !ReadBooktype(dev)) {
    query.verdict = BooktypeVerdict::FirmwareUnsupported;
    return Finish(dev, query);
  }
  query.setting = DecodeBooktypeSetting(dev.Received()).value_or(kBooktypeNormal);
  query.verdict = BooktypeVerdict::Changeable;
  query.writeNow = query.discKind == DiscKind::kDvdPlusRw;
  return Finish(dev, query);
}

DiscIdentity IdentifyDisc(AtapiDevice& dev) {
  DiscIdentity id;
  id.kind = DetectDiscKind(dev);
  if (id.kind == DiscKind::kNoMedia) return id;
  id.mediaId = MediaIdText(dev, id.kind);
  id.formatCapacity = FormatCapacity(dev);
  return id;
}

bool SameDiscAsQueried(AtapiDevice& dev, const DiscIdentity& queried) {
  // A disc put in since the query raises a unit attention once the drive is ready for it;
  // wait for that through a spin-up rather than let the identification swallow it.
  for (int poll = 0; !dev.TestUnitReady(); ++poll) {
    if (dev.SenseKeyIs(6) || !dev.SenseIs(2, 0x04) || poll >= kSwapPolls) return false;
    dev.GetClock().SleepMs(kSwapPollMs);
  }
  return queried.kind != DiscKind::kNoMedia && IdentifyDisc(dev) == queried;
}

std::string WriteNowFailureText(const AtapiDevice& dev) {
  if (dev.SenseIs(5, 0x30, 0x05)) return "Cannot write to unformatted medium !";
  if (dev.SenseIs(5, 0x24, 0x00)) return "F/W not support !";
  return "Failed to change booktype setting !";
}

}  // namespace dorvex
