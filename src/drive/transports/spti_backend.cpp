#include "drive/transports/spti_backend.h"

// windows.h first: the device headers build on its types.
#include <windows.h>
//
#include <ntddscsi.h>
#include <winioctl.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "drive/transports/spti_outcome.h"
#include "drive/transports/windows_handle.h"

namespace dorvex {

namespace {

// Sense bytes asked for with each request.
constexpr UCHAR kSenseLength = 24;

// The direct pass-through request with its sense area behind it, in one block.
struct SptiRequest {
  SCSI_PASS_THROUGH_DIRECT header;
  ULONG align;
  UCHAR sense[32];
};

// "\\.\D:" of the root "D:\".
std::string DevicePath(const std::string& root) {
  return "\\\\.\\" + root.substr(0, 2);
}

WinHandle OpenDevice(const std::string& path, int& sysError) {
  WinHandle handle(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                               nullptr));
  sysError = handle ? 0 : static_cast<int>(GetLastError());
  return handle;
}

class SptiChannel final : public DeviceChannel {
 public:
  explicit SptiChannel(WinHandle handle) : handle_(std::move(handle)) {}

  PassThroughResult Execute(const PassThroughRequest& request) override {
    // The request area is the channel's own and reused by every command.
    std::memset(&area_, 0, sizeof area_);
    SCSI_PASS_THROUGH_DIRECT& sptd = area_.header;
    sptd.Length = sizeof(SCSI_PASS_THROUGH_DIRECT);
    sptd.CdbLength = static_cast<UCHAR>(std::min<size_t>(request.cdb.size(), sizeof sptd.Cdb));
    std::copy_n(request.cdb.begin(), sptd.CdbLength, sptd.Cdb);
    sptd.SenseInfoLength = kSenseLength;
    sptd.SenseInfoOffset = offsetof(SptiRequest, sense);
    switch (request.direction) {
      case TransferDirection::Out:
        sptd.DataIn = SCSI_IOCTL_DATA_OUT;
        break;
      case TransferDirection::In:
        sptd.DataIn = SCSI_IOCTL_DATA_IN;
        break;
      case TransferDirection::None:
        sptd.DataIn = SCSI_IOCTL_DATA_UNSPECIFIED;
        break;
    }
    sptd.DataTransferLength = request.data != nullptr ? request.length : 0;
    sptd.DataBuffer = request.data;
    // Whole seconds, at least one: 0 would be taken as no time at all.
    sptd.TimeOutValue = std::max<ULONG>(1, request.timeoutMs / 1000);

    DWORD returned = 0;
    spti::Completion completion;
    completion.requested = sptd.DataTransferLength;
    completion.callSucceeded =
        DeviceIoControl(handle_.Get(), IOCTL_SCSI_PASS_THROUGH_DIRECT, &area_, sizeof area_, &area_,
                        sizeof area_, &returned, nullptr) != FALSE;
    if (!completion.callSucceeded) {
      completion.lastError = GetLastError();
    } else {
      completion.scsiStatus = sptd.ScsiStatus;
      completion.transferred = sptd.DataTransferLength;
      completion.sense = std::span<const uint8_t>(
          area_.sense, std::min<size_t>(sptd.SenseInfoLength, sizeof area_.sense));
    }
    return spti::Outcome(completion);
  }

  Clock& GetClock() override { return RealClock::Instance(); }

 private:
  WinHandle handle_;
  SptiRequest area_{};
};

// The bus address of an open drive: nothing when the request fails, an empty answer when the
// system answered with no bytes.
enum class AddressAnswer { kAnswered, kRefused, kEmpty };

AddressAnswer QueryAddress(HANDLE device, BusAddress& address) {
  SCSI_ADDRESS answer{};
  answer.Length = sizeof answer;
  DWORD returned = 0;
  if (!DeviceIoControl(device, IOCTL_SCSI_GET_ADDRESS, nullptr, 0, &answer, sizeof answer,
                       &returned, nullptr)) {
    return AddressAnswer::kRefused;
  }
  if (returned == 0) return AddressAnswer::kEmpty;
  address.host = answer.PortNumber;
  address.path = answer.PathId;
  address.target = answer.TargetId;
  address.lun = answer.Lun;
  return AddressAnswer::kAnswered;
}

// The first 40 bytes of the storage device descriptor; zero where the system gives none.
std::array<uint8_t, 40> QueryStorageDescriptor(HANDLE device) {
  std::array<uint8_t, 40> descriptor{};
  STORAGE_PROPERTY_QUERY query{};
  query.PropertyId = StorageDeviceProperty;
  query.QueryType = PropertyStandardQuery;
  DWORD returned = 0;
  if (!DeviceIoControl(device, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query,
                       descriptor.data(), static_cast<DWORD>(descriptor.size()), &returned,
                       nullptr)) {
    descriptor.fill(0);
  }
  return descriptor;
}

}  // namespace

std::vector<std::string> CdromRoots() {
  std::vector<std::string> roots;
  const DWORD size = GetLogicalDriveStringsA(0, nullptr);
  if (size == 0) return roots;
  std::vector<char> list(size + 1, '\0');
  const DWORD n = GetLogicalDriveStringsA(size, list.data());
  if (n == 0 || n > size) return roots;
  // "C:\", "D:\", ... each ending in a zero, the list in an empty string.
  for (const char* root = list.data(); *root != '\0'; root += std::strlen(root) + 1) {
    if (GetDriveTypeA(root) == DRIVE_CDROM) roots.emplace_back(root);
  }
  return roots;
}

std::vector<FoundDevice> SptiBackend::Enumerate() {
  std::vector<FoundDevice> found;
  for (const std::string& root : CdromRoots()) {
    FoundDevice device;
    device.root = root.substr(0, 2);
    device.path = DevicePath(root);
    int error = 0;
    WinHandle handle = OpenDevice(device.path, error);
    if (!handle) continue;
    const AddressAnswer answer = QueryAddress(handle.Get(), device.address);
    if (answer == AddressAnswer::kEmpty) continue;
    device.addressKnown = answer == AddressAnswer::kAnswered;
    device.storageDescriptor = QueryStorageDescriptor(handle.Get());
    found.push_back(std::move(device));
  }
  return found;
}

std::unique_ptr<DeviceChannel> SptiBackend::Open(const FoundDevice& device, int& sysError) {
  WinHandle handle = OpenDevice(device.path, sysError);
  if (!handle) return nullptr;
  return std::make_unique<SptiChannel>(std::move(handle));
}

int SptiBackend::CountCdromNodes() {
  return static_cast<int>(CdromRoots().size());
}

}  // namespace dorvex
