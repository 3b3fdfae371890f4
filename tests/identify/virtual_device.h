/*
 * Builds an AtapiDevice over a single virtual backend made from one spec, in Spti mode with drive
 * 0 selected, flagging each failure with a non-fatal expectation.
 */
#pragma once

// A drive object with one virtual drive selected.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "drive/atapi_device.h"
#include "virtual/virtual_backend.h"

namespace dorvex::identifytest {

inline std::unique_ptr<AtapiDevice> VirtualDevice(const std::string& spec) {
  std::string error;
  Backends backends;
  auto backend = MakeVirtualBackend({spec}, 0, error);
  EXPECT_NE(backend, nullptr) << spec << ": " << error;
  // Even a rejected spec yields a returned device.
  if (backend) backends.extra.push_back(std::move(backend));
  auto dev = std::make_unique<AtapiDevice>(TransportMode::Spti, std::move(backends));
  EXPECT_TRUE(dev->SelectDrive(0)) << spec;
  return dev;
}

}  // namespace dorvex::identifytest
