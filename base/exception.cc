/*
 * Collects the message in a stream and turns it into text only when what() is called; moving hands
 * over both and leaves the source empty.
 */
#include "base/exception.h"

namespace VTL {

Exception::Exception(Exception&& other) noexcept
    : std::exception(other), stream_(std::move(other.stream_)), status_(other.status_) {
  text_.swap(other.text_);
  other.stream_.str(std::string());
}

Exception& Exception::operator=(Exception&& other) noexcept {
  stream_ = std::move(other.stream_);
  other.stream_.str(std::string());
  text_.clear();
  text_.swap(other.text_);
  status_ = other.status_;
  return *this;
}

const char* Exception::what() const noexcept {
  try {
    // Rebuilt on each call, so a pointer from an earlier what() may no longer be valid.
    text_ = stream_.str();
  } catch (...) {
    // Keep the previous text.
  }
  return text_.c_str();
}

}  // namespace VTL
