/*
 * Maps each of the 256 opcodes to its handler, its flags and its base time, and gives the CDB
 * length each opcode group uses. The table is built once on first use and shared read-only
 * afterwards. Opcodes never passed to `add` keep the default entry, whose null handler marks them
 * as unknown.
 */
#include "virtual/command_table.h"

#include "virtual/commands/handlers.h"

namespace dorvex::vdrive {

namespace {

constexpr double kMs = 0.001;

std::array<CommandEntry, 256> BuildTable() {
  namespace h = handlers;
  std::array<CommandEntry, 256> t{};
  // A later `add` of the same opcode would replace the earlier entry. Omitting flags gives an
  // entry with no flags.
  auto add = [&t](uint8_t op, Handler handler, double seconds, uint8_t flags = 0) {
    t[op] = CommandEntry{handler, flags, seconds};
  };
  add(0x00, h::TestUnitReady, 0.1 * kMs);
  add(0x03, h::RequestSense, 0.1 * kMs, kIgnoresAttention);
  add(0x04, h::FormatUnit, 1.0 * kMs, kNeedsMedium);
  add(0x12, h::Inquiry, 0.2 * kMs, kIgnoresAttention);
  add(0x1B, h::StartStopUnit, 0.2 * kMs);
  add(0x1E, h::PreventAllowRemoval, 0.1 * kMs);
  add(0x23, h::ReadFormatCapacities, 0.5 * kMs);
  add(0x25, h::ReadCapacity, 0.3 * kMs, kNeedsMedium);
  add(0x28, h::Read10, 0.1 * kMs, kNeedsMedium);
  add(0x2A, h::Write10, 0.1 * kMs, kNeedsMedium);
  add(0x2B, h::Seek10, 0.1 * kMs, kNeedsMedium);
  add(0x35, h::SynchronizeCache, 0.2 * kMs, kNeedsMedium);
  add(0x3C, h::ReadBuffer, 0.03 * kMs);
  add(0x42, h::ReadSubChannel, 0.3 * kMs, kNeedsMedium);
  add(0x43, h::ReadTocPmaAtip, 1.0 * kMs, kNeedsMedium);
  add(0x46, h::GetConfiguration, 0.4 * kMs, kIgnoresAttention);
  add(0x4A, h::GetEventStatus, 0.15 * kMs, kIgnoresAttention);
  add(0x51, h::ReadDiscInformation, 0.5 * kMs, kNeedsMedium);
  add(0x52, h::ReadTrackInformation, 0.5 * kMs, kNeedsMedium);
  add(0x55, h::ModeSelect10, 0.5 * kMs);
  add(0x5B, h::CloseTrackSession, 0.5 * kMs, kNeedsMedium);
  add(0x5A, h::ModeSense10, 0.3 * kMs);
  add(0x53, h::ReserveTrack, 0.5 * kMs, kNeedsMedium);
  add(0x5C, h::ReadBufferCapacity, 0.2 * kMs);
  add(0x5D, h::SendCueSheet, 0.5 * kMs, kNeedsMedium);
  add(0xA1, h::Blank, 1.0 * kMs, kNeedsMedium);
  add(0xA3, h::SendKey, 2.0 * kMs);
  add(0xA4, h::ReportKey, 0.3 * kMs);
  add(0xAC, h::GetPerformance, 0.5 * kMs);
  add(0xAD, h::ReadDvdStructure, 1.0 * kMs, kNeedsMedium);
  add(0xB6, h::SetStreaming, 1.0 * kMs);
  add(0xBB, h::SetCdSpeed, 1.0 * kMs);
  add(0xBE, h::ReadCd, 0.1 * kMs, kNeedsMedium);
  add(0xDF, h::VendorDf, 0.5 * kMs, kVendor);
  add(0xF3, h::VendorF3, 0.5 * kMs, kVendor);
  return t;
}

}  // namespace

const std::array<CommandEntry, 256>& CommandTable() {
  // A function-local static is built once, on first call, even with several threads calling at
  // once.
  static const std::array<CommandEntry, 256> table = BuildTable();
  return table;
}

size_t CdbLength(uint8_t opcode) {
  // The top three bits select the group. For example, 0x28 >> 5 is 1, giving 10 bytes; 0xBE >> 5
  // is 5, giving 12; 0x12 >> 5 is 0, giving 6.
  switch (opcode >> 5) {
    case 0:
      return 6;
    case 1:
    case 2:
      return 10;
    case 4:
      return 16;
    default:
      return 12;  // groups 3 and 5, and the vendor-specific 6 and 7
  }
}

}  // namespace dorvex::vdrive
