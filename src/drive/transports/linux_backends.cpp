/*
 * Builds the Linux transport pair, with sg nodes as the address-based backend and sr block devices
 * as the handle-based one, both over the one process-wide RealLinuxSys.
 */
#include "drive/atapi_device.h"
#include "drive/transports/linux_sys.h"
#include "drive/transports/sg_backend.h"
#include "drive/transports/sr_backend.h"

namespace dorvex {

Backends LinuxBackends() {
  Backends backends;
  backends.addressBased = std::make_unique<SgBackend>(RealLinuxSys::Instance());
  backends.handleBased = std::make_unique<SrBackend>(RealLinuxSys::Instance());
  return backends;
}

Backends SystemBackends() {
  return LinuxBackends();
}

}  // namespace dorvex
