// READ SUB-CHANNEL: where the pick-up is (the Q sub-channel of the block under it), the
// media catalogue number and a track's ISRC, as the capabilities page (UPC, ISRC) promises.
// The built-in discs carry neither number, so both come back marked not valid.
#include "virtual/commands/handlers.h"
#include "virtual/msf.h"

namespace dorvex::vdrive::handlers {

namespace {

constexpr uint8_t kNoAudioStatus = 0x15;
constexpr uint8_t kAdrPosition = 0x10;  // ADR 1 in the upper nibble

void PutAddress(Answer& a, size_t at, int64_t lba, bool msf, bool relative) {
  if (!msf) {
    a.U32(at, static_cast<uint32_t>(lba));
    return;
  }
  const Msf t = LbaToMsf(relative ? lba - kMsfOffset : lba);
  a.U8(at + 1, t.minute);
  a.U8(at + 2, t.second);
  a.U8(at + 3, t.frame);
}

}  // namespace

// READ SUB-CHANNEL (42h): byte 1 bit 1 MSF; byte 2 bit 6 SubQ; byte 3 format (1 current
// position, 2 media catalogue number, 3 ISRC); byte 6 track (ISRC); bytes 7-8 allocation.
// A 4-byte header (audio status, data length), then the format's data.
Sense ReadSubChannel(Command& c) {
  const Disc& disc = *c.drive.ReadableDisc();
  const bool msf = c.Byte(1) & 0x02;
  const bool subQ = c.Byte(2) & 0x40;
  const uint8_t format = c.Byte(3);
  if (format < 1 || format > 3) return sense::kInvalidField;
  Answer a = c.NewAnswer(4);
  a.U8(1, kNoAudioStatus);
  if (subQ) {
    a.Resize(format == 1 ? 16 : 24);
    a.U8(4, format);
    if (format == 1) {
      const uint32_t head = c.drive.State().head;
      const auto track = disc.TrackContaining(head);
      const uint32_t start = track ? track->track.start : 0;
      a.U8(5, static_cast<uint8_t>(kAdrPosition | (track ? track->track.control & 0x0F : 4)));
      a.U8(6, static_cast<uint8_t>(track ? track->number : 1));
      a.U8(7, 1);
      PutAddress(a, 8, head, msf, false);
      PutAddress(a, 12, int64_t{head} - start, msf, true);
    } else if (format == 3) {
      const auto track = disc.TrackByNumber(c.Byte(6));
      if (!track || track->invisible) return sense::kInvalidField;
      a.U8(5, static_cast<uint8_t>(kAdrPosition | (track->track.control & 0x0F)));
      a.U8(6, c.Byte(6));
    }
    // Byte 8 bit 7 (MCVal, TCVal) stays clear: no catalogue number, no ISRC.
  }
  a.U16(2, static_cast<uint32_t>(a.Size() - 4));
  return c.Send(a, c.Be16(7));
}

}  // namespace dorvex::vdrive::handlers
