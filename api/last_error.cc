/*
 * Keeps one last-error text and one reusable stream for each thread. A LastErrorBuilder clears
 * both, collects text in the stream, and Commit moves the result into the record and logs it if
 * asked; the destructor commits when nobody has. Builders on one thread share that stream, so a
 * second one must not start while another is still collecting.
 */
#include "api/last_error.h"

#include "diagnostics/log.h"

namespace VTL {
namespace {

struct ThreadLastError {
  std::string text;
  std::ostringstream stream;
};

ThreadLastError& ThisThread() {
  thread_local ThreadLastError record;
  return record;
}

// A stream that may have failed before is emptied and its flags cleared before it is reused.
void Reset(std::ostringstream& stream) {
  stream.str(std::string());
  stream.clear();
}

}  // namespace

LastErrorBuilder::LastErrorBuilder(bool log_line) : stream_(&ThisThread().stream), log(log_line) {
  ThisThread().text.clear();
  Reset(*stream_);
}

LastErrorBuilder::~LastErrorBuilder() {
  try {
    Commit();
  } catch (...) {
  }
}

void LastErrorBuilder::Commit() {
  if (committed_) return;
  // Set before the work, so that if storing or logging throws, the destructor does not try again.
  committed_ = true;
  ThreadLastError& record = ThisThread();
  record.text = stream_->str();
  Reset(*stream_);
  if (log && IsLogEnabled(LOG_ERROR)) LogMessage(LOG_ERROR) << record.text;
}

void SetLastErrorFromException(const std::exception& e) noexcept {
  try {
    LastErrorBuilder builder(true);
    WriteCString(builder.stream(), e.what());
    builder.Commit();
  } catch (...) {
  }
}

const std::string& GetLastErrorMessage() { return ThisThread().text; }

}  // namespace VTL
