// Checks of a call that must throw the library's exception with a status and message.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/exception.h"

namespace vtl_test {

template <class F>
testing::AssertionResult Throws(F&& f, int32_t status, const std::string& message) {
  try {
    f();
  } catch (const VTL::Exception& e) {
    if (e.GetStatus() != status || message != e.what())
      return testing::AssertionFailure() << e.GetStatus() << " \"" << e.what() << "\"";
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "nothing thrown";
}

}  // namespace vtl_test
