/*
 * Holds the data of a program's command in a local buffer. FromSgIo or FromBuffer records the
 * program's pieces, each cut so their total matches the transfer length. Begin then gathers the
 * bytes into data_ and, for a read, checks every piece is writable. After the drive has run,
 * Finish scatters back only the bytes the drive transferred.
 */
#include "virtual/preload/user_transfer.h"

#include <scsi/sg.h>

#include <algorithm>
#include <cerrno>

#include "virtual/preload/user_memory.h"

namespace dorvex::vdrive::preload {

namespace {

// The kernel's limit on the pieces of a scatter list.
constexpr unsigned kMaxPieces = UIO_MAXIOV;

// The pieces cut to `total` bytes: those past it dropped, the last one shortened.
void CutTo(std::vector<iovec>& pieces, size_t total) {
  // For example, pieces of 4, 4 and 4 bytes cut to a total of 6 keep 4 and 2, and the third piece
  // is dropped.
  size_t kept = 0;
  size_t left = total;
  while (kept < pieces.size() && left > 0) {
    pieces[kept].iov_len = std::min(pieces[kept].iov_len, left);
    left -= pieces[kept++].iov_len;
  }
  pieces.resize(kept);
}

size_t TotalLength(const std::vector<iovec>& pieces) {
  size_t total = 0;
  for (const iovec& piece : pieces) total += piece.iov_len;
  return total;
}

}  // namespace

int UserTransfer::FromSgIo(const sg_io_hdr& h) {
  if (h.iovec_count == 0) {
    FromBuffer(h.dxferp, h.dxfer_len);
    return 0;
  }
  // This check comes before the vector is sized, so the count the program supplies cannot make the
  // list arbitrarily large.
  if (h.iovec_count > kMaxPieces) return -EINVAL;
  std::vector<sg_iovec_t> list(h.iovec_count);
  // When iovec_count is not zero, dxferp points at the program's array of sg_iovec_t, which is
  // copied in once here.
  if (const int error = CopyFromUser(list.data(), h.dxferp, sizeof(sg_iovec_t) * list.size())) {
    return error;
  }
  pieces_.clear();
  for (const sg_iovec_t& piece : list) pieces_.push_back({piece.iov_base, piece.iov_len});
  CutTo(pieces_, h.dxfer_len);
  return 0;
}

void UserTransfer::FromBuffer(void* address, size_t size) {
  pieces_.assign(1, {address, size});
  CutTo(pieces_, size);
}

int UserTransfer::Begin(TransferDirection direction) {
  // Gathering also fails with -EFAULT if any piece cannot be read, even for a read command.
  data_.resize(TotalLength(pieces_));
  if (const int error = GatherFromUser(pieces_, data_)) return error;
  if (direction != TransferDirection::In) return 0;
  for (const iovec& piece : pieces_) {
    // Each piece is checked for writing before the command runs, so a bad buffer is refused before
    // the drive acts.
    if (const int error = UserWritable(piece.iov_base, piece.iov_len)) return error;
  }
  return 0;
}

int UserTransfer::Finish(size_t transferred) const {
  std::vector<iovec> filled = pieces_;
  // The count is capped at data_'s size, so a drive that reports more bytes than were buffered
  // cannot cause a scatter beyond data_.
  CutTo(filled, std::min(transferred, data_.size()));
  return ScatterToUser(filled, std::span(data_).first(TotalLength(filled)));
}

}  // namespace dorvex::vdrive::preload
