// ioctl on the virtual nodes.
#include <fcntl.h>
#include <stdarg.h>
#include <sys/ioctl.h>

#include "virtual/preload/interpose.h"
#include "virtual/preload/node_io.h"
#include "virtual/preload/preload_state.h"
#include "virtual/preload/real_libc.h"

using namespace dorvex::vdrive::preload;

namespace {

// Requests the kernel answers for every descriptor before any driver sees them.
bool FileLevelRequest(unsigned long request) {
  return request == FIOCLEX || request == FIONCLEX || request == FIONBIO || request == FIOASYNC;
}

}  // namespace

DORVEX_EXPORT int ioctl(int fd, unsigned long request, ...) noexcept {
  va_list args;
  va_start(args, request);
  void* arg = va_arg(args, void*);
  va_end(args);

  Preload* p = Preload::Active();
  auto file = (p != nullptr && p->Files().Any()) ? p->Files().Get(fd) : nullptr;
  // An O_PATH descriptor takes no ioctl at all, as the kernel's.
  if (file && file->pathOnly) return Fail(-EBADF);
  if (!file || FileLevelRequest(request)) {
    const int result = real::Ioctl(fd, request, arg);
    if (file && result == 0 && request == FIONBIO && arg != nullptr) {
      const bool on = *static_cast<int*>(arg) != 0;
      if (on) {
        file->openFlags |= O_NONBLOCK;
      } else {
        file->openFlags &= ~O_NONBLOCK;
      }
    }
    return result;
  }
  if (file->kind != OpenFile::Kind::Node) return Fail(-ENOTTY);
  DriveSlot& slot = p->Slot(file->drive);
  std::lock_guard lock(slot.Mutex());
  const NodeContext context{slot, p->Config().drives[static_cast<size_t>(file->drive)], p->RawIo()};
  return Result(NodeIoctl(*file, context, request, arg));
}
