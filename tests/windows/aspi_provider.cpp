// wnaspi32.dll for the Windows tests: an ASPI manager that answers by passing each command on
// through SPTI. Wine's own manager reports no adapter, so the tests put this one beside
// dorvex-cli.exe to reach the virtual drives through the ASPI transport too.
//
// One host adapter; target N is the N-th drive letter of type CD-ROM, LUN 0.
#include <windows.h>
//
#include <ntddscsi.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "drive/transports/aspi_abi.h"

namespace {

namespace aspi = dorvex::aspi;

// One CD-ROM drive letter. The handle stays invalid until the first Execute for this target opens
// it, and once opened it is kept for later commands.
struct Drive {
  std::string device;  // "\\.\D:"
  HANDLE handle = INVALID_HANDLE_VALUE;
};

// Buffer passed to the ioctl as both input and output. SenseInfoOffset points at `sense`, so the
// driver returns sense data inside this same structure.
struct PassThrough {
  SCSI_PASS_THROUGH_DIRECT header;
  ULONG align;
  UCHAR sense[32];
};

// Initialized in DllMain on process attach. Both exports hold it for a whole request, so the drive
// list, the handles and the timeout are used by one caller at a time.
CRITICAL_SECTION lock;
// Created on the first lookup and never rebuilt or freed. A target number is an index into it, in
// drive-letter order.
std::vector<Drive>* drives = nullptr;
// Applied to every pass-through. A kGetSetTimeouts request carrying kDataOut replaces it.
ULONG timeoutSeconds = 108000;

// The roots come back as NUL-separated strings ending in an empty one. Each CD-ROM root such as
// "D:\" becomes "\\.\D:" from its first letter. If the call fails or the buffer is too small, the
// list stays empty, and it is never searched again because it is already non-null.
void FindDrives() {
  if (drives != nullptr) return;
  drives = new std::vector<Drive>;
  char roots[512] = {};
  const DWORD n = GetLogicalDriveStringsA(sizeof roots - 1, roots);
  if (n == 0 || n >= sizeof roots) return;
  for (const char* root = roots; *root != '\0'; root += std::strlen(root) + 1) {
    if (GetDriveTypeA(root) == DRIVE_CDROM) {
      drives->push_back(Drive{std::string("\\\\.\\") + root[0] + ":"});
    }
  }
}

// Only adapter 0 with LUN 0 is accepted. For example, with CD-ROM drives D: and F:, target 1 is F:
// and target 2 gets nullptr.
Drive* DriveAt(uint8_t adapter, uint8_t target, uint8_t lun) {
  FindDrives();
  if (adapter != 0 || lun != 0 || target >= drives->size()) return nullptr;
  return &(*drives)[target];
}

uint8_t Inquiry(aspi::SrbHostAdapterInquiry& srb) {
  FindDrives();
  // Only adapter 0 exists. Other adapters are refused without touching the other fields.
  if (srb.header.hostAdapter != 0) return srb.header.status = aspi::kInvalidHostAdapter;
  srb.adapterCount = 1;
  srb.adapterScsiId = 7;
  std::memcpy(srb.managerId, "ASPI for WIN32  ", 16);
  std::memcpy(srb.adapterId, "SPTI pass-thru  ", 16);
  return srb.header.status = aspi::kCompleted;
}

uint8_t DeviceType(aspi::SrbGetDeviceType& srb) {
  if (DriveAt(srb.header.hostAdapter, srb.target, srb.lun) == nullptr) {
    return srb.header.status = aspi::kNoDevice;
  }
  // Every present target is reported as a CD-ROM.
  srb.deviceType = aspi::kDeviceTypeCdrom;
  return srb.header.status = aspi::kCompleted;
}

uint8_t Execute(aspi::SrbExecuteScsiCommand& srb) {
  Drive* drive = DriveAt(srb.header.hostAdapter, srb.target, srb.lun);
  if (drive == nullptr) {
    srb.hostAdapterStatus = aspi::kHaSelectionTimeout;
    return srb.header.status = aspi::kError;
  }
  // A failed open leaves the handle invalid, so the next command for this drive tries to open it
  // again.
  if (drive->handle == INVALID_HANDLE_VALUE) {
    drive->handle =
        CreateFileA(drive->device.c_str(), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  }
  PassThrough request{};
  SCSI_PASS_THROUGH_DIRECT& sptd = request.header;
  sptd.Length = sizeof sptd;
  // A longer CDB is cut to the size of the SPTD field.
  sptd.CdbLength = std::min<UCHAR>(srb.cdbLength, sizeof sptd.Cdb);
  std::memcpy(sptd.Cdb, srb.cdb, sptd.CdbLength);
  sptd.SenseInfoLength = std::min<UCHAR>(srb.senseLength, aspi::kSenseLength);
  sptd.SenseInfoOffset = offsetof(PassThrough, sense);
  // kDataOut is tested first, so a request with both direction flags sends data out.
  sptd.DataIn = (srb.header.flags & aspi::kDataOut)  ? SCSI_IOCTL_DATA_OUT
                : (srb.header.flags & aspi::kDataIn) ? SCSI_IOCTL_DATA_IN
                                                     : SCSI_IOCTL_DATA_UNSPECIFIED;
  sptd.DataTransferLength = srb.buffer != nullptr ? srb.bufferLength : 0;
  sptd.DataBuffer = srb.buffer;
  sptd.TimeOutValue = timeoutSeconds;
  DWORD returned = 0;
  const BOOL ok = drive->handle != INVALID_HANDLE_VALUE &&
                  DeviceIoControl(drive->handle, IOCTL_SCSI_PASS_THROUGH_DIRECT, &request,
                                  sizeof request, &request, sizeof request, &returned, nullptr);
  // A wait that timed out becomes a command timeout; any other failure, including an unopened
  // drive, is reported as a selection timeout.
  if (!ok) {
    srb.hostAdapterStatus =
        GetLastError() == ERROR_SEM_TIMEOUT ? aspi::kHaCommandTimeout : aspi::kHaSelectionTimeout;
    return srb.header.status = aspi::kError;
  }
  srb.targetStatus = sptd.ScsiStatus;
  // The whole sense area is copied, whatever sense length was requested.
  std::memcpy(srb.sense, request.sense, std::min<size_t>(sizeof srb.sense, sizeof request.sense));
  return srb.header.status = sptd.ScsiStatus == aspi::kTargetGood ? aspi::kCompleted : aspi::kError;
}

}  // namespace

extern "C" __declspec(dllexport) DWORD GetASPI32SupportInfo() {
  EnterCriticalSection(&lock);
  FindDrives();
  const DWORD adapters = 1;
  LeaveCriticalSection(&lock);
  // The status goes in bits 8 to 15 and the adapter count of 1 in the low byte.
  return (DWORD{aspi::kCompleted} << 8) | adapters;
}

extern "C" __declspec(dllexport) DWORD SendASPI32Command(void* request) {
  auto* header = static_cast<aspi::SrbHeader*>(request);
  EnterCriticalSection(&lock);
  uint8_t status = aspi::kInvalidCommand;
  switch (header->command) {
    case aspi::kHostAdapterInquiry:
      status = Inquiry(*static_cast<aspi::SrbHostAdapterInquiry*>(request));
      break;
    case aspi::kGetDeviceType:
      status = DeviceType(*static_cast<aspi::SrbGetDeviceType*>(request));
      break;
    case aspi::kExecuteScsiCommand: {
      auto& srb = *static_cast<aspi::SrbExecuteScsiCommand*>(request);
      status = Execute(srb);
      // The event is set only after the command has finished, because Execute is synchronous.
      if ((srb.header.flags & aspi::kEventNotify) && srb.post != nullptr) SetEvent(srb.post);
      break;
    }
    case aspi::kGetSetTimeouts: {
      auto& srb = *static_cast<aspi::SrbGetSetTimeouts*>(request);
      // The stored value is half the requested one but at least 1. For example, 600 gives 300, and
      // 1 gives 1 rather than 0.
      if (srb.header.flags & aspi::kDataOut) timeoutSeconds = std::max<ULONG>(1, srb.timeout / 2);
      status = srb.header.status = aspi::kCompleted;
      break;
    }
    case aspi::kAbortRequest:
      // Every request completes before SendASPI32Command returns: nothing is left to abort.
      status = header->status = aspi::kCompleted;
      break;
    default:
      // Unknown commands get kInvalidCommand in their header as well as in the return value.
      header->status = status;
      break;
  }
  LeaveCriticalSection(&lock);
  return status;
}

// The critical section must exist before either export is called.
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) InitializeCriticalSection(&lock);
  return TRUE;
}
