// The vendor family's DFh and F3h commands: the drive and disc queries (laser power, flash
// ROM id, media id, media table, book type) here, and the measuring commands (DFh 01h/07h/
// 82h/90h/97h/98h/A0h and F3h 0Eh) of measure_commands.cpp.
#include <algorithm>

#include "virtual/commands/handlers.h"
#include "virtual/commands/measure_handlers.h"

namespace dorvex::vdrive::handlers {

namespace {

constexpr uint32_t kQueryLength = 128;

// DF 00 04 .. b6 .. flag: laser power, CD pair at bytes 6-9, DVD pair at 18-21.
Sense ReportLaserPower(Command& c) {
  const LaserPower& l = c.drive.Model().laser;
  Answer a = c.NewAnswer(kQueryLength);
  a.U16(6, l.cdBase);
  a.U16(8, l.cdValue);
  a.U16(18, l.dvdBase);
  a.U16(20, l.dvdValue);
  return c.Send(a, kQueryLength);
}

// DF 11: flash ROM manufacturer and device id.
Sense ReportFlashId(Command& c) {
  Answer a = c.NewAnswer(kQueryLength);
  a.U8(0, c.drive.Model().flashId[0]);
  a.U8(1, c.drive.Model().flashId[1]);
  return c.Send(a, kQueryLength);
}

// DF 00 03 01: the media id of the loaded DVD±R/RW (8 characters + type for DVD+, 12 for
// DVD-), zero-padded.
Sense MediaId(Command& c) {
  const Sense status = c.drive.MediumStatus();
  if (status != sense::kGood) return status;
  const Disc& d = *c.drive.ReadableDisc();
  Answer a = c.NewAnswer(12);
  if (IsDvdPlus(d.media)) {
    a.Text(0, d.mediaId, 8, 0);
    a.Text(8, d.mediaType, 3, 0);
    a.U8(11, d.mediaRevision);
  } else if (IsDvdMinus(d.media)) {
    a.Text(0, d.mediaId, 12, 0);
  } else {
    return sense::kInvalidField;
  }
  return c.Send(a, 12);
}

// DF 00 03 00 00 00 b6 len-hi len-lo: the firmware's media table, 16-byte records ended by a
// record of class 0, the rest of the allocation zero.
Sense MediaList(Command& c) {
  if (!c.drive.Model().mediaListCommand) return sense::kInvalidField;
  const uint32_t allocation = c.Be16(7);
  const auto& list = c.drive.Model().mediaList;
  Answer a = c.NewAnswer(std::max<size_t>(allocation, 16 * (list.size() + 1)));
  for (size_t i = 0; i < list.size(); ++i) {
    std::copy(list[i].bytes.begin(), list[i].bytes.end(), a.At(16 * i, 16));
  }
  return c.Send(a, allocation);
}

// DF 00 0F: the book type. Byte 3 FFh is the probe, which a supporting firmware rejects; byte
// 3 00h with byte 7 (mode) 0 reads the setting, mode 1 stores byte 8 as the setting for later
// recordings, mode 2 writes it onto the loaded DVD+RW.
Sense Booktype(Command& c) {
  if (c.drive.Model().booktype != BooktypeFirmware::Supported) return sense::kInvalidField;
  if (c.Byte(3) != 0x00) return sense::kInvalidField;
  const uint8_t mode = c.Byte(7);
  const uint8_t index = c.Byte(8);
  DriveState& state = c.drive.State();
  if (mode == 0) {
    Answer a = c.NewAnswer(kQueryLength);
    a.U8(0, state.booktypeSetting);
    return c.Send(a, kQueryLength);
  }
  if (index > 2 || mode > 2) return sense::kInvalidField;
  if (mode == 1) {
    state.booktypeSetting = index;
    return sense::kGood;
  }
  const Sense status = c.drive.MediumStatus();
  if (status != sense::kGood) return status;
  Disc& d = *c.drive.MutableReadableDisc();
  if (d.media != Media::DvdPlusRw) return sense::kInvalidField;
  if (!d.formatted) return sense::kCannotWriteUnformatted;
  static constexpr uint8_t kBookOfSetting[] = {9, 0, 9};  // normal, DVD-ROM, DVD+RW
  d.physical.bookType = kBookOfSetting[index];
  c.extraSeconds += 0.8;  // rewriting the lead-in
  return sense::kGood;
}

}  // namespace

// DFh: byte 1 sub-code; for 00h, byte 2 selects the query (03h media, 04h laser, 0Fh book
// type).
Sense VendorDf(Command& c) {
  switch (c.Byte(1)) {
    case 0x00:
      switch (c.Byte(2)) {
        case 0x03:
          if (c.Byte(3) == 0x00) return MediaList(c);
          if (c.Byte(3) == 0x01) return MediaId(c);
          return sense::kInvalidField;
        case 0x04:
          return ReportLaserPower(c);
        case 0x0F:
          return Booktype(c);
        default:
          return sense::kInvalidField;
      }
    case 0x01:
      return DiagSession(c);
    case 0x07:
      return DiagSetMode(c);
    case 0x11:
      return ReportFlashId(c);
    case 0x82:
      return DiagRead(c);
    case 0x90:
      return DiagPrepare(c);
    case 0x97:
      return DiagNext(c);
    case 0x98:
      return DiagNextAtip(c);
    case 0xA0:
      return DiagSeek(c);
    default:
      return sense::kInvalidField;
  }
}

// F3h: byte 1 sub-code; 0Eh the status read of the error scans.
Sense VendorF3(Command& c) {
  if (c.Byte(1) == 0x0E) return ErrorReport(c);
  return sense::kInvalidField;
}

}  // namespace dorvex::vdrive::handlers
