/*
 * Sends fuzzed ioctl requests through NodeIoctl to a virtual drive node, the way a host program
 * would reach the preload library. Input hands out the fuzz bytes one at a time, and Memory maps
 * one region from which Pick hands out good, short, read-only, unmapped or null pointers.
 * ReplayIoctls reads one setup byte that picks the drive profile and the node. It then sends six
 * requests, each chosen by one byte: SG_IO, CDROM_SEND_PACKET or one of a fixed list. The Memory
 * object is a function-local static, so every run reuses the same mapping.
 */
#include "ioctl_replay.h"

#include <linux/cdrom.h>
#include <scsi/sg.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "virtual/preload/drive_slot.h"
#include "virtual/preload/node_io.h"

namespace dorvex::fuzz {
namespace {

using namespace vdrive::preload;

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // Past the end of the data every byte reads as 0, so a short input still builds whole
  // structures; a 0 fed to Pick, for instance, gives a null pointer.
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  void Fill(void* out, size_t n) {
    auto* bytes = static_cast<uint8_t*>(out);
    for (size_t i = 0; i < n; ++i) bytes[i] = Byte();
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// Memory a program may hand over: a writable area ending at an unmapped guard, and a
// read-only page.
class Memory {
 public:
  static constexpr size_t kWritable = 1u << 20;
  static constexpr size_t kGuard = 64u << 10;

  Memory() {
    const long page = sysconf(_SC_PAGESIZE);
    page_ = static_cast<size_t>(page);
    // The layout is the writable area, then a guard, then one read-only page, then a second guard;
    // all of it starts as PROT_NONE.
    const size_t total = kWritable + kGuard + page_ + kGuard;
    void* base = mmap(nullptr, total, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // Stops at once if the mapping fails, since every pointer handed out lies inside it.
    if (base == MAP_FAILED) __builtin_trap();
    base_ = static_cast<uint8_t*>(base);
    // Only the first kWritable bytes become read/write, so any access running past them lands in
    // the guard and faults.
    mprotect(base_, kWritable, PROT_READ | PROT_WRITE);
    mprotect(ReadOnly(), page_, PROT_READ);
  }
  uint8_t* Writable() const { return base_; }
  uint8_t* Guard() const { return base_ + kWritable; }
  uint8_t* ReadOnly() const { return base_ + kWritable + kGuard; }

  // A pointer for a buffer of `length` bytes, chosen by `choice`.
  void* Pick(uint8_t choice, size_t length) const {
    // Seven choices. For example, choice 9 gives 9 % 7 = 2: a buffer ending exactly at the guard.
    switch (choice % 7) {
      case 0:
        return nullptr;
      case 1:
        return Writable() + kWritable / 2;
      case 2:  // ends exactly at the guard
        // The length is capped at a quarter of the area, so the pointer stays inside the writable
        // part even when `length` is larger and the buffer then runs on into the guard.
        return Guard() - std::min(length, kWritable / 4);
      case 3:  // runs into the guard
        // Only half the length fits before the guard, so the second half of the buffer lies in
        // unmapped memory.
        return Guard() - std::min<size_t>(length / 2, kWritable / 4);
      case 4:
        return ReadOnly();
      case 5:
        return Guard();
      default:
        return reinterpret_cast<void*>(static_cast<uintptr_t>(16));
    }
  }

 private:
  uint8_t* base_ = nullptr;
  size_t page_ = 4096;
};

const Memory& TheMemory() {
  static const Memory memory;
  return memory;
}

int SendSgIo(OpenFile& file, const NodeContext& context, Input& input) {
  const Memory& m = TheMemory();
  sg_io_hdr_t h{};
  input.Fill(&h, sizeof h);
  h.interface_id = input.Byte() % 8 ? 'S' : h.interface_id;
  // Caps the length below kWritable + kGuard (1 MiB + 64 KiB), so a transfer fits the writable
  // area or overruns into the guard but never reaches past it.
  h.dxfer_len = static_cast<unsigned>(h.dxfer_len % (Memory::kWritable + Memory::kGuard));
  h.cmdp = static_cast<unsigned char*>(m.Pick(input.Byte(), h.cmd_len));
  // The command bytes are written only when all 16 of them lie in the writable area; a pointer to
  // read-only, guard or null memory is passed on unwritten.
  if (h.cmdp != nullptr && h.cmdp >= m.Writable() && h.cmdp + 16 <= m.Guard()) {
    input.Fill(h.cmdp, 16);
  }
  h.sbp = static_cast<unsigned char*>(m.Pick(input.Byte(), h.mx_sb_len));
  h.iovec_count %= 64;
  if (h.iovec_count > 0) {
    // The pieces: an array near the guard, each piece anywhere.
    const size_t pieces = input.Byte() % 8 + 1;
    // The array ends exactly at the guard, so reading past its last entry faults.
    auto* array = reinterpret_cast<sg_iovec_t*>(m.Guard()) - pieces;
    for (size_t i = 0; i < pieces; ++i) {
      // The length is two input bytes times 16, so it ranges from 0 to 65535 * 16 = 1048560.
      array[i].iov_len = (static_cast<size_t>(input.Byte()) << 8 | input.Byte()) * 16;
      array[i].iov_base = m.Pick(input.Byte(), array[i].iov_len);
    }
    // For three of every four byte values the data pointer is the piece array; otherwise Pick
    // chooses it with length 0.
    h.dxferp = input.Byte() % 4 ? static_cast<void*>(array) : m.Pick(input.Byte(), 0);
  } else {
    h.dxferp = m.Pick(input.Byte(), h.dxfer_len);
  }
  // The header itself is writable memory of the program, or sometimes not.
  const uint8_t where = input.Byte();
  void* arg = &h;
  // For one in 16 values the header pointer itself is bad: with bit 4 set it is the read-only page
  // (choice 4), otherwise the guard (choice 5). For example, 16 gives read-only and 0 gives the
  // guard.
  if (where % 16 == 0) arg = m.Pick(where / 16 % 2 ? 4 : 5, sizeof h);
  return NodeIoctl(file, context, SG_IO, arg);
}

int SendPacket(OpenFile& file, const NodeContext& context, Input& input) {
  const Memory& m = TheMemory();
  cdrom_generic_command cgc{};
  input.Fill(&cgc, sizeof cgc);
  cgc.buflen %= static_cast<unsigned>(Memory::kWritable + Memory::kGuard);
  cgc.buffer = static_cast<unsigned char*>(m.Pick(input.Byte(), cgc.buflen));
  cgc.sense = static_cast<request_sense*>(m.Pick(input.Byte(), sizeof(request_sense)));
  // Clears the input bytes left in the first reserved pointer, so this field never carries an
  // arbitrary address.
  cgc.reserved[0] = nullptr;
  const uint8_t where = input.Byte();
  void* arg = &cgc;
  if (where % 16 == 0) arg = m.Pick(where / 16 % 2 ? 4 : 5, sizeof cgc);
  return NodeIoctl(file, context, CDROM_SEND_PACKET, arg);
}

// The other requests get a structure of arbitrary bytes in good memory.
int SendOther(OpenFile& file, const NodeContext& context, Input& input) {
  // The first six entries are the CD-ROM layer's requests; SendOther counts on this order when it
  // decides which requests may get bad pointers.
  static const unsigned long kRequests[] = {
      CDROM_DRIVE_STATUS,      CDROM_DISC_STATUS,
      CDROMREADTOCHDR,         CDROMREADTOCENTRY,
      CDROMMULTISESSION,       DVD_READ_STRUCT,
      SG_GET_VERSION_NUM,      SG_SET_TIMEOUT,
      SG_GET_TIMEOUT,          SG_SET_RESERVED_SIZE,
      SG_GET_RESERVED_SIZE,    SG_GET_SCSI_ID,
      SG_EMULATED_HOST,        0x5382 /* SCSI_IOCTL_GET_IDLUN */,
      0x5385 /* PROBE_HOST */,
  };
  const size_t index = input.Byte() % std::size(kRequests);
  const unsigned long request = kRequests[index];
  uint8_t* arg = TheMemory().Writable();
  // 512 input bytes go to the start of the writable area, so even a request that reads a large
  // structure finds mapped memory.
  input.Fill(arg, 512);
  // Bad pointers to the generic driver's and the SCSI layer's requests (the first six are the
  // CD-ROM layer's, which get good memory).
  const uint8_t choice = input.Byte();
  // Only the generic and SCSI requests, for one choice in eight, get a picked pointer. For
  // example, choice 0 gives null, and choice 8 gives Pick(1), the middle of the writable area.
  void* where = index >= 6 && choice % 8 == 0 ? TheMemory().Pick(choice / 8, 4) : arg;
  return NodeIoctl(file, context, request, where);
}

}  // namespace

void ReplayIoctls(const uint8_t* data, size_t size) {
  Input input(data, size);
  // The setup byte picks: bits 0 and 1 the profile, bit 4 the context's flag, bit 5 a generic node
  // instead of a block one, and bit 6 access mode 2. For example, 0x61 gives "dvd+r-blank" on a
  // generic node with mode 2.
  const uint8_t setup = input.Byte();
  static const char* const kSpecs[] = {"cd-r", "dvd+r-blank", "cd-multisession", "dvd+r-dl"};
  DriveSlot slot(kSpecs[setup % 4], "fuzz", 0, 0);
  const DriveConfig config{};
  const NodeContext context{slot, config, (setup & 0x10) != 0};
  OpenFile file;
  file.node = (setup & 0x20) ? NodeKind::Generic : NodeKind::Block;
  file.accessMode = (setup & 0x40) ? 2 : 0;
  for (int i = 0; i < 6; ++i) {
    switch (input.Byte() % 3) {
      case 0:
        SendSgIo(file, context, input);
        break;
      case 1:
        // On a generic node this choice still uses up its selector byte but sends nothing.
        if (file.node == NodeKind::Block) SendPacket(file, context, input);
        break;
      default:
        SendOther(file, context, input);
        break;
    }
  }
}

}  // namespace dorvex::fuzz
