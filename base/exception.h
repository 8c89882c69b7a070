// The library's exception: a status and a message streamed value by value.
#pragma once

#include <cstdint>
#include <exception>
#include <sstream>
#include <string>
#include <utility>

#include "base/value_writers.h"

namespace VTL {

class Exception : public std::exception {
 public:
  explicit Exception(int32_t status) : status_(status) {}
  Exception(Exception&& other) noexcept;
  Exception& operator=(Exception&& other) noexcept;
  Exception(const Exception&) = delete;
  Exception& operator=(const Exception&) = delete;
  ~Exception() override = default;

  template <class T>
  Exception operator<<(const T& value) && {
    WriteValue(stream_, value);
    return std::move(*this);
  }

  const char* what() const noexcept override;
  int32_t GetStatus() const noexcept { return status_; }

 private:
  std::ostringstream stream_;
  mutable std::string text_;
  int32_t status_;
};

// Fails with "Bad <name> parameter: <value>" when value is null (or a count is 0).
template <class T>
void CheckParameter(const T& value, const char* name, int32_t status) {
  if (!value) throw Exception(status) << "Bad " << name << " parameter: " << value;
}

}  // namespace VTL
