// READ DVD STRUCTURE: the lead-in (or pre-groove) information of a DVD.
#include "virtual/commands/handlers.h"

namespace dorvex::vdrive::handlers {

namespace {

constexpr size_t kPhysicalLength = 2048;

// The physical format information (2048 bytes) from offset `at`.
void PhysicalFormat(Answer& a, size_t at, const Disc& d) {
  const auto& p = d.physical;
  a.U8(at, (p.bookType & 0x0F) << 4 | (p.partVersion & 0x0F));
  a.U8(at + 1, (p.discSize & 0x0F) << 4 | (p.maxRate & 0x0F));
  a.U8(at + 2, (d.layers - 1) << 5 | (d.layers > 1 && d.oppositeTrackPath ? 0x10 : 0) |
                   (p.layerType & 0x0F));
  a.U8(at + 3, (p.linearDensity & 0x0F) << 4 | (p.trackDensity & 0x0F));
  a.U32(at + 4, p.dataStart);
  a.U32(at + 8, d.DataEndPsn());
  a.U32(at + 12, d.Layer0EndPsn());
  if (IsDvdPlus(d.media)) {
    // Pre-groove (ADIP) facts: disc manufacturer id, media type id, product revision.
    a.Text(at + 19, d.mediaId, 8, 0);
    a.Text(at + 27, d.mediaType, 3, 0);
    a.U8(at + 30, d.mediaRevision);
    a.U8(at + 31, 0x37);  // bytes in use of the format information
  }
}

}  // namespace

// READ DVD STRUCTURE (ADh): bytes 2-5 address; byte 6 layer; byte 7 format; bytes 8-9
// allocation; byte 10 bits 7-6 AGID. Formats: 00h physical format, 01h copyright, 0Eh
// pre-recorded information (DVD-R/-RW), 11h ADIP (DVD+R/+RW), 20h layer 0 capacity (two
// layers), FFh the list of structures.
Sense ReadDvdStructure(Command& c) {
  const Disc& d = *c.drive.ReadableDisc();
  if (IsCd(d.media)) return sense::kIncompatibleFormat;
  const uint8_t layer = c.Byte(6);
  const uint8_t format = c.Byte(7);
  const uint16_t allocation = c.Be16(8);
  Answer a = c.NewAnswer(4);
  switch (format) {
    case 0x00:
      if (layer >= d.layers) return sense::kInvalidField;
      // An unformatted DVD+RW has no lead-in to read.
      if (d.media == Media::DvdPlusRw && !d.formatted) return sense::kMediumNotFormatted;
      a.Resize(4 + kPhysicalLength);
      PhysicalFormat(a, 4, d);
      break;
    case 0x01:
      a.Resize(8);
      a.U8(4, d.copyProtection);
      a.U8(5, d.regionMask);
      break;
    case 0x0E: {
      if (!IsDvdMinus(d.media)) return sense::kInvalidField;
      // Five pre-pit fields of 8 bytes: field id, then its data.
      a.Resize(44);
      for (uint8_t field = 1; field <= 5; ++field) a.U8(4 + 8 * (field - 1), field);
      a.U8(6, 0x00);                                      // field 1: general application
      a.U24(7, d.physical.dataStart + d.Capacity() - 1);  // last recordable address
      a.U8(10, d.physical.partVersion);
      a.Text(4 + 17, d.mediaId.substr(0, 6), 6, 0);
      a.Text(4 + 25, d.mediaId.size() > 6 ? d.mediaId.substr(6) : std::string(), 6, 0);
      break;
    }
    case 0x11:
      if (!IsDvdPlus(d.media)) return sense::kInvalidField;
      a.Resize(4 + 256);
      PhysicalFormat(a, 4, d);
      a.Resize(4 + 256);
      break;
    case 0x20:
      if (d.layers < 2) return sense::kInvalidField;
      a.Resize(12);
      a.U8(4, d.finalized ? 0x80 : 0);  // the layer 0 size can no longer change
      a.U32(8, d.layer0Size);
      break;
    case 0xFF: {
      struct Entry {
        uint8_t format;
        uint16_t length;
        bool present;
      };
      const Entry entries[] = {{0x00, kPhysicalLength + 4, true}, {0x01, 8, true},
                               {0x0E, 44, IsDvdMinus(d.media)},   {0x11, 260, IsDvdPlus(d.media)},
                               {0x20, 12, d.layers > 1},          {0xFF, 0, true}};
      for (const Entry& e : entries) {
        if (!e.present) continue;
        const size_t at = a.Size();
        a.U8(at, e.format);
        a.U8(at + 1, 0x40);  // readable
        a.U16(at + 2, e.length);
      }
      break;
    }
    default:
      return sense::kInvalidField;
  }
  a.U16(0, static_cast<uint32_t>(a.Size() - 2));
  return c.Send(a, allocation);
}

}  // namespace dorvex::vdrive::handlers
