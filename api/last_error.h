// The calling thread's last error text.
#pragma once

#include <exception>
#include <sstream>
#include <string>

namespace VTL {

// Builds one text and stores it as the thread's last error when it goes out of scope.
class LastErrorBuilder {
 public:
  explicit LastErrorBuilder(bool log);
  ~LastErrorBuilder();
  LastErrorBuilder(const LastErrorBuilder&) = delete;
  LastErrorBuilder& operator=(const LastErrorBuilder&) = delete;
  std::ostringstream& stream() { return *stream_; }
  void Commit();

 private:
  std::ostringstream* stream_;
  bool log;
  bool committed_ = false;
};

void SetLastErrorFromException(const std::exception& e) noexcept;
const std::string& GetLastErrorMessage();

}  // namespace VTL
