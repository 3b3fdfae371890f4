#include "drive/identify/disc_state.h"

#include <algorithm>

#include "drive/commands/mmc.h"
#include "drive/identify/time_math.h"

namespace dorvex {

namespace {

// Disc information: byte 2 status (bits 1-0 disc, bits 3-2 last session), bytes 4/9
// sessions, 5/10 first track in the last session, 6/11 last track in the last session
// (low/high bytes).
bool DiscInformation(AtapiDevice& dev) {
  return ReadDiscInformation(dev, 32, 0);
}

uint16_t LowHigh(AtapiDevice& dev, size_t low, size_t high) {
  return static_cast<uint16_t>(dev.GetByte(high) * 256 + dev.GetByte(low));
}

// Track information by track number: byte 6 bit 6 blank, bit 4 fixed packet; byte 7 bit 0
// next writable address valid; bytes 8-11 start, 12-15 next writable address, 16-19 free
// blocks, 24-27 size.
bool TrackInformation(AtapiDevice& dev, uint16_t track, uint16_t allocation) {
  return ReadTrackInformation(
      dev, {.addressType = kTrackByNumber, .number = track, .allocation = allocation});
}

// One descriptor of the full TOC (READ TOC/PMA/ATIP format 2, MSF): session, ADR/control,
// TNO, point, MIN SEC FRAME, zero, PMIN PSEC PFRAME.
struct TocEntry {
  uint8_t session;
  uint8_t point;
  int32_t time;   // MIN/SEC/FRAME as an LBA
  int32_t ptime;  // PMIN/PSEC/PFRAME as an LBA
};
constexpr size_t kTocEntrySize = 11;

// The descriptors that both the data length and the transferred bytes hold.
std::vector<TocEntry> ReadFullToc(AtapiDevice& dev) {
  std::vector<TocEntry> entries;
  if (!ReadTocPmaAtip(dev, {.msf = 1, .format = kTocFormatFullToc, .allocation = 0x7FFF}))
    return entries;
  const size_t received = dev.Received().size();
  const size_t length = dev.GetBE16(0);
  if (received < 4 || length < 2) return entries;
  const size_t count = std::min((length - 2) / kTocEntrySize, (received - 4) / kTocEntrySize);
  for (size_t i = 0; i < count; ++i) {
    const size_t d = 4 + i * kTocEntrySize;
    entries.push_back({dev.GetByte(d), dev.GetByte(d + 3),
                       MsfToLba(dev.GetByte(d + 4), dev.GetByte(d + 5), dev.GetByte(d + 6)),
                       MsfToLba(dev.GetByte(d + 8), dev.GetByte(d + 9), dev.GetByte(d + 10))});
  }
  return entries;
}

constexpr uint8_t kLastTrackPoint = 0x99;
constexpr uint8_t kNextSessionPoint = 0xB0;
// Lead-out and lead-in blocks between a session's last track and the next program area.
constexpr int32_t kFirstSessionGap = 11250;
constexpr int32_t kLaterSessionGap = 6750;

}  // namespace

uint16_t LastTrackNumber(AtapiDevice& dev) {
  return DiscInformation(dev) ? LowHigh(dev, 6, 11) : 0;
}

uint16_t FirstTrackInLastSession(AtapiDevice& dev) {
  return DiscInformation(dev) ? LowHigh(dev, 5, 10) : 0;
}

uint16_t SessionCount(AtapiDevice& dev) {
  return DiscInformation(dev) ? LowHigh(dev, 4, 9) : 0;
}

bool DiscComplete(AtapiDevice& dev) {
  return DiscInformation(dev) && dev.Received().size() > 2 && (dev.GetByte(2) & 3) == 2;
}

bool DiscBlank(AtapiDevice& dev) {
  return DiscInformation(dev) && dev.Received().size() > 2 && (dev.GetByte(2) & 3) == 0;
}

bool LastSessionComplete(AtapiDevice& dev) {
  return DiscInformation(dev) && dev.Received().size() > 2 && (dev.GetByte(2) & 0x0C) == 0x0C;
}

uint16_t BlankTrackNumber(AtapiDevice& dev) {
  if (!DiscInformation(dev)) return 0;
  const uint16_t track = dev.GetByte(6);
  if (!TrackInformation(dev, track, 36)) return 0;
  const bool blank = (dev.GetByte(6) & 0x40) != 0;
  const bool nwaValid = (dev.GetByte(7) & 0x01) != 0;
  return blank && nwaValid ? track : 0;
}

uint32_t TrackStart(AtapiDevice& dev, uint16_t track) {
  return TrackInformation(dev, track, 36) ? dev.GetBE32(8) : 0;
}

uint32_t TrackSize(AtapiDevice& dev, uint16_t track) {
  return TrackInformation(dev, track, 36) ? dev.GetBE32(24) : 0;
}

uint32_t LastTrackSize(AtapiDevice& dev) {
  const uint16_t track = LastTrackNumber(dev);
  return TrackInformation(dev, track, 34) ? dev.GetBE32(24) : 0;
}

int64_t NextWritableAddress(AtapiDevice& dev, uint16_t track) {
  if (DiscComplete(dev) || !TrackInformation(dev, track, 36)) return -1;
  if (dev.Received().size() < 16 || (dev.GetByte(7) & 0x01) == 0) return -1;
  return dev.GetBE32(12);
}

int64_t NextWritable(AtapiDevice& dev) {
  return NextWritableAddress(dev, LastTrackNumber(dev));
}

int32_t FirstTrackStart(AtapiDevice& dev, uint8_t session) {
  for (const TocEntry& e : ReadFullToc(dev)) {
    if (e.session == session && e.point <= kLastTrackPoint) return e.ptime;
  }
  return 0;
}

int32_t LastTrackLength(AtapiDevice& dev, uint8_t session) {
  int32_t lastStart = 0;
  for (const TocEntry& e : ReadFullToc(dev)) {
    if (e.session != session) continue;
    if (e.point <= kLastTrackPoint) lastStart = e.ptime;
    if (e.point == kNextSessionPoint) {
      return e.time - lastStart - (session == 1 ? kFirstSessionGap : kLaterSessionGap);
    }
  }
  return 0;
}

uint16_t TrackCount(AtapiDevice& dev) {
  // TOC format 0: byte 2 first track, byte 3 last track.
  if (!ReadTocPmaAtip(dev, {.format = kTocFormatToc, .allocation = 12}) ||
      dev.Received().size() < 4)
    return 0;
  const uint8_t first = dev.GetByte(2);
  const uint8_t last = dev.GetByte(3);
  return last >= first && first > 0 ? static_cast<uint16_t>(last - first + 1) : 0;
}

}  // namespace dorvex
