/*
 * Builds the Windows transport pair: an AspiBackend for address-based access and an SptiBackend
 * for handle-based access.
 */
#include "drive/atapi_device.h"
#include "drive/transports/aspi_backend.h"
#include "drive/transports/spti_backend.h"

namespace dorvex {

Backends SystemBackends() {
  Backends backends;
  backends.addressBased = std::make_unique<AspiBackend>();
  backends.handleBased = std::make_unique<SptiBackend>();
  return backends;
}

}  // namespace dorvex
