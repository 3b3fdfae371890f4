#include "drive/commands/write_parameters.h"

#include <algorithm>

#include "drive/commands/spc.h"

namespace dorvex {

namespace {

constexpr uint8_t kWriteParametersPage = 0x05;
constexpr uint16_t kUsualAllocation = 60;  // header and the 52-byte page, no block descriptors
constexpr size_t kHeaderLength = 8;
constexpr size_t kUsualPageLength = 52;
// Page bytes this program writes: through the audio pause length, or the sub-header.
constexpr size_t kPageBytesWritten = 16;
constexpr size_t kPageBytesWithSubHeader = 52;
constexpr uint8_t kPsBit = 0x80;
constexpr uint8_t kBufeBit = 0x40;

uint16_t BE16(std::span<const uint8_t> data, size_t at) {
  return static_cast<uint16_t>(data[at] << 8 | data[at + 1]);
}

// Reads page 5, asking once more for the whole answer when block descriptors or a longer
// page pushed it past the first allocation. Sets where the page starts and how long it is
// (header included); false when the answer holds no whole page 5.
bool SensePage(AtapiDevice& dev, size_t& pageAt, size_t& pageLength) {
  uint16_t allocation = kUsualAllocation;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!ModeSense10(dev, {.page = kWriteParametersPage, .allocation = allocation})) return false;
    const std::span<const uint8_t> data = dev.Received();
    if (data.size() < kHeaderLength) return false;
    pageAt = kHeaderLength + BE16(data, 6);
    pageLength = pageAt + 1 < data.size() ? size_t{data[pageAt + 1]} + 2 : kUsualPageLength;
    const size_t needed = pageAt + pageLength;
    if (needed <= data.size()) {
      return (data[pageAt] & 0x3F) == kWriteParametersPage;
    }
    // Asking again helps only when the first allocation cut the answer short.
    if (needed > UINT16_MAX || allocation >= needed) return false;
    allocation = static_cast<uint16_t>(needed);
  }
  return false;
}

void PutBE32(uint8_t* at, uint32_t v) {
  at[0] = static_cast<uint8_t>(v >> 24);
  at[1] = static_cast<uint8_t>(v >> 16);
  at[2] = static_cast<uint8_t>(v >> 8);
  at[3] = static_cast<uint8_t>(v);
}

// One row of the write mode presets; BUFE is 1 and copy 0 in all of them.
struct Preset {
  uint8_t lsV;
  uint8_t sessionFormat;
  uint8_t linkSize;
  uint8_t dataBlockType;
  uint8_t trackMode;
  uint8_t fp;
  uint8_t multiSession;
  uint8_t writeType;
};
constexpr Preset kPresets[] = {
    {0, 0x20, 0, 10, 7, 1, 0, 0},  // 0 fixed packet
    {0, 0x00, 0, 8, 4, 0, 3, 1},   // 1
    {0, 0x00, 0, 8, 4, 0, 3, 1},   // 2
    {0, 0x00, 0, 9, 4, 0, 3, 1},   // 3
    {0, 0x00, 0, 10, 4, 0, 3, 1},  // 4
    {0, 0x00, 0, 12, 4, 0, 3, 1},  // 5
    {0, 0x00, 0, 13, 4, 0, 3, 1},  // 6
    {0, 0x00, 0, 10, 4, 0, 3, 1},  // 7 track at once, Mode 1 (CD)
    {1, 0x00, 7, 0, 0, 0, 3, 1},   // 8
    {0, 0x00, 0, 8, 4, 0, 0, 2},   // 9
    {0, 0x00, 0, 8, 4, 0, 0, 2},   // 10
    {0, 0x00, 0, 8, 4, 0, 3, 2},   // 11
    {1, 0x00, 16, 8, 5, 0, 3, 0},  // 12 incremental (DVD)
    {1, 0x00, 16, 8, 4, 0, 3, 1},  // 13
};

}  // namespace

bool SetWriteParameters(AtapiDevice& dev, const WriteParameters& params) {
  size_t pageAt = 0;
  size_t pageLength = 0;
  if (!SensePage(dev, pageAt, pageLength)) return false;
  const size_t written = params.subHeader ? kPageBytesWithSubHeader : kPageBytesWritten;
  if (pageLength < written) return false;

  const std::span<const uint8_t> data = dev.Received();
  const size_t total = kHeaderLength + pageLength;
  if (dev.DataOutLength() < total) dev.EnsureDataOut(static_cast<uint32_t>(total));
  uint8_t* out = dev.DataOut();
  // MODE SELECT takes the header without the mode data length and here without the block
  // descriptors, and the page without its parameters-saveable bit.
  std::copy_n(data.begin(), kHeaderLength, out);
  out[0] = out[1] = 0;
  out[6] = out[7] = 0;
  uint8_t* page = out + kHeaderLength;
  std::copy_n(data.begin() + static_cast<ptrdiff_t>(pageAt), pageLength, page);
  page[0] &= static_cast<uint8_t>(~kPsBit);

  const uint8_t bufe = params.keepBufe ? ((page[2] & kBufeBit) != 0 ? 1 : 0) : params.bufe & 1;
  page[2] = static_cast<uint8_t>(bufe << 6 | (params.lsV & 1) << 5 | (params.testWrite & 1) << 4 |
                                 (params.writeType & 0x0F));
  page[3] = static_cast<uint8_t>((params.multiSession & 3) << 6 | (params.fp & 1) << 5 |
                                 (params.copy & 1) << 4 | (params.trackMode & 0x0F));
  page[4] = params.dataBlockType;
  page[5] = params.linkSize;
  page[8] = params.sessionFormat;
  PutBE32(page + 10, params.packetSize);
  page[14] = static_cast<uint8_t>(params.audioPauseLength >> 8);
  page[15] = static_cast<uint8_t>(params.audioPauseLength);
  if (params.subHeader) std::copy(params.subHeader->begin(), params.subHeader->end(), page + 48);

  return ModeSelect10(dev, 0, static_cast<uint16_t>(total), 0);
}

std::optional<WriteParameters> WriteModePreset(int preset, bool testWrite, bool keepBufe,
                                               uint16_t pauseLength, uint32_t packetSize) {
  if (preset < 0 || preset >= static_cast<int>(std::size(kPresets))) return std::nullopt;
  const Preset& p = kPresets[preset];
  WriteParameters params;
  params.bufe = 1;
  params.keepBufe = keepBufe;
  params.lsV = p.lsV;
  params.testWrite = testWrite ? 1 : 0;
  params.writeType = p.writeType;
  params.multiSession = p.multiSession;
  params.fp = p.fp;
  params.copy = 0;
  params.trackMode = p.trackMode;
  params.dataBlockType = p.dataBlockType;
  params.linkSize = p.linkSize;
  params.sessionFormat = p.sessionFormat;
  params.packetSize = packetSize;
  params.audioPauseLength = pauseLength;
  return params;
}

bool SetWriteMode(AtapiDevice& dev, int preset, bool testWrite, bool keepBufe, uint16_t pauseLength,
                  uint32_t packetSize) {
  const std::optional<WriteParameters> params =
      WriteModePreset(preset, testWrite, keepBufe, pauseLength, packetSize);
  return params && SetWriteParameters(dev, *params);
}

}  // namespace dorvex
