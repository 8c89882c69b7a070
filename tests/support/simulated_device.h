// Tests that need a simulated machine run under umockdev-run, which tests/devices/CMakeLists.txt
// starts with the device file that the suite's name gives (suite names end in On<Machine>).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#define VTL_REQUIRE_SIMULATED_DEVICE()                                   \
  if (std::getenv("UMOCKDEV_DIR") == nullptr) {                          \
    GTEST_SKIP() << "needs a simulated device: runs under umockdev-run"; \
  }
