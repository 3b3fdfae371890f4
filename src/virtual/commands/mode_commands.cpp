// MODE SENSE(10) and MODE SELECT(10): the mode pages of an MMC drive. Page 05h (write
// parameters) is kept by the drive and changed by MODE SELECT; the others are fixed.
#include <algorithm>
#include <array>

#include "virtual/burn_model.h"
#include "virtual/commands/handlers.h"
#include "virtual/performance.h"

namespace dorvex::vdrive::handlers {

namespace {

using M = Media;

constexpr size_t kHeaderLength = 8;  // mode parameter header (10); no block descriptors

enum class PageControl : uint8_t { Current = 0, Changeable = 1, Default = 2, Saved = 3 };

bool Writer(const DriveModel& m) {
  return m.writes != 0;
}

// Page 01h: read/write error recovery.
void RecoveryPage(Answer& a, size_t at, PageControl pc) {
  a.U8(at, 0x01);
  a.U8(at + 1, 0x0A);
  if (pc == PageControl::Changeable) {
    a.U8(at + 2, 0xFF);  // recovery flags
    a.U8(at + 3, 0xFF);  // read retry count
    a.U8(at + 8, 0xFF);  // write retry count
    return;
  }
  a.U8(at + 3, 0x20);
  a.U8(at + 8, 0x20);
}

// Page 05h: write parameters.
void WriteParametersPage(Answer& a, size_t at, PageControl pc, const DriveCore& d) {
  if (pc == PageControl::Changeable) {
    a.U8(at, 0x05);
    a.U8(at + 1, 0x32);
    a.U8(at + 2, 0x7F);  // BUFE, LS_V, test write, write type
    a.U8(at + 3, 0xFF);  // multi-session, FP, copy, track mode
    a.U8(at + 4, 0x0F);  // data block type
    a.U8(at + 5, 0xFF);  // link size
    a.U8(at + 7, 0x3F);  // application code
    a.U8(at + 8, 0xFF);  // session format
    for (size_t i = 10; i < kWriteParametersLength; ++i) a.U8(at + i, 0xFF);
    return;
  }
  const auto& p = pc == PageControl::Default ? DefaultWriteParameters() : d.State().writeParameters;
  std::copy(p.begin(), p.end(), a.At(at, kWriteParametersLength));
}

// Page 0Dh: CD device parameters.
void CdParametersPage(Answer& a, size_t at, PageControl pc) {
  a.U8(at, 0x0D);
  a.U8(at + 1, 0x06);
  if (pc == PageControl::Changeable) return;
  a.U16(at + 4, 60);  // S units per M
  a.U16(at + 6, 75);  // F units per S
}

// Page 0Eh: CD audio control.
void AudioControlPage(Answer& a, size_t at, PageControl pc) {
  a.U8(at, 0x0E);
  a.U8(at + 1, 0x0E);
  if (pc == PageControl::Changeable) return;
  a.U8(at + 2, 0x04);  // IMMED
  a.U8(at + 8, 0x01);  // port 0: channel 0
  a.U8(at + 9, 0xFF);
  a.U8(at + 10, 0x02);  // port 1: channel 1
  a.U8(at + 11, 0xFF);
}

// Page 1Ah: power condition.
void PowerPage(Answer& a, size_t at, PageControl pc) {
  a.U8(at, 0x1A);
  a.U8(at + 1, 0x0A);
  if (pc == PageControl::Changeable) return;
  a.U8(at + 3, 0x03);   // idle and standby timers active
  a.U32(at + 4, 600);   // idle after 60 s (100 ms units)
  a.U32(at + 8, 3000);  // standby after 300 s
}

// Page 2Ah: capabilities and mechanical status, with the write speed descriptors of the
// loaded medium.
size_t CapabilitiesPage(Answer& a, size_t at, PageControl pc, const DriveCore& d) {
  const DriveModel& m = d.Model();
  const Disc* disc = d.ReadableDisc();
  const bool writable = disc ? m.Writes(disc->media) : m.Writes(Media::CdR);
  const std::vector<double> offered = writable ? WriteSpeedsX(m, disc) : std::vector<double>();
  const size_t length = 32 + 4 * offered.size();
  a.U8(at, 0x2A);
  a.U8(at + 1, static_cast<uint32_t>(length - 2));
  if (pc == PageControl::Changeable) return length;
  a.U8(at + 2, (m.Reads(M::CdR) ? 0x01 : 0) | (m.Reads(M::CdRw) ? 0x02 : 0) |
                   (m.Reads(M::CdR) ? 0x04 : 0) | (m.Reads(M::DvdRom) ? 0x08 : 0) |
                   (m.Reads(M::DvdMinusR) ? 0x10 : 0) | (m.Reads(M::DvdRam) ? 0x20 : 0));
  a.U8(at + 3, (m.Writes(M::CdR) ? 0x01 : 0) | (m.Writes(M::CdRw) ? 0x02 : 0) |
                   (m.Writes(M::CdR) || m.Writes(M::DvdMinusR) ? 0x04 : 0) |
                   (m.Writes(M::DvdMinusR) ? 0x10 : 0) | (m.Writes(M::DvdRam) ? 0x20 : 0));
  // Audio play, mode 2 form 1 and 2, multi-session; BUF on writers.
  a.U8(at + 4, 0x71 | (Writer(m) ? 0x80 : 0));
  // CD-DA commands, accurate stream, C2 pointers, ISRC, UPC.
  a.U8(at + 5, 0x73);
  // Tray loading, eject, lock; lock state.
  a.U8(at + 6, 0x29 | (d.State().preventRemoval ? 0x02 : 0));
  a.U8(at + 7, 0x03);  // separate volume and mute
  const bool dvd = disc && IsDvd(disc->media);
  const double maxRead = MaxReadX(m, disc);
  const uint16_t request = d.State().readSpeedRequest;
  const double currentRead =
      request == 0xFFFF ? maxRead : std::min(maxRead, FromKBps(request, dvd));
  const double maxWrite = offered.empty() ? 0 : offered.front();
  const double currentWrite =
      offered.empty() ? 0 : std::min(maxWrite, FromKBps(d.State().writeSpeedRequest, dvd));
  a.U16(at + 8, ToKBps(maxRead, dvd));
  a.U16(at + 10, 256);  // volume levels
  a.U16(at + 12, m.bufferKB);
  a.U16(at + 14, ToKBps(currentRead, dvd));
  a.U8(at + 17, 0x10);  // digital output: 48 BCKs per frame
  a.U16(at + 18, ToKBps(maxWrite, dvd));
  a.U16(at + 20, ToKBps(currentWrite, dvd));
  a.U16(at + 22, m.Reads(M::DvdRom) ? 1 : 0);  // copy management revision (CSS)
  a.U8(at + 27, IsCavSpeed(currentWrite, dvd) ? 1 : 0);
  a.U16(at + 28, ToKBps(currentWrite, dvd));
  a.U16(at + 30, static_cast<uint32_t>(offered.size()));
  for (size_t i = 0; i < offered.size(); ++i) {
    a.U8(at + 32 + 4 * i + 1, IsCavSpeed(offered[i], dvd) ? 1 : 0);
    a.U16(at + 32 + 4 * i + 2, ToKBps(offered[i], dvd));
  }
  return length;
}

// Appends one page at the end of the answer; false when the drive has no such page.
bool AppendPage(Answer& a, uint8_t page, PageControl pc, const DriveCore& d) {
  const size_t at = a.Size();
  switch (page) {
    case 0x01:
      RecoveryPage(a, at, pc);
      a.Resize(at + 12);
      return true;
    case 0x05:
      if (!Writer(d.Model())) return false;
      WriteParametersPage(a, at, pc, d);
      a.Resize(at + kWriteParametersLength);
      return true;
    case 0x0D:
      CdParametersPage(a, at, pc);
      a.Resize(at + 8);
      return true;
    case 0x0E:
      AudioControlPage(a, at, pc);
      a.Resize(at + 16);
      return true;
    case 0x1A:
      PowerPage(a, at, pc);
      a.Resize(at + 12);
      return true;
    case 0x2A:
      a.Resize(at + CapabilitiesPage(a, at, pc, d));
      return true;
    default:
      return false;
  }
}

constexpr std::array<uint8_t, 6> kAllPages = {0x01, 0x05, 0x0D, 0x0E, 0x1A, 0x2A};

}  // namespace

// MODE SENSE(10) (5Ah): byte 1 bit 3 DBD; byte 2 bits 7-6 page control, bits 5-0 page
// (3Fh all); byte 3 subpage; bytes 7-8 allocation. No block descriptors are returned.
Sense ModeSense10(Command& c) {
  const auto pc = static_cast<PageControl>(c.Byte(2) >> 6);
  const uint8_t page = c.Byte(2) & 0x3F;
  if (pc == PageControl::Saved) return sense::kSavingNotSupported;
  if (c.Byte(3) != 0) return sense::kInvalidField;
  Answer a = c.NewAnswer(kHeaderLength);
  if (page == 0x3F) {
    for (uint8_t p : kAllPages) AppendPage(a, p, pc, c.drive);
  } else if (!AppendPage(a, page, pc, c.drive)) {
    return sense::kInvalidField;
  }
  a.U16(0, static_cast<uint32_t>(a.Size() - 2));
  return c.Send(a, c.Be16(7));
}

// MODE SELECT(10) (55h): byte 1 bit 4 PF, bit 0 SP; bytes 7-8 parameter list length. The list:
// the 8-byte header (block descriptor length at 6-7), block descriptors, then pages.
Sense ModeSelect10(Command& c) {
  if (c.Byte(1) & 0x01) return sense::kSavingNotSupported;
  const uint32_t length = c.Be16(7);
  if (length == 0) return sense::kGood;
  const std::span<const uint8_t> list = c.Parameters(length);
  if (list.size() < length || length < kHeaderLength) return sense::kParameterListLength;
  size_t at = kHeaderLength + (static_cast<size_t>(list[6]) << 8 | list[7]);
  // Every page is checked before any takes effect.
  std::array<uint8_t, kWriteParametersLength> write = c.drive.State().writeParameters;
  bool changeWrite = false;
  while (at + 2 <= list.size()) {
    const uint8_t page = list[at] & 0x3F;
    const size_t size = 2u + list[at + 1];
    if (at + size > list.size()) return sense::kParameterListLength;
    const std::span<const uint8_t> p = list.subspan(at, size);
    if (page == 0x05 && Writer(c.drive.Model())) {
      if (size != kWriteParametersLength) return sense::kInvalidParameter;
      const uint8_t writeType = p[2] & 0x0F;
      const uint8_t blockType = p[4] & 0x0F;
      const bool knownBlock = blockType <= 3 || (blockType >= 8 && blockType <= 13);
      if (writeType > 4 || !knownBlock) return sense::kInvalidParameter;
      if (!WriteModeOffered(c.drive.Model(), writeType, blockType)) return sense::kInvalidParameter;
      std::copy(p.begin() + 2, p.end(), write.begin() + 2);
      write[2] &= 0x7F;
      changeWrite = true;
    } else if (page != 0x01) {
      return sense::kInvalidParameter;
    }
    at += size;
  }
  if (at != list.size()) return sense::kParameterListLength;
  if (changeWrite) c.drive.State().writeParameters = write;
  return sense::kGood;
}

}  // namespace dorvex::vdrive::handlers
