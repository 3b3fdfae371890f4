/*
 * Runs one command descriptor block against the drive core. Execute brings time-driven state up to
 * date first; Dispatch then checks opcode, CDB length, control byte, a pending unit attention and
 * the medium, in that order, before the table's handler runs. The resulting sense becomes the
 * check-condition status and fixed sense data. Only afterwards is the clock advanced by the
 * command's base time plus the time the handler or a spin-up added.
 */
#include "virtual/emulated_drive.h"

#include "virtual/burn_model.h"
#include "virtual/command_table.h"

namespace dorvex::vdrive {

namespace {

constexpr uint8_t kRequestSense = 0x03;
// Control byte: bit 0 link, bit 2 NACA; neither is supported.
constexpr uint8_t kControlUnsupported = 0x05;
constexpr double kUnknownCommandSeconds = 0.00005;

}  // namespace

// Example: a 10-character vendor at width 8 keeps its first 8 characters, a 5-character one gets 3
// trailing blanks.
std::string Padded(const std::string& text, size_t width) {
  std::string s = text.substr(0, width);
  s.resize(width, ' ');
  return s;
}

std::string EmulatedDrive::Vendor() const {
  return Padded(core_.Model().vendor, 8);
}
std::string EmulatedDrive::Product() const {
  return Padded(core_.Model().product, 16);
}
std::string EmulatedDrive::Revision() const {
  return Padded(core_.Model().revision, 4);
}

Outcome EmulatedDrive::Execute(std::span<const uint8_t> cdb, TransferDirection direction,
                               std::span<uint8_t> data) {
  core_.Update();
  Command command{core_, cdb, direction, data};
  // The base time applies even when Dispatch rejects the command; an empty CDB costs 50
  // microseconds.
  const double base = cdb.empty() ? kUnknownCommandSeconds : CommandTable()[cdb[0]].baseSeconds;
  const Sense result = Dispatch(command);
  // REQUEST SENSE reports the sense of the command before it and leaves it in place.
  if (cdb.empty() || cdb[0] != kRequestSense) core_.State().lastSense = result;

  Outcome outcome;
  outcome.transferred = command.transferred;
  // Status 2 is CHECK CONDITION; on GOOD the sense length keeps its default.
  if (result != sense::kGood) {
    outcome.status = 2;
    EncodeFixedSense(result, outcome.sense);
    outcome.senseLength = static_cast<uint8_t>(outcome.sense.size());
  }
  // The clock moves only after the answer is built, so the next command's Update sees the elapsed
  // time.
  core_.Clock().AdvanceSeconds(base + command.extraSeconds);
  return outcome;
}

Sense EmulatedDrive::Dispatch(Command& c) {
  if (c.cdb.empty()) return sense::kInvalidOpcode;
  const uint8_t opcode = c.cdb[0];
  const CommandEntry& entry = CommandTable()[opcode];
  if (!entry.handler) return sense::kInvalidOpcode;
  // Vendor opcodes on a model without vendor commands answer as unknown opcodes.
  if ((entry.flags & kVendor) && !core_.Model().vendorCommands) return sense::kInvalidOpcode;
  const size_t length = CdbLength(opcode);
  // A CDB shorter than its opcode's length, or one setting link or NACA in its last byte, is
  // rejected before any unit attention is used up.
  if (c.cdb.size() < length || (c.cdb[length - 1] & kControlUnsupported)) {
    return sense::kInvalidField;
  }
  DriveState& state = core_.State();
  // A pending unit attention fails exactly one command and is cleared by it; commands flagged
  // kIgnoresAttention run and leave it pending.
  if (state.unitAttention && !(entry.flags & kIgnoresAttention)) {
    const Sense attention = *state.unitAttention;
    state.unitAttention.reset();
    return attention;
  }
  if (entry.flags & kNeedsMedium) {
    const Sense status = core_.MediumStatus();
    if (status != sense::kGood) return status;
    // Spin-up time is charged only after the medium checks pass.
    c.extraSeconds += core_.SpinForAccess();
  }
  return entry.handler(c);
}

bool EmulatedDrive::Working() {
  return DriveWorking(core_);
}

}  // namespace dorvex::vdrive
