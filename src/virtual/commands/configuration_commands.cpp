// GET CONFIGURATION and GET EVENT STATUS NOTIFICATION: what the drive can do, what is loaded,
// and what happened to the medium.
#include <algorithm>
#include <functional>

#include "virtual/commands/handlers.h"

namespace dorvex::vdrive::handlers {

namespace {

using M = Media;

// A feature as the drive lists it: code, version, whether it is always current, whether the
// drive has it at all, whether it is current now, and its body after the 4-byte header.
struct Feature {
  uint16_t code;
  uint8_t version;
  bool persistent;
  std::function<bool(const DriveModel&)> present;
  std::function<bool(const DriveCore&, const Disc*)> current;
  std::function<void(Answer&, size_t, const DriveCore&)> body;  // writes bytes from offset
  uint8_t bodyLength;  // additional length; 0xFF: the body's own (serial number, profiles)
};

bool Always(const DriveModel&) {
  return true;
}
bool Loaded(const DriveCore&, const Disc* disc) {
  return disc != nullptr;
}
void NoBody(Answer&, size_t, const DriveCore&) {}

bool WritableNow(const DriveCore& d, const Disc* disc) {
  return disc && d.Model().Writes(disc->media);
}

const std::vector<Feature>& Features() {
  static const std::vector<Feature> features = {
      {0x0000, 0, true, Always, [](const DriveCore&, const Disc*) { return true; },
       [](Answer& a, size_t at, const DriveCore& d) {
         const uint16_t current = d.CurrentProfile();
         size_t i = 0;
         for (uint16_t p : d.Model().profiles) {
           a.U16(at + 4 * i, p);
           a.U8(at + 4 * i + 2, p == current ? 1 : 0);
           ++i;
         }
       },
       0xFF},
      {0x0001, 1, true, Always, [](const DriveCore&, const Disc*) { return true; },
       [](Answer& a, size_t at, const DriveCore&) {
         a.U32(at, 2);     // physical interface: ATAPI
         a.U8(at + 4, 1);  // DBE: device busy events
       },
       8},
      {0x0002, 1, true, Always, [](const DriveCore&, const Disc*) { return true; },
       [](Answer& a, size_t at, const DriveCore&) { a.U8(at, 0x02); },  // OCEvent
       4},
      {0x0003, 0, true, Always, [](const DriveCore&, const Disc*) { return true; },
       [](Answer& a, size_t at, const DriveCore&) { a.U8(at, 0x29); },  // tray, eject, lock
       4},
      {0x0010, 0, false, Always, Loaded,
       [](Answer& a, size_t at, const DriveCore& d) {
         const Disc* disc = d.ReadableDisc();
         a.U32(at, 2048);
         a.U16(at + 4, disc && IsDvd(disc->media) ? 16 : 1);
         a.U8(at + 6, 0x01);  // PP: the error recovery page is there
       },
       8},
      {0x001D, 0, false, [](const DriveModel& m) { return m.Reads(M::CdR) && m.Reads(M::CdRw); },
       [](const DriveCore&, const Disc* disc) { return disc && IsCd(disc->media); }, NoBody, 0},
      {0x001E, 2, false, [](const DriveModel& m) { return m.Reads(M::CdRom); },
       [](const DriveCore&, const Disc* disc) { return disc && IsCd(disc->media); },
       [](Answer& a, size_t at, const DriveCore&) { a.U8(at, 0x02); },  // C2 flags
       4},
      {0x001F, 0, false, [](const DriveModel& m) { return m.ListsProfile(0x10); },
       [](const DriveCore&, const Disc* disc) { return disc && IsDvd(disc->media); }, NoBody, 0},
      {0x0020, 0, false,
       [](const DriveModel& m) { return m.Writes(M::DvdPlusRw) || m.Writes(M::DvdRam); },
       [](const DriveCore& d, const Disc* disc) {
         return WritableNow(d, disc) && disc->RandomWritable();
       },
       [](Answer& a, size_t at, const DriveCore& d) {
         const Disc* disc = d.ReadableDisc();
         a.U32(at, disc && disc->Capacity() ? disc->Capacity() - 1 : 0);
         a.U32(at + 4, 2048);
         a.U16(at + 8, 16);
         a.U8(at + 10, 0x01);
       },
       12},
      {0x0021, 1, false,
       [](const DriveModel& m) { return m.Writes(M::CdR) || m.Writes(M::DvdMinusR); },
       [](const DriveCore& d, const Disc* disc) {
         return WritableNow(d, disc) && disc->Sequential() && disc->Appendable();
       },
       [](Answer& a, size_t at, const DriveCore&) {
         a.U16(at, 0x3D01);   // data block types 0, 8, 10, 11, 12, 13
         a.U8(at + 2, 0x01);  // BUF
         a.U8(at + 3, 1);     // one link size
         a.U8(at + 4, 7);     // of 7 blocks
       },
       8},
      {0x0023, 0, false,
       [](const DriveModel& m) {
         return m.Writes(M::CdRw) || m.Writes(M::DvdPlusRw) || m.Writes(M::DvdMinusRw);
       },
       [](const DriveCore& d, const Disc* disc) {
         return WritableNow(d, disc) && IsErasable(disc->media);
       },
       NoBody, 0},
      {0x0026, 0, false, [](const DriveModel& m) { return m.Writes(M::DvdMinusRw); },
       [](const DriveCore& d, const Disc* disc) {
         return WritableNow(d, disc) && disc->media == M::DvdMinusRw && disc->restrictedOverwrite;
       },
       NoBody, 0},
      {0x0027, 0, false, [](const DriveModel& m) { return m.Writes(M::CdRw); },
       [](const DriveCore& d, const Disc* disc) {
         return WritableNow(d, disc) && disc->media == M::CdRw;
       },
       NoBody, 4},
      {0x002A, 0, false, [](const DriveModel& m) { return m.ListsProfile(0x1A); },
       [](const DriveCore& d, const Disc* disc) { return d.CurrentProfile() == 0x1A && disc; },
       [](Answer& a, size_t at, const DriveCore& d) {
         a.U8(at, d.Model().Writes(M::DvdPlusRw) ? 1 : 0);
       },
       4},
      {0x002B, 0, false, [](const DriveModel& m) { return m.ListsProfile(0x1B); },
       [](const DriveCore& d, const Disc* disc) { return d.CurrentProfile() == 0x1B && disc; },
       [](Answer& a, size_t at, const DriveCore& d) {
         a.U8(at, d.Model().Writes(M::DvdPlusR) ? 1 : 0);
       },
       4},
      {0x002D, 2, false, [](const DriveModel& m) { return m.Writes(M::CdR); },
       [](const DriveCore& d, const Disc* disc) {
         return WritableNow(d, disc) && IsCd(disc->media) && disc->Appendable();
       },
       [](Answer& a, size_t at, const DriveCore& d) {
         a.U8(at, 0x44 | (d.Model().Writes(M::CdRw) ? 0x02 : 0));  // BUF, test write, CD-RW
         a.U16(at + 2, 0x3D01);
       },
       4},
      {0x002E, 0, false, [](const DriveModel& m) { return m.Writes(M::CdR); },
       [](const DriveCore& d, const Disc* disc) {
         return WritableNow(d, disc) && IsCd(disc->media) && disc->Appendable();
       },
       [](Answer& a, size_t at, const DriveCore& d) {
         a.U8(at, 0x64 | (d.Model().Writes(M::CdRw) ? 0x02 : 0));  // BUF, SAO, test write
         a.U24(at + 1, 0x010000);                                  // cue sheet length
       },
       4},
      {0x002F, 1, false, [](const DriveModel& m) { return m.Writes(M::DvdMinusR); },
       [](const DriveCore& d, const Disc* disc) {
         return WritableNow(d, disc) && (disc->media == M::DvdMinusR ||
                                         (disc->media == M::DvdMinusRw && disc->Sequential()));
       },
       [](Answer& a, size_t at, const DriveCore& d) {
         a.U8(at, 0x44 | (d.Model().Writes(M::DvdMinusRw) ? 0x02 : 0));  // BUF, test, RW
       },
       4},
      {0x003B, 0, false, [](const DriveModel& m) { return m.ListsProfile(0x2B); },
       [](const DriveCore& d, const Disc* disc) { return d.CurrentProfile() == 0x2B && disc; },
       [](Answer& a, size_t at, const DriveCore& d) {
         a.U8(at, d.Model().Writes(M::DvdPlusRDl) ? 1 : 0);
       },
       4},
      {0x0100, 0, true, Always, [](const DriveCore&, const Disc*) { return true; }, NoBody, 0},
      {0x0105, 0, true, Always, [](const DriveCore&, const Disc*) { return true; }, NoBody, 4},
      {0x0106, 0, false, [](const DriveModel& m) { return m.ListsProfile(0x10); },
       [](const DriveCore&, const Disc* disc) { return disc && disc->copyProtection == 1; },
       [](Answer& a, size_t at, const DriveCore&) { a.U8(at + 3, 1); },  // CSS version 1
       4},
      {0x0107, 0, true, [](const DriveModel& m) { return m.getPerformance; },
       [](const DriveCore&, const Disc*) { return true; },
       [](Answer& a, size_t at, const DriveCore&) { a.U8(at, 0x02); },  // WSPD
       4},
      {0x0108, 0, true, Always, [](const DriveCore&, const Disc*) { return true; },
       [](Answer& a, size_t at, const DriveCore& d) {
         a.Text(at, d.Model().serial, d.Model().serial.size());
       },
       0xFF},
      {0x010C, 0, true, Always, [](const DriveCore&, const Disc*) { return true; },
       [](Answer& a, size_t at, const DriveCore& d) {
         a.Text(at, d.Model().firmwareDate, 14, '0');
       },
       16},
  };
  return features;
}

// The additional length of a feature whose body is as long as its contents.
uint8_t BodyLength(const Feature& f, const DriveCore& d) {
  if (f.bodyLength != 0xFF) return f.bodyLength;
  if (f.code == 0x0000) return static_cast<uint8_t>(4 * d.Model().profiles.size());
  return static_cast<uint8_t>(d.Model().serial.size());
}

}  // namespace

// GET CONFIGURATION (46h): byte 1 bits 1-0 RT (0 all, 1 current, 2 one feature); bytes 2-3
// starting feature; bytes 7-8 allocation. Answer: 8-byte header (data length, current
// profile at 6-7), then feature descriptors in ascending order.
Sense GetConfiguration(Command& c) {
  const DriveCore& d = c.drive;
  if (!d.Model().getConfiguration) return sense::kInvalidOpcode;
  const uint8_t rt = c.Byte(1) & 0x03;
  const uint16_t start = c.Be16(2);
  if (rt == 3) return sense::kInvalidField;
  const Disc* disc = d.ReadableDisc();
  Answer a = c.NewAnswer(8);
  a.U16(6, d.CurrentProfile());
  for (const Feature& f : Features()) {
    if (!f.present(d.Model())) continue;
    if (rt == 2 ? f.code != start : f.code < start) continue;
    const bool current = f.current(d, disc);
    if (rt == 1 && !current) continue;
    const size_t at = a.Size();
    const uint8_t length = BodyLength(f, d);
    a.U16(at, f.code);
    a.U8(at + 2, f.version << 2 | (f.persistent ? 0x02 : 0) | (current ? 0x01 : 0));
    a.U8(at + 3, length);
    a.Resize(at + 4 + length);
    f.body(a, at + 4, d);
  }
  a.U32(0, static_cast<uint32_t>(a.Size() - 4));
  return c.Send(a, c.Be16(7));
}

// GET EVENT STATUS NOTIFICATION (4Ah): byte 1 bit 0 POLLED (required); byte 4 class request
// (bit 4 media); bytes 7-8 allocation. The media class reports one pending event (new
// medium, removal) and the tray and medium status.
Sense GetEventStatus(Command& c) {
  if (!c.drive.Model().eventStatus) return sense::kInvalidOpcode;
  if (!(c.Byte(1) & 0x01)) return sense::kInvalidField;  // asynchronous: not supported
  constexpr uint8_t kSupported = 0x16;  // operational change, power management, media
  const uint8_t request = c.Byte(4);
  DriveState& state = c.drive.State();
  Answer a = c.NewAnswer(4);
  a.U8(3, kSupported);
  if (request & 0x10) {
    a.U16(0, 6);
    a.U8(2, 0x04);  // media class
    a.U8(4, static_cast<uint8_t>(state.mediaEvent));
    a.U8(5, (state.trayOpen ? 0x01 : 0) | (state.disc && !state.trayOpen ? 0x02 : 0));
    state.mediaEvent = MediaEvent::None;
  } else if (request & kSupported) {
    a.U16(0, 6);
    a.U8(2, (request & 0x02) ? 0x01 : 0x02);  // operational change or power: nothing new
    a.Resize(8);
    if (!(request & 0x02)) a.U8(5, 0x01);  // power status: active
  } else {
    a.U16(0, 2);
    a.U8(2, 0x80);  // no event available
  }
  return c.Send(a, c.Be16(7));
}

}  // namespace dorvex::vdrive::handlers
