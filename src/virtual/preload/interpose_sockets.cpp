// recvmsg and recvmmsg: a virtual node's descriptor passed from another process over a Unix
// socket (SCM_RIGHTS) is the same virtual node in this one. Wine's server opens a drive's
// device for a program and hands it the descriptor this way.
#include <sys/socket.h>

#include <cstring>

#include "virtual/preload/interpose.h"
#include "virtual/preload/preload_state.h"
#include "virtual/preload/real_libc.h"

using namespace dorvex::vdrive::preload;

namespace {

void AdoptPassed(const msghdr& message) {
  Preload* p = Preload::Active();
  if (p == nullptr || message.msg_control == nullptr) return;
  for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr;
       c = CMSG_NXTHDR(const_cast<msghdr*>(&message), c)) {
    if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
    const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (size_t i = 0; i < count; ++i) {
      int fd;
      std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
      p->Adopt(fd);
    }
  }
}

}  // namespace

DORVEX_EXPORT ssize_t recvmsg(int fd, struct msghdr* message, int flags) {
  const ssize_t n = real::RecvMsg(fd, message, flags);
  if (n >= 0 && message != nullptr) AdoptPassed(*message);
  return n;
}

DORVEX_EXPORT int recvmmsg(int fd, struct mmsghdr* messages, unsigned count, int flags,
                           struct timespec* timeout) {
  const int n = real::RecvMmsg(fd, messages, count, flags, timeout);
  for (int i = 0; i < n; ++i) AdoptPassed(messages[i].msg_hdr);
  return n;
}
