// Primary commands: readiness, sense, identity, the tray and spindle, the buffer.
#include <algorithm>

#include "virtual/commands/handlers.h"
#include "virtual/emulated_drive.h"

namespace dorvex::vdrive::handlers {

namespace {

constexpr size_t kInquiryLength = 96;
constexpr uint32_t kBufferBytes = 2u * 1024 * 1024;  // READ BUFFER's data buffer

}  // namespace

// TEST UNIT READY (00h): no fields. Ready when a readable disc is there; a stopped spindle
// still counts as ready (the next access spins it up).
Sense TestUnitReady(Command& c) {
  return c.drive.MediumStatus();
}

// REQUEST SENSE (03h): byte 1 bit 0 DESC; byte 4 allocation. Reports, in this order, a pending
// unit attention (and clears it), the failure of the command before, or the drive's
// not-ready state; NO SENSE otherwise.
Sense RequestSense(Command& c) {
  DriveState& state = c.drive.State();
  Sense report = sense::kGood;
  if (state.unitAttention) {
    report = *state.unitAttention;
    state.unitAttention.reset();
  } else if (state.lastSense != sense::kGood) {
    report = state.lastSense;
  } else {
    report = c.drive.MediumStatus();
  }
  state.lastSense = sense::kGood;
  const bool descriptor = c.Byte(1) & 0x01;
  Answer a = c.NewAnswer(descriptor ? 8 : 18);
  if (descriptor) {
    a.U8(0, 0x72);
    a.U8(1, report.key);
    a.U8(2, report.asc);
    a.U8(3, report.ascq);
  } else {
    a.U8(0, 0x70);
    a.U8(2, report.key);
    a.U8(7, 10);
    a.U8(12, report.asc);
    a.U8(13, report.ascq);
  }
  return c.Send(a, c.Byte(4));
}

// INQUIRY (12h): byte 1 bit 1 CMDDT (obsolete, refused), bit 0 EVPD; byte 2 page; bytes 3-4
// allocation. Standard data: 96 bytes; vital product data pages 00h and 80h.
Sense Inquiry(Command& c) {
  const DriveModel& m = c.drive.Model();
  const bool evpd = c.Byte(1) & 0x01;
  const uint8_t page = c.Byte(2);
  const uint16_t allocation = c.Be16(3);
  if (c.Byte(1) & 0x02) return sense::kInvalidField;
  if (evpd) {
    Answer a = c.NewAnswer(4);
    a.U8(0, 0x05);
    a.U8(1, page);
    if (page == 0x00) {
      a.U8(3, 2);
      a.U8(4, 0x00);
      a.U8(5, 0x80);
    } else if (page == 0x80) {
      a.U8(3, static_cast<uint32_t>(m.serial.size()));
      a.Text(4, m.serial, m.serial.size());
    } else {
      return sense::kInvalidField;
    }
    return c.Send(a, allocation);
  }
  if (page != 0) return sense::kInvalidField;
  Answer a = c.NewAnswer(kInquiryLength);
  a.U8(0, 0x05);  // peripheral device type: CD/DVD
  a.U8(1, 0x80);  // removable medium
  a.U8(2, 0x00);  // no claim to an ANSI version, as ATAPI drives answer
  a.U8(3, 0x32);  // ATAPI version 3, response data format 2
  a.U8(4, kInquiryLength - 5);
  a.Text(8, m.vendor, 8);
  a.Text(16, m.product, 16);
  a.Text(32, m.revision, 4);
  // Vendor-specific: the firmware date code, then (from byte 46) the serial number.
  a.Text(36, m.dateCode, 10, 0);
  a.Text(46, m.serial, 10, 0);
  return c.Send(a, allocation);
}

// START STOP UNIT (1Bh): byte 1 bit 0 IMMED; byte 4 bits 7-4 power condition, bit 1 LOEJ,
// bit 0 START. LOEJ with START loads (closes the tray), LOEJ alone ejects; without LOEJ,
// START spins the disc up or down.
Sense StartStopUnit(Command& c) {
  DriveCore& d = c.drive;
  DriveState& state = d.State();
  const bool immediate = c.Byte(1) & 0x01;
  const uint8_t power = c.Byte(4) >> 4;
  const bool loej = c.Byte(4) & 0x02;
  const bool start = c.Byte(4) & 0x01;
  const auto wait = [&](double seconds) {
    if (!immediate) c.extraSeconds += seconds;
  };
  if (power != 0) return sense::kGood;  // a power condition; LOEJ and START do not apply
  if (loej && !start) {
    if (state.preventRemoval) return sense::kRemovalPrevented;
    wait(d.OpenTray());
    return sense::kGood;
  }
  if (loej && state.trayOpen) {
    if (d.Model().tray == TrayMechanism::StuckOpen) return sense::kLoadEjectFailed;
    wait(d.CloseTray());
    return sense::kGood;
  }
  if (!start) {
    if (state.spindle != Spindle::Stopped) wait(0.5);
    state.spindle = Spindle::Stopped;
    return sense::kGood;
  }
  if (state.trayOpen) return sense::kNoMediumTrayOpen;
  if (!state.disc)
    return state.spindle == Spindle::SpinningUp ? sense::kBecomingReady
                                                : sense::kNoMediumTrayClosed;
  if (state.spindle == Spindle::Stopped) {
    if (immediate) {
      state.spindle = Spindle::SpinningUp;
      state.readyAt = d.Clock().NowNanos() + static_cast<int64_t>(d.Model().spinUpSeconds * 1e9);
    } else {
      state.spindle = Spindle::Spinning;
      c.extraSeconds += d.Model().spinUpSeconds;
    }
  } else if (state.spindle == Spindle::SpinningUp && !immediate) {
    // Waits for the spin-up under way; the unit attention it raises stays due.
    const int64_t left = state.readyAt - d.Clock().NowNanos();
    c.extraSeconds += static_cast<double>(std::max<int64_t>(left, 0)) / 1e9;
    state.readyAt = d.Clock().NowNanos();
    d.Update();
  }
  return sense::kGood;
}

// PREVENT ALLOW MEDIUM REMOVAL (1Eh): byte 4 bit 0 PREVENT.
Sense PreventAllowRemoval(Command& c) {
  c.drive.State().preventRemoval = c.Byte(4) & 0x01;
  return sense::kGood;
}

// READ BUFFER (3Ch): byte 1 bits 4-0 mode (0 header and data, 1 vendor, 2 data, 3 descriptor);
// byte 2 buffer id; bytes 3-5 offset; bytes 6-8 allocation. The time is the bus's: this is
// what a burst-rate measurement sees.
Sense ReadBuffer(Command& c) {
  const uint8_t mode = c.Byte(1) & 0x1F;
  const uint8_t id = c.Byte(2);
  const uint32_t offset = c.Be24(3);
  const uint32_t allocation = c.Be24(6);
  if (id > 1 || mode > 3) return sense::kInvalidField;
  if (mode == 3) {
    Answer a = c.NewAnswer(4);
    a.U24(1, kBufferBytes);
    return c.Send(a, allocation);
  }
  if (offset > kBufferBytes) return sense::kInvalidField;
  const uint32_t header = mode == 0 ? 4 : 0;
  const uint32_t bytes = std::min(allocation, kBufferBytes - offset + header);
  // The buffer holds zeros: nothing has been cached.
  const std::span<uint8_t> in = c.InBuffer();
  const uint32_t n = std::min<uint32_t>(bytes, static_cast<uint32_t>(in.size()));
  std::fill(in.begin(), in.begin() + n, uint8_t{0});
  if (header && n >= 4) {
    in[1] = static_cast<uint8_t>(kBufferBytes >> 16);
    in[2] = static_cast<uint8_t>(kBufferBytes >> 8);
    in[3] = static_cast<uint8_t>(kBufferBytes);
  }
  c.transferred = n;
  c.extraSeconds += n / (c.drive.Model().interfaceMBps * 1e6);
  return sense::kGood;
}

}  // namespace dorvex::vdrive::handlers
