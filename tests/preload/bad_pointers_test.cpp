// A host program's bad pointers in SG_IO and CDROM_SEND_PACKET: the call fails with EFAULT or
// EINVAL as the kernel's would, and the program goes on (it is this test process).
#include <gtest/gtest.h>
#include <linux/cdrom.h>
#include <linux/filter.h>
#include <linux/fs.h>
#include <linux/seccomp.h>
#include <scsi/sg.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <vector>

#include "virtual/preload/drive_slot.h"
#include "virtual/preload/node_io.h"
#include "virtual/preload/user_memory.h"

namespace dorvex::vdrive::preload {
namespace {

// Two pages: the first writable, the second read-only; then an unmapped page.
class Pages {
 public:
  Pages() {
    page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* at = mmap(nullptr, 3 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    base_ = static_cast<uint8_t*>(at);
    mprotect(base_ + page_, page_, PROT_READ);
    munmap(base_ + 2 * page_, page_);
  }
  ~Pages() { munmap(base_, 2 * page_); }
  uint8_t* Writable() const { return base_; }
  uint8_t* ReadOnly() const { return base_ + page_; }
  uint8_t* Unmapped() const { return base_ + 2 * page_; }
  size_t Size() const { return page_; }

 private:
  uint8_t* base_ = nullptr;
  size_t page_ = 4096;
};

// Makes process_vm_readv/writev fail with EPERM in this process, as some sandboxes do.
bool ForbidProcessVmCalls() {
  sock_filter code[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_process_vm_readv, 2, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_process_vm_writev, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
  };
  const sock_fprog program{static_cast<unsigned short>(std::size(code)), code};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

class BadPointers : public ::testing::Test {
 protected:
  void SetUp() override {
    generic_.node = NodeKind::Generic;
    generic_.accessMode = 2;
    block_.node = NodeKind::Block;
  }
  int SgIo(sg_io_hdr_t& h) { return NodeIoctl(generic_, context_, SG_IO, &h); }
  int Packet(cdrom_generic_command& c) {
    return NodeIoctl(block_, context_, CDROM_SEND_PACKET, &c);
  }
  // INQUIRY of 36 bytes into `data`.
  sg_io_hdr_t Inquiry(void* data, unsigned length = 36) {
    sg_io_hdr_t h{};
    h.interface_id = 'S';
    h.cmdp = inquiry_;
    h.cmd_len = 6;
    h.dxfer_direction = SG_DXFER_FROM_DEV;
    h.dxferp = data;
    h.dxfer_len = length;
    return h;
  }

  Pages pages_;
  DriveSlot slot_{"cd-r", "test", 0, 0};
  DriveConfig config_{};
  NodeContext context_{slot_, config_, true};
  OpenFile generic_;
  OpenFile block_;
  uint8_t inquiry_[6] = {0x12, 0, 0, 0, 36, 0};
};

TEST_F(BadPointers, TheProbesTellGoodMemoryFromBad) {
  EXPECT_EQ(UserReadable(pages_.Writable(), pages_.Size()), 0);
  EXPECT_EQ(UserWritable(pages_.Writable(), pages_.Size()), 0);
  EXPECT_EQ(UserReadable(pages_.ReadOnly(), pages_.Size()), 0);
  EXPECT_EQ(UserWritable(pages_.ReadOnly(), 1), -EFAULT);
  EXPECT_EQ(UserWritable(pages_.Writable(), pages_.Size() + 1), -EFAULT);
  EXPECT_EQ(UserReadable(pages_.ReadOnly() + 10, pages_.Size()), -EFAULT);
  EXPECT_EQ(UserReadable(nullptr, 1), -EFAULT);
  EXPECT_EQ(UserReadable(nullptr, 0), 0);
  EXPECT_EQ(UserReadable(reinterpret_cast<void*>(~uintptr_t{0} - 2), 8), -EFAULT);
  // The checked memory is left as it was.
  std::memset(pages_.Writable(), 0x5A, pages_.Size());
  ASSERT_EQ(UserWritable(pages_.Writable(), pages_.Size()), 0);
  EXPECT_EQ(pages_.Writable()[pages_.Size() - 1], 0x5A);
}

TEST_F(BadPointers, SgIoAnswersEfaultOrEinval) {
  uint8_t data[64];
  sg_io_hdr_t good = Inquiry(data);
  ASSERT_EQ(SgIo(good), 0);
  EXPECT_EQ(good.status, 0);

  const struct {
    const char* what;
    void (*spoil)(sg_io_hdr_t&, const Pages&);
    int error;
  } cases[] = {
      {"data pointer unmapped", [](sg_io_hdr_t& h, const Pages& p) { h.dxferp = p.Unmapped(); },
       -EFAULT},
      {"read into a read-only buffer",
       [](sg_io_hdr_t& h, const Pages& p) { h.dxferp = p.ReadOnly(); }, -EFAULT},
      {"buffer running off its page",
       [](sg_io_hdr_t& h, const Pages& p) {
         h.dxferp = p.Writable() + p.Size() - 8;  // the rest lies in the read-only page
       },
       -EFAULT},
      {"CDB pointer unmapped", [](sg_io_hdr_t& h, const Pages& p) { h.cmdp = p.Unmapped(); },
       -EFAULT},
      {"iovec count beyond the array",
       [](sg_io_hdr_t& h, const Pages& p) {
         // One piece at the very end of the mapped memory, and a count of two.
         auto* pieces = reinterpret_cast<sg_iovec_t*>(p.Unmapped()) - 1;
         mprotect(p.ReadOnly(), p.Size(), PROT_READ | PROT_WRITE);
         pieces[0] = {p.Writable(), 36};
         mprotect(p.ReadOnly(), p.Size(), PROT_READ);
         h.iovec_count = 2;
         h.dxferp = pieces;
       },
       -EFAULT},
      {"iovec count beyond the kernel's limit",
       [](sg_io_hdr_t& h, const Pages& p) {
         h.iovec_count = UIO_MAXIOV + 1;
         h.dxferp = p.Writable();
       },
       -EINVAL},
      {"a piece pointing nowhere",
       [](sg_io_hdr_t& h, const Pages& p) {
         auto* pieces = reinterpret_cast<sg_iovec_t*>(p.Writable() + 512);
         pieces[0] = {p.Writable(), 8};
         pieces[1] = {p.Unmapped(), 28};
         h.iovec_count = 2;
         h.dxferp = pieces;
       },
       -EFAULT},
  };
  for (const auto& c : cases) {
    sg_io_hdr_t h = Inquiry(pages_.Writable());
    c.spoil(h, pages_);
    EXPECT_EQ(SgIo(h), c.error) << c.what;
  }
  // The sense buffer: written only with sense, and then it must be writable.
  uint8_t tur[6] = {0x00, 0, 0, 0, 0, 0x04};  // NACA set: refused with sense
  sg_io_hdr_t h{};
  h.interface_id = 'S';
  h.cmdp = tur;
  h.cmd_len = 6;
  h.dxfer_direction = SG_DXFER_NONE;
  h.sbp = pages_.ReadOnly();
  h.mx_sb_len = 18;
  EXPECT_EQ(SgIo(h), -EFAULT);
  // The header itself.
  EXPECT_EQ(NodeIoctl(generic_, context_, SG_IO, pages_.Unmapped()), -EFAULT);
  EXPECT_EQ(NodeIoctl(generic_, context_, SG_IO, pages_.ReadOnly()), -EFAULT);
  EXPECT_EQ(NodeIoctl(generic_, context_, SG_IO, nullptr), -EFAULT);
}

// Pieces the program cannot reach: a wild address (inside AddressSanitizer's shadow when
// sanitized, which the kernel would happily copy), an unmapped page, a read-only page for a
// read. The call fails before the command runs, and the good piece keeps its bytes.
TEST_F(BadPointers, SgIoPiecesOutOfReachAnswerEfault) {
  auto* const wild = reinterpret_cast<uint8_t*>(uintptr_t{0x090F0F0F0F0F});
  uint8_t modeSelect[10] = {0x55, 0x10, 0, 0, 0, 0, 0, 0, 36, 0};
  const struct {
    const char* what;
    int direction;
    uint8_t* bad;
  } cases[] = {
      {"read into a wild piece", SG_DXFER_FROM_DEV, wild},
      {"write from a wild piece", SG_DXFER_TO_DEV, wild},
      {"read into an unmapped piece", SG_DXFER_FROM_DEV, pages_.Unmapped()},
      {"write from an unmapped piece", SG_DXFER_TO_DEV, pages_.Unmapped()},
      {"read into a read-only piece", SG_DXFER_FROM_DEV, pages_.ReadOnly()},
  };
  for (const auto& c : cases) {
    uint8_t good[16];
    std::memset(good, 0x5A, sizeof good);
    const sg_iovec_t pieces[2] = {{good, sizeof good}, {c.bad, 20}};
    sg_io_hdr_t h = Inquiry(nullptr);
    h.dxfer_direction = c.direction;
    if (c.direction == SG_DXFER_TO_DEV) h.cmdp = modeSelect, h.cmd_len = sizeof modeSelect;
    h.iovec_count = 2;
    h.dxferp = const_cast<sg_iovec_t*>(pieces);
    EXPECT_EQ(SgIo(h), -EFAULT) << c.what;
    EXPECT_EQ(good[0], 0x5A) << c.what;
    EXPECT_EQ(good[15], 0x5A) << c.what;
  }
}

// The scatter list is read once, before the command: here its second entry lies inside the
// first piece, so the answer's first bytes overwrite it (with text, a wild pointer). The
// second piece still gets its bytes where the list said when the call began.
TEST_F(BadPointers, SgIoScattersByTheListAsItWasWhenTheCallBegan) {
  uint8_t whole[36];
  sg_io_hdr_t direct = Inquiry(whole);
  ASSERT_EQ(SgIo(direct), 0);

  uint8_t* const area = pages_.Writable();
  std::memset(area, 0, pages_.Size());
  auto* const list = reinterpret_cast<sg_iovec_t*>(area);
  uint8_t* const tail = area + 2048;
  list[0] = {area, 32};  // covers the list itself
  list[1] = {tail, 4};
  sg_io_hdr_t h = Inquiry(list);
  h.iovec_count = 2;
  ASSERT_EQ(SgIo(h), 0);
  EXPECT_EQ(h.resid, 0);
  EXPECT_EQ(std::memcmp(area, whole, 32), 0);
  EXPECT_EQ(std::memcmp(tail, whole + 32, 4), 0);
}

TEST_F(BadPointers, SendPacketAnswersEfault) {
  cdrom_generic_command c{};
  c.cmd[0] = 0x12;
  c.cmd[4] = 36;
  c.buflen = 36;
  c.data_direction = CGC_DATA_READ;
  uint8_t data[64];
  c.buffer = data;
  ASSERT_EQ(Packet(c), 0);
  c.buffer = pages_.ReadOnly();
  EXPECT_EQ(Packet(c), -EFAULT);
  c.buffer = pages_.Unmapped();
  EXPECT_EQ(Packet(c), -EFAULT);
  c.buffer = nullptr;
  EXPECT_EQ(Packet(c), -EFAULT);
  // A write from memory that is not there.
  c.data_direction = CGC_DATA_WRITE;
  c.cmd[0] = 0x55;  // MODE SELECT(10)
  c.buffer = pages_.Unmapped();
  EXPECT_EQ(Packet(c), -EFAULT);
  // Sense into read-only memory after a failing command.
  cdrom_generic_command failing{};
  failing.cmd[0] = 0x28;  // READ(10) far beyond the disc
  failing.cmd[2] = 0x7F;
  failing.cmd[8] = 1;
  failing.data_direction = CGC_DATA_READ;
  failing.buffer = data;
  failing.buflen = 2048 > sizeof data ? sizeof data : 2048;
  failing.sense = reinterpret_cast<request_sense*>(pages_.ReadOnly());
  EXPECT_EQ(Packet(failing), -EFAULT);
  EXPECT_EQ(NodeIoctl(block_, context_, CDROM_SEND_PACKET, pages_.Unmapped()), -EFAULT);
}

// Without process_vm_readv/writev the copies go through a pipe, page by page, and tell good
// memory from bad alike. In a child process: the filter cannot be taken back.
TEST_F(BadPointers, CopiesWhereTheProcessVmCallsAreForbidden) {
  constexpr int kNoFilter = 77;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (!ForbidProcessVmCalls()) _exit(kNoFilter);
    uint8_t* const w = pages_.Writable();
    std::vector<uint8_t> mine(pages_.Size() + 100);
    for (size_t i = 0; i < mine.size(); ++i) mine[i] = static_cast<uint8_t>(i * 7);
    std::vector<uint8_t> back(mine.size());
    // Two pieces, the second of more than a page, out and in again.
    const iovec split[2] = {{w, 50}, {w + 100, pages_.Size() + 50}};
    const iovec reaching[2] = {{w, 8}, {pages_.Unmapped() - 4, 8}};
    const iovec readOnly[1] = {{pages_.ReadOnly(), 8}};
    std::vector<uint8_t> whole(2 * pages_.Size());
    mprotect(pages_.ReadOnly(), pages_.Size(), PROT_READ | PROT_WRITE);  // for the split pieces
    const iovec one{back.data(), 1};
    int failures = process_vm_readv(getpid(), &one, 1, &one, 1, 0) != -1;
    failures += ScatterToUser(split, mine) != 0;
    failures += GatherFromUser(split, back) != 0;
    failures += back != mine;
    mprotect(pages_.ReadOnly(), pages_.Size(), PROT_READ);
    failures += GatherFromUser(reaching, std::span(back).first(16)) != -EFAULT;
    failures += ScatterToUser(readOnly, std::span(mine).first(8)) != -EFAULT;
    failures += UserWritable(pages_.ReadOnly(), 1) != -EFAULT;
    failures += UserReadable(pages_.ReadOnly(), pages_.Size()) != 0;
    failures += UserReadable(pages_.Unmapped(), 1) != -EFAULT;
    uint8_t data[36];
    sg_io_hdr_t h = Inquiry(data);
    failures += SgIo(h) != 0 || h.status != 0;
    h = Inquiry(pages_.Unmapped());
    failures += SgIo(h) != -EFAULT;
    _exit(failures);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kNoFilter) GTEST_SKIP() << "no seccomp filter here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "checks that failed";
}

// The CD-ROM and block layers' requests that read or fill a structure of the program's.
TEST_F(BadPointers, CdromIoctlsAnswerEfault) {
  const unsigned long structures[] = {CDROMREADTOCHDR,   CDROMREADTOCENTRY, CDROMMULTISESSION,
                                      DVD_READ_STRUCT,   CDROM_GET_MCN,     CDROMSUBCHNL,
                                      CDROM_LAST_WRITTEN};
  const unsigned long sizes[] = {BLKGETSIZE64, BLKGETSIZE, BLKSSZGET, BLKBSZGET};
  void* const nowhere[] = {nullptr, pages_.Unmapped(),
                           reinterpret_cast<void*>(uintptr_t{0x090F0F0F0F0F})};
  for (void* at : nowhere) {
    for (const unsigned long request : structures) {
      EXPECT_EQ(NodeIoctl(block_, context_, request, at), -EFAULT) << std::hex << request;
    }
  }
  for (const unsigned long request : sizes) {
    for (void* at : nowhere) EXPECT_EQ(NodeIoctl(block_, context_, request, at), -EFAULT);
    EXPECT_EQ(NodeIoctl(block_, context_, request, pages_.ReadOnly()), -EFAULT);
    EXPECT_EQ(NodeIoctl(block_, context_, request, pages_.Writable()), 0);
  }
}

}  // namespace
}  // namespace dorvex::vdrive::preload
