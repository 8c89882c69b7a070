// Captures what the library writes to standard error while a given log level is in force.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "diagnostics/log.h"

namespace vtl_test {

class LogCapture {
 public:
  explicit LogCapture(int32_t level) : saved_(VTL::EffectiveLogLevel.load()) {
    VTL::EffectiveLogLevel.store(level);
    testing::internal::CaptureStderr();
  }
  ~LogCapture() {
    if (!taken_) testing::internal::GetCapturedStderr();
    VTL::EffectiveLogLevel.store(saved_);
  }
  std::string Take() {
    taken_ = true;
    return testing::internal::GetCapturedStderr();
  }

 private:
  int32_t saved_;
  bool taken_ = false;
};

}  // namespace vtl_test
