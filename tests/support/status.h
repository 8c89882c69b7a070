// Checks of a failing exported call: its status and the thread's last error.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "vtl/vtl.h"

namespace vtl_test {

inline const std::string kNullPointer = "0000000000000000";

inline testing::AssertionResult Fails(vtl_status got, vtl_status status,
                                      const std::string& message) {
  if (got != status)
    return testing::AssertionFailure() << "status " << got << ", expected " << status
                                       << " (last error: " << vtlGetLastError() << ")";
  if (message != vtlGetLastError())
    return testing::AssertionFailure()
           << "last error \"" << vtlGetLastError() << "\", expected \"" << message << "\"";
  return testing::AssertionSuccess();
}

// The graph's refusal of a name that no operation has.
inline std::string NotFound(const std::string& name) {
  return "Operation not found: " + name + ". Ensure the graph is valid and topologically sorted";
}

}  // namespace vtl_test
