#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "drive/atapi_device.h"

// The drive's DVD region state (RPC) as REPORT KEY format 08h tells it, and the status lines
// the region setting shows.
namespace dorvex {

struct RpcState {
  uint8_t typeCode = 0;      // 0 none set, 1 set, 2 set with restrictions, 3 set for good
  uint8_t vendorResets = 0;  // resets the vendor has left
  uint8_t userChanges = 0;   // changes the user has left
  uint8_t mask = 0xFF;       // bit i set: region i + 1 not playable
  uint8_t scheme = 0;        // 1: RPC phase II
};

// REPORT KEY (key format 08h, AGID 0, allocation 8); none when it fails or the drive sends
// fewer than 7 bytes (the failure's sense stays readable).
std::optional<RpcState> ReadRpcState(AtapiDevice& dev);

// The lines of a region query: on failure the sense text (and "RPC maybe disabled." for an
// invalid field); otherwise the type code, the two counters and the drive's region.
std::vector<std::string> RegionStatusLines(AtapiDevice& dev);

// The user changes a drive in `state` has left after a change to `region` (1..8): one fewer,
// or as many when it already holds that region.
int ChangesLeftAfter(const RpcState& state, int region);

}  // namespace dorvex
