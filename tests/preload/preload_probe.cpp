// preload_probe: makes the C library calls a program would make on the virtual nodes and
// prints what came back, one "key=value" line per call, so the tests can run it with
// libdorvex-vdrive.so preloaded and read the answers.
#include <dirent.h>
#include <fcntl.h>
#include <glob.h>
#include <limits.h>
#include <linux/cdrom.h>
#include <scsi/scsi.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

// Gives the symbolic name of an errno value so output lines compare as plain text; a value outside
// the listed set prints as "E" followed by its decimal number, so 9999 gives "E9999".
std::string ErrnoName(int error) {
  switch (error) {
    case EPERM:
      return "EPERM";
    case ENOENT:
      return "ENOENT";
    case EIO:
      return "EIO";
    case ENXIO:
      return "ENXIO";
    case EBADF:
      return "EBADF";
    case EAGAIN:
      return "EAGAIN";
    case EFAULT:
      return "EFAULT";
    case EACCES:
      return "EACCES";
    case EEXIST:
      return "EEXIST";
    case ENOTDIR:
      return "ENOTDIR";
    case EISDIR:
      return "EISDIR";
    case EINVAL:
      return "EINVAL";
    case ENOTTY:
      return "ENOTTY";
    case ESPIPE:
      return "ESPIPE";
    case EROFS:
      return "EROFS";
    case ENOSYS:
      return "ENOSYS";
    case ELOOP:
      return "ELOOP";
    case EMSGSIZE:
      return "EMSGSIZE";
    case ENOMEDIUM:
      return "ENOMEDIUM";
    case EOPNOTSUPP:
      return "EOPNOTSUPP";
    default:
      return "E" + std::to_string(error);
  }
}

// Lowercase hex, two digits per byte with no separators, so bytes 0x0a 0xff give "0aff"; an n of
// zero gives an empty string. The four-char buffer holds two digits and the terminator.
std::string Hex(const uint8_t* data, size_t n) {
  std::string out;
  char byte[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(byte, sizeof byte, "%02x", data[i]);
    out += byte;
  }
  return out;
}

// Prints "what=NAME" from the current errno and returns 1, so every failed call ends the probe
// with exit code 1 and one line a test can match. It must run before anything else can overwrite
// errno.
int Fail(const char* what) {
  std::printf("%s=%s\n", what, ErrnoName(errno).c_str());
  return 1;
}

// Sockets, FIFOs and any other file type all fall through to "other".
const char* TypeOf(mode_t mode) {
  if (S_ISBLK(mode)) return "blk";
  if (S_ISCHR(mode)) return "chr";
  if (S_ISDIR(mode)) return "dir";
  if (S_ISLNK(mode)) return "lnk";
  if (S_ISREG(mode)) return "reg";
  return "other";
}

// The 07777 mask drops the file type bits, so mode shows only the permission and special bits, in
// octal.
void PrintStat(const struct stat& s) {
  std::printf("type=%s rdev=%u:%u mode=%o\n", TypeOf(s.st_mode), major(s.st_rdev), minor(s.st_rdev),
              s.st_mode & 07777);
}

// "ro-wait" opens read-only and blocking; "ro" opens read-only with O_NONBLOCK; any other string,
// "rw" included, opens read-write with O_NONBLOCK.
int OpenNode(const std::string& path, const std::string& mode) {
  // Read-only, waiting for a disc as a program that reads the disc opens it.
  if (mode == "ro-wait") return open(path.c_str(), O_RDONLY);
  int flags = O_NONBLOCK;
  flags |= mode == "ro" ? O_RDONLY : O_RDWR;
  return open(path.c_str(), flags);
}

// SG_IO with a CDB given as hex bytes; options before the CDB.
int SgIo(int fd, std::vector<std::string> args) {
  // Options and CDB bytes are read in one pass: --len, --iid, --mx and --iovec each take the next
  // argument, --none takes none, and every other argument is parsed as one hex CDB byte.
  size_t length = 0;
  int direction = SG_DXFER_FROM_DEV;
  int interfaceId = 'S';
  unsigned maxSense = 32;
  unsigned pieces = 0;
  std::vector<uint8_t> cdb;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--len") {
      length = std::stoul(args[++i]);
    } else if (args[i] == "--none") {
      direction = SG_DXFER_NONE;
    } else if (args[i] == "--iid") {
      interfaceId = args[++i][0];
    } else if (args[i] == "--mx") {
      maxSense = static_cast<unsigned>(std::stoul(args[++i]));
    } else if (args[i] == "--iovec") {
      pieces = static_cast<unsigned>(std::stoul(args[++i]));
    } else {
      cdb.push_back(static_cast<uint8_t>(std::stoul(args[i], nullptr, 16)));
    }
  }
  // The 0xAA fill makes bytes the command never wrote stand out from zeros.
  std::vector<uint8_t> data(length, 0xAA);
  std::vector<sg_iovec_t> iovec;
  uint8_t sense[64] = {};
  sg_io_hdr_t h{};
  h.interface_id = interfaceId;
  // With a length of zero no transfer direction is sent, whatever --none said.
  h.dxfer_direction = length ? direction : SG_DXFER_NONE;
  h.cmd_len = static_cast<unsigned char>(cdb.size());
  h.mx_sb_len = static_cast<unsigned char>(maxSense);
  h.dxfer_len = static_cast<unsigned>(length);
  h.dxferp = data.data();
  if (pieces > 0) {
    // Uneven pieces, so a gather or scatter that loses its place shows.
    const size_t step = (length + pieces - 1) / pieces;
    for (size_t at = 0; at < length; at += step) {
      iovec.push_back({data.data() + at, std::min(step, length - at)});
    }
    // With a nonzero iovec_count, dxferp points at the sg_iovec array instead of the buffer, while
    // dxfer_len stays the total length.
    h.iovec_count = static_cast<unsigned short>(iovec.size());
    h.dxferp = iovec.data();
  }
  h.cmdp = cdb.data();
  h.sbp = sense;
  // The sg timeout is in milliseconds, so this allows 20 seconds.
  h.timeout = 20000;
  // Only a failed ioctl goes through Fail. A SCSI error such as CHECK CONDITION still returns 0
  // and shows up in the status and sense fields.
  if (ioctl(fd, SG_IO, &h) != 0) return Fail("sgio");
  // Sense is printed for exactly sb_len_wr bytes. Data is printed for the transferred part only:
  // length minus resid, with a negative resid taken as zero, capped at 16 bytes. A 96-byte read
  // with resid 60 therefore prints the first 16 of its 36 bytes.
  std::printf(
      "status=%u masked=%u host=%u driver=%u sb_len_wr=%u resid=%d info=%u duration=%u "
      "sense=%s data=%s\n",
      h.status, h.masked_status, h.host_status, h.driver_status, h.sb_len_wr, h.resid, h.info,
      h.duration, Hex(sense, h.sb_len_wr).c_str(),
      Hex(data.data(), std::min<size_t>(length - std::max(h.resid, 0), 16)).c_str());
  return 0;
}

int Inquiry(int fd) {
  // INQUIRY (opcode 12h) with an allocation length of 24h, which is 36, matching the 36-byte
  // buffer.
  return SgIo(fd, {"--len", "36", "12", "00", "00", "00", "24", "00"});
}

int IntIoctl(int fd, const std::string& name) {
  // The value starts at -1, so a call that succeeds without writing the value prints -1.
  int value = -1;
  int rc = 0;
  if (name == "version") {
    rc = ioctl(fd, SG_GET_VERSION_NUM, &value);
  } else if (name == "reserved") {
    rc = ioctl(fd, SG_GET_RESERVED_SIZE, &value);
  } else if (name == "emulated") {
    rc = ioctl(fd, SG_EMULATED_HOST, &value);
  } else if (name == "bus") {
    rc = ioctl(fd, SCSI_IOCTL_GET_BUS_NUMBER, &value);
  } else if (name == "timeout") {
    // SG_GET_TIMEOUT returns the timeout as the ioctl result rather than through a pointer, so rc
    // and value both take it, and a negative result goes to Fail.
    rc = value = ioctl(fd, SG_GET_TIMEOUT, 0);
  } else if (name == "idlun") {
    // The idlun and scsi-id requests print their own structures and return directly, skipping the
    // shared "name=value" line.
    int idlun[2] = {-1, -1};
    if (ioctl(fd, SCSI_IOCTL_GET_IDLUN, idlun) != 0) return Fail(name.c_str());
    std::printf("dev_id=%08x host_unique_id=%d\n", idlun[0], idlun[1]);
    return 0;
  } else if (name == "scsi-id") {
    sg_scsi_id id{};
    if (ioctl(fd, SG_GET_SCSI_ID, &id) != 0) return Fail(name.c_str());
    std::printf("host=%d channel=%d id=%d lun=%d type=%d\n", id.host_no, id.channel, id.scsi_id,
                id.lun, id.scsi_type);
    return 0;
  }
  if (rc < 0) return Fail(name.c_str());
  std::printf("%s=%d\n", name.c_str(), value);
  return 0;
}

int SetIoctl(int fd, const std::string& name, int value) {
  // Any name other than "timeout" sets the reserved size. The value is then read back through
  // IntIoctl, so the output shows what the driver kept rather than what was asked for.
  const unsigned long request = name == "timeout" ? SG_SET_TIMEOUT : SG_SET_RESERVED_SIZE;
  if (ioctl(fd, request, &value) != 0) return Fail(name.c_str());
  return IntIoctl(fd, name);
}

int Cdrom(int fd, const std::vector<std::string>& args) {
  // args must hold at least the request name. A trailing "msf" switches tocentry and multisession
  // from LBA to MSF addressing.
  const std::string& what = args[0];
  const bool msf = args.size() > 1 && args.back() == "msf";
  if (what == "drive-status") {
    // Drive and disc status come back as the ioctl result itself, so any nonnegative rc is the
    // value printed.
    const int rc = ioctl(fd, CDROM_DRIVE_STATUS, CDSL_CURRENT);
    if (rc < 0) return Fail(what.c_str());
    std::printf("drive-status=%d\n", rc);
  } else if (what == "disc-status") {
    const int rc = ioctl(fd, CDROM_DISC_STATUS, 0);
    if (rc < 0) return Fail(what.c_str());
    std::printf("disc-status=%d\n", rc);
  } else if (what == "tochdr") {
    cdrom_tochdr h{};
    if (ioctl(fd, CDROMREADTOCHDR, &h) != 0) return Fail(what.c_str());
    std::printf("first=%u last=%u\n", h.cdth_trk0, h.cdth_trk1);
  } else if (what == "tocentry") {
    cdrom_tocentry e{};
    // Base 0 accepts the track number in decimal or as 0x-prefixed hex.
    e.cdte_track = static_cast<__u8>(std::stoul(args[1], nullptr, 0));
    e.cdte_format = msf ? CDROM_MSF : CDROM_LBA;
    if (ioctl(fd, CDROMREADTOCENTRY, &e) != 0) return Fail(what.c_str());
    if (msf) {
      std::printf("ctrl=%u adr=%u datamode=%u msf=%02u:%02u:%02u\n", e.cdte_ctrl, e.cdte_adr,
                  e.cdte_datamode, e.cdte_addr.msf.minute, e.cdte_addr.msf.second,
                  e.cdte_addr.msf.frame);
    } else {
      std::printf("ctrl=%u adr=%u datamode=%u lba=%d\n", e.cdte_ctrl, e.cdte_adr, e.cdte_datamode,
                  e.cdte_addr.lba);
    }
  } else if (what == "multisession") {
    cdrom_multisession m{};
    m.addr_format = msf ? CDROM_MSF : CDROM_LBA;
    if (ioctl(fd, CDROMMULTISESSION, &m) != 0) return Fail(what.c_str());
    if (msf) {
      std::printf("xa=%u msf=%02u:%02u:%02u\n", m.xa_flag, m.addr.msf.minute, m.addr.msf.second,
                  m.addr.msf.frame);
    } else {
      std::printf("xa=%u lba=%d\n", m.xa_flag, m.addr.lba);
    }
  } else if (what == "dvd-physical") {
    dvd_struct s{};
    s.type = DVD_STRUCT_PHYSICAL;
    s.physical.layer_num = static_cast<__u8>(std::stoul(args[1]));
    if (ioctl(fd, DVD_READ_STRUCT, &s) != 0) return Fail(what.c_str());
    // The layer printed is the one that was requested. nlayers is printed plus one, so a stored 0
    // reads as layers=1.
    const dvd_layer& l = s.physical.layer[s.physical.layer_num];
    std::printf("book=%u version=%u layers=%u path=%u start=%x end=%x end_l0=%x\n", l.book_type,
                l.book_version, l.nlayers + 1u, l.track_path, l.start_sector, l.end_sector,
                l.end_sector_l0);
  } else if (what == "copyright") {
    dvd_struct s{};
    s.type = DVD_STRUCT_COPYRIGHT;
    if (ioctl(fd, DVD_READ_STRUCT, &s) != 0) return Fail(what.c_str());
    std::printf("cpst=%u rmi=%02x\n", s.copyright.cpst, s.copyright.rmi);
  } else if (what == "packet") {
    // CDROM_SEND_PACKET with a data-in CDB: packet LENGTH CDB...
    cdrom_generic_command cgc{};
    request_sense sense{};
    // The packet form is LENGTH then CDB bytes: LENGTH is a decimal byte count, and CDB bytes past
    // the size of cgc.cmd are dropped. A length of zero sends no data direction.
    std::vector<uint8_t> data(std::stoul(args[1]));
    for (size_t i = 2; i < args.size() && i - 2 < sizeof cgc.cmd; ++i) {
      cgc.cmd[i - 2] = static_cast<unsigned char>(std::stoul(args[i], nullptr, 16));
    }
    cgc.buffer = data.data();
    cgc.buflen = static_cast<unsigned>(data.size());
    cgc.data_direction = data.empty() ? CGC_DATA_NONE : CGC_DATA_READ;
    cgc.sense = &sense;
    const int rc = ioctl(fd, CDROM_SEND_PACKET, &cgc);
    // The line is printed whether or not the ioctl failed, with stat and the sense triple, and the
    // probe exits 0 either way.
    std::printf("rc=%s stat=%d sense=%x/%02x/%02x data=%s\n",
                rc == 0 ? "0" : ErrnoName(errno).c_str(), cgc.stat, sense.sense_key, sense.asc,
                sense.ascq, Hex(data.data(), std::min<size_t>(data.size(), 16)).c_str());
  } else {
    // An unknown request returns 2, the same code Run uses for usage errors.
    std::printf("unknown=%s\n", what.c_str());
    return 2;
  }
  return 0;
}

// Starts count threads that each send 50 INQUIRYs. Even-numbered threads share one descriptor and
// odd-numbered threads open their own. A call counts as good only when the ioctl returns 0, status
// is 0 and the first data byte is 5, so 4 threads can score at most 200.
int Threads(const std::string& path, int count) {
  std::atomic<int> good{0};
  const int shared = OpenNode(path, "rw");
  if (shared < 0) return Fail("open");
  std::vector<std::thread> threads;
  for (int t = 0; t < count; ++t) {
    threads.emplace_back([&, t] {
      const int own = t % 2 ? OpenNode(path, "rw") : shared;
      for (int i = 0; i < 50; ++i) {
        uint8_t cdb[6] = {0x12, 0, 0, 0, 36, 0};
        uint8_t data[36] = {};
        sg_io_hdr_t h{};
        h.interface_id = 'S';
        h.dxfer_direction = SG_DXFER_FROM_DEV;
        h.cmd_len = 6;
        h.dxfer_len = sizeof data;
        h.dxferp = data;
        h.cmdp = cdb;
        // An odd thread whose own open failed holds -1, so its ioctls fail and none of them are
        // counted.
        if (ioctl(own, SG_IO, &h) == 0 && h.status == 0 && data[0] == 5) ++good;
      }
      if (own != shared) close(own);
    });
  }
  for (auto& t : threads) t.join();
  close(shared);
  std::printf("good=%d\n", good.load());
  return 0;
}

// Sends `fd` over the socket `through` (SCM_RIGHTS).
bool SendDescriptor(int through, int fd) {
  // One data byte travels with the control message, since a descriptor passed on a stream socket
  // needs at least one byte to ride on. Success means exactly that byte was sent.
  char byte = 'f';
  iovec data{&byte, 1};
  // The buffer is aligned for cmsghdr and sized by CMSG_SPACE for exactly one int descriptor.
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr message{};
  message.msg_iov = &data;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  cmsghdr* c = CMSG_FIRSTHDR(&message);
  c->cmsg_level = SOL_SOCKET;
  c->cmsg_type = SCM_RIGHTS;
  c->cmsg_len = CMSG_LEN(sizeof(int));
  std::memcpy(CMSG_DATA(c), &fd, sizeof fd);
  return sendmsg(through, &message, 0) == 1;
}

// The descriptor that came over the socket `from`; -1 when none did.
int ReceiveDescriptor(int from) {
  char byte = 0;
  iovec data{&byte, 1};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr message{};
  message.msg_iov = &data;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  // Anything other than one received byte, or a message without an SCM_RIGHTS header, yields -1.
  if (recvmsg(from, &message, 0) != 1) return -1;
  const cmsghdr* c = CMSG_FIRSTHDR(&message);
  if (c == nullptr || c->cmsg_type != SCM_RIGHTS) return -1;
  int fd = -1;
  std::memcpy(&fd, CMSG_DATA(c), sizeof fd);
  return fd;
}

// A program started before the node was opened (so it inherits nothing) receives it over a
// socket, as Wine's server hands a program the device it opened.
int PassDescriptor(const char* self, const std::string& path, const std::string& mode) {
  // The child re-executes this binary as "received N", where N is its socket's number; the socket
  // survives exec because socketpair was not asked for close-on-exec. The parent opens the node
  // only after the fork, sends it, closes its own copy and reports the child's exit code.
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return Fail("socketpair");
  const pid_t child = fork();
  if (child == 0) {
    close(pair[0]);
    const std::string number = std::to_string(pair[1]);
    execl("/proc/self/exe", self, "received", number.c_str(), nullptr);
    // If exec fails the child exits with 127, which the parent prints as child_exit=127.
    _exit(127);
  }
  close(pair[1]);
  const int fd = OpenNode(path, mode);
  if (fd < 0) return Fail("open");
  if (!SendDescriptor(pair[0], fd)) return Fail("sendmsg");
  close(fd);
  int status = 0;
  waitpid(child, &status, 0);
  std::printf("child_exit=%d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  return 0;
}

// Prints the received descriptor's stat, its access mode and its O_NONBLOCK flag, then sends an
// INQUIRY; the exit code is the INQUIRY's.
int Received(int from) {
  const int fd = ReceiveDescriptor(from);
  if (fd < 0) return Fail("recvmsg");
  struct stat s {};
  if (fstat(fd, &s) != 0) return Fail("fstat");
  PrintStat(s);
  const int flags = fcntl(fd, F_GETFL);
  std::printf("access=%s nonblock=%d\n",
              (flags & O_ACCMODE) == O_RDONLY ? "ro"
              : (flags & O_ACCMODE) == O_RDWR ? "rw"
                                              : "wo",
              (flags & O_NONBLOCK) ? 1 : 0);
  return Inquiry(fd);
}

// A node's descriptor closed where the library cannot see it (`how`: fclose of an fdopen,
// close_range, the raw system call), then a plain file opened: it takes the number and must
// read as itself.
int ClosedBehind(const std::string& node, const std::string& plain, const std::string& how) {
  const int fd = open(node.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return Fail("open");
  // fclose of an fdopen stream closes the same descriptor number underneath.
  if (how == "fclose") {
    std::fclose(fdopen(fd, "r"));
  } else if (how == "close_range") {
    close_range(static_cast<unsigned>(fd), static_cast<unsigned>(fd), 0);
  } else {
    syscall(SYS_close, fd);
  }
  // open returns the lowest free number, so reuse=1 shows the plain file took the node's old
  // number. At most 15 bytes are read into a zeroed buffer, so the text stays terminated.
  const int again = open(plain.c_str(), O_RDONLY);
  if (again < 0) return Fail("open plain");
  char text[16] = {};
  const ssize_t n = read(again, text, sizeof text - 1);
  struct stat s {};
  fstat(again, &s);
  std::printf("reuse=%d read=%zd text=%s regular=%d\n", again == fd ? 1 : 0, n, text,
              S_ISREG(s.st_mode) ? 1 : 0);
  close(again);
  return 0;
}

// argv[1] is the command and argv[2] the path, which the inherited and received commands parse as
// a descriptor number. Fewer than two arguments exit with 2. Commands that fall through return 0,
// and failures return 1 through Fail.
int Run(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: preload_probe COMMAND PATH ...\n");
    return 2;
  }
  const std::string command = argv[1];
  const std::string path = argv[2];
  std::vector<std::string> rest(argv + 3, argv + argc);
  struct stat s {};

  if (command == "stat" || command == "lstat") {
    if ((command == "stat" ? stat(path.c_str(), &s) : lstat(path.c_str(), &s)) != 0) {
      return Fail(command.c_str());
    }
    PrintStat(s);
  } else if (command == "statx") {
    struct statx x {};
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS, &x) != 0) return Fail("statx");
    std::printf("type=%s rdev=%u:%u mode=%o\n", TypeOf(x.stx_mode), x.stx_rdev_major,
                x.stx_rdev_minor, x.stx_mode & 07777);
  } else if (command == "fstat") {
    const int fd = OpenNode(path, "ro");
    if (fd < 0 || fstat(fd, &s) != 0) return Fail("fstat");
    PrintStat(s);
    close(fd);
  } else if (command == "access") {
    // r, w and x select R_OK, W_OK and X_OK; any other letter checks existence only. A missing
    // letter throws from at().
    const int mode = rest.at(0) == "r" ? R_OK
                     : rest[0] == "w"  ? W_OK
                     : rest[0] == "x"  ? X_OK
                                       : F_OK;
    if (access(path.c_str(), mode) != 0) return Fail("access");
    std::printf("access=0\n");
  } else if (command == "readlink") {
    char target[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), target, sizeof target);
    if (n < 0) return Fail("readlink");
    // readlink does not terminate its result, so the target is printed with the returned length.
    std::printf("target=%.*s\n", static_cast<int>(n), target);
  } else if (command == "realpath") {
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return Fail("realpath");
    std::printf("path=%s\n", resolved);
    std::free(resolved);
  } else if (command == "list" || command == "list-fd") {
    DIR* dir = nullptr;
    if (command == "list") {
      dir = opendir(path.c_str());
    } else {
      const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY);
      dir = fd < 0 ? nullptr : fdopendir(fd);
    }
    if (dir == nullptr) return Fail("opendir");
    std::vector<std::string> names;
    while (const dirent* e = readdir(dir)) {
      const std::string name = e->d_name;
      // Each entry carries its numeric d_type, and the list is sorted so readdir's order does not
      // matter.
      if (name != "." && name != "..") names.push_back(name + ":" + std::to_string(e->d_type));
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    for (const auto& n : names) std::printf("entry=%s\n", n.c_str());
  } else if (command == "scandir") {
    dirent** list = nullptr;
    const int n = scandir(path.c_str(), &list, nullptr, alphasort);
    if (n < 0) return Fail("scandir");
    for (int i = 0; i < n; ++i) {
      // "." and ".." are skipped in the output but still freed, like every other entry.
      if (std::strcmp(list[i]->d_name, ".") && std::strcmp(list[i]->d_name, "..")) {
        std::printf("entry=%s\n", list[i]->d_name);
      }
      std::free(list[i]);
    }
    std::free(list);
  } else if (command == "glob") {
    glob_t g{};
    if (glob(path.c_str(), 0, nullptr, &g) != 0) return Fail("glob");
    for (size_t i = 0; i < g.gl_pathc; ++i) std::printf("match=%s\n", g.gl_pathv[i]);
    globfree(&g);
  } else if (command == "cat") {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return Fail("open");
    char buffer[256];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    close(fd);
    if (n < 0) return Fail("read");
    // A single read of up to 256 bytes, printed between brackets with its exact length, so
    // trailing newlines stay visible.
    std::printf("text=[%.*s]\n", static_cast<int>(n), buffer);
  } else if (command == "fopen") {
    FILE* f = fopen(path.c_str(), "r");
    if (f == nullptr) return Fail("fopen");
    char line[256] = {};
    if (fgets(line, sizeof line, f) == nullptr) line[0] = '\0';
    fclose(f);
    std::printf("text=[%s]\n", line);
  } else if (command == "open") {
    int flags = 0;
    // O_RDONLY is zero, so "ro" adds nothing, and with no words the open is read-only. The printed
    // flags are masked to the access mode and O_NONBLOCK, in hex.
    for (const auto& f : rest) {
      if (f == "ro") flags |= O_RDONLY;
      if (f == "rw") flags |= O_RDWR;
      if (f == "nonblock") flags |= O_NONBLOCK;
      if (f == "directory") flags |= O_DIRECTORY;
    }
    const int fd = open(path.c_str(), flags);
    if (fd < 0) return Fail("open");
    std::printf("open=ok flags=%x\n", fcntl(fd, F_GETFL) & (O_ACCMODE | O_NONBLOCK));
    close(fd);
  } else if (command == "closed") {
    return ClosedBehind(path, rest.at(0), rest.at(1));
  } else if (command == "mmap") {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return Fail("open");
    void* map = mmap(nullptr, 2048, PROT_READ, MAP_SHARED, fd, 0);
    // Success or failure of the mapping is only printed, as strerror text rather than an errno
    // name, and the exit code is 0 either way.
    std::printf("mmap=%s\n", map == MAP_FAILED ? std::strerror(errno) : "mapped");
    close(fd);
  } else if (command == "opath") {
    const int fd = open(path.c_str(), O_PATH);
    if (fd < 0) return Fail("open");
    char byte = 0;
    const ssize_t n = read(fd, &byte, 1);
    // The read's errno is saved before the ioctl can overwrite it, so each result reports its own
    // error.
    const int readError = errno;
    sg_io_hdr_t io{};
    io.interface_id = 'S';
    const int rc = ioctl(fd, SG_IO, &io);
    std::printf("read=%s ioctl=%s\n", n < 0 ? std::strerror(readError) : "ok",
                rc < 0 ? std::strerror(errno) : "ok");
    close(fd);
  } else if (command == "sgio") {
    // rest[0] is the OpenNode mode, and everything after it goes to SgIo.
    const int fd = OpenNode(path, rest.at(0));
    if (fd < 0) return Fail("open");
    const int rc = SgIo(fd, std::vector<std::string>(rest.begin() + 1, rest.end()));
    close(fd);
    return rc;
  } else if (command == "ioctl") {
    const int fd = OpenNode(path, "rw");
    if (fd < 0) return Fail("open");
    const int rc =
        rest.size() > 1 ? SetIoctl(fd, rest[0], std::stoi(rest[1])) : IntIoctl(fd, rest.at(0));
    close(fd);
    return rc;
  } else if (command == "cdrom") {
    const int fd = OpenNode(path, "ro");
    if (fd < 0) return Fail("open");
    const int rc = Cdrom(fd, rest);
    close(fd);
    return rc;
  } else if (command == "read") {
    // read OFFSET LENGTH: lseek, then read; pread of the same bytes must agree.
    const int fd = OpenNode(path, "ro");
    if (fd < 0) return Fail("open");
    // pread does not move the offset, so position reflects the read alone. pread_same compares n
    // bytes, or none when n is negative. The size comes from seeking to the end, and head shows at
    // most 8 bytes.
    const off_t offset = std::stol(rest.at(0));
    std::vector<uint8_t> a(std::stoul(rest.at(1))), b(a.size());
    if (lseek(fd, offset, SEEK_SET) != offset) return Fail("lseek");
    const ssize_t n = read(fd, a.data(), a.size());
    if (n < 0) return Fail("read");
    const off_t after = lseek(fd, 0, SEEK_CUR);
    const ssize_t m = pread(fd, b.data(), b.size(), offset);
    const off_t size = lseek(fd, 0, SEEK_END);
    close(fd);
    std::printf("n=%zd position=%ld pread_same=%d size=%ld head=%s\n", n, static_cast<long>(after),
                m == n && std::equal(a.begin(), a.begin() + std::max<ssize_t>(n, 0), b.begin()),
                static_cast<long>(size),
                Hex(a.data(), std::min<size_t>(std::max<ssize_t>(n, 0), 8)).c_str());
  } else if (command == "bounds") {
    // Offsets at the edges of off_t: a negative pread and seeks that would overflow.
    const int fd = OpenNode(path, "ro");
    if (fd < 0) return Fail("open");
    uint8_t buffer[16];
    const off_t largest = std::numeric_limits<off_t>::max();
    // errno is cleared before each probed call, and each call's text takes either its errno name
    // or its returned number.
    errno = 0;
    const ssize_t negative = pread(fd, buffer, sizeof buffer, -1);
    const std::string negativeText = negative < 0 ? ErrnoName(errno) : std::to_string(negative);
    const ssize_t far = pread(fd, buffer, sizeof buffer, largest - 4);
    const std::string farText = far < 0 ? ErrnoName(errno) : std::to_string(far);
    // Both large seeks start from 4096, so the final position shows where the offset stands after
    // them.
    lseek(fd, 4096, SEEK_SET);
    errno = 0;
    const off_t current = lseek(fd, largest, SEEK_CUR);
    const std::string currentText = current < 0 ? ErrnoName(errno) : std::to_string(current);
    errno = 0;
    const off_t end = lseek(fd, largest, SEEK_END);
    const std::string endText = end < 0 ? ErrnoName(errno) : std::to_string(end);
    const off_t kept = lseek(fd, 0, SEEK_CUR);
    close(fd);
    std::printf("pread_negative=%s pread_far=%s seek_cur=%s seek_end=%s position=%ld\n",
                negativeText.c_str(), farText.c_str(), currentText.c_str(), endText.c_str(),
                static_cast<long>(kept));
  } else if (command == "fork") {
    // The descriptor, a copy of it and a fork of the process all reach the same drive.
    const int fd = OpenNode(path, "rw");
    if (fd < 0) return Fail("open");
    // The copy takes the lowest free number from 100 up and is marked close-on-exec. The child
    // sends its INQUIRY through the copy and flushes stdout itself, because _exit skips stdio
    // flushing. The parent then moves the original to 200 and sends its own INQUIRY there, and the
    // exit code is that last INQUIRY's.
    const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 100);
    const pid_t child = fork();
    if (child == 0) {
      const int rc = Inquiry(copy);
      std::fflush(stdout);
      _exit(rc);
    }
    int status = 0;
    waitpid(child, &status, 0);
    std::printf("child_exit=%d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    close(copy);
    const int moved = dup2(fd, 200);
    close(fd);
    return Inquiry(moved);
  } else if (command == "exec") {
    // A descriptor opened without close-on-exec stays a virtual node in the new program.
    const int fd = OpenNode(path, "rw");
    if (fd < 0) return Fail("open");
    const std::string number = std::to_string(fd);
    // OpenNode does not set O_CLOEXEC, so the descriptor survives exec, and its number is passed
    // as the path of "inherited". Fail is reached only if execl returns.
    execl("/proc/self/exe", argv[0], "inherited", number.c_str(), nullptr);
    return Fail("exec");
  } else if (command == "inherited") {
    // The path argument here is a descriptor number, whether it was inherited across exec or sent
    // over a socket.
    return Inquiry(std::stoi(path));
  } else if (command == "passfd") {
    return PassDescriptor(argv[0], path, rest.empty() ? "rw" : rest[0]);
  } else if (command == "received") {
    return Received(std::stoi(path));
  } else if (command == "threads") {
    return Threads(path, std::stoi(rest.at(0)));
  } else {
    std::fprintf(stderr, "unknown command %s\n", command.c_str());
    return 2;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int rc = Run(argc, argv);
  // stdout is flushed explicitly before the exit code is returned.
  std::fflush(stdout);
  return rc;
}
