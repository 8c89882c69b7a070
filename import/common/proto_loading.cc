#include "import/common/proto_loading.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/io/tokenizer.h>
#include <google/protobuf/io/zero_copy_stream_impl.h>
#include <google/protobuf/message.h>
#include <google/protobuf/text_format.h>

#include <climits>
#include <fstream>

#include "base/exception.h"
#include "base/text_conversion.h"
#include "diagnostics/log.h"
#include "import/common/protobuf_log.h"

namespace VTL {
namespace {

// The binary parser's own default: the text parser's would let a deeply nested text overflow the
// stack.
constexpr int kTextRecursionLimit = 100;

// The text parser's complaints as log lines, in the words protobuf itself would print.
class TextErrorLog : public google::protobuf::io::ErrorCollector {
 public:
  explicit TextErrorLog(const google::protobuf::Message& message)
      : type_(message.GetDescriptor()->full_name()) {}

  void AddError(int line, int column, const std::string& text) override {
    VTL_LOG(LOG_ERROR) << "Error parsing text-format " << type_ << ": " << Position(line, column)
                       << text;
  }
  void AddWarning(int line, int column, const std::string& text) override {
    VTL_LOG(LOG_WARN) << "Warning parsing text-format " << type_ << ": " << Position(line, column)
                      << text;
  }

 private:
  // The parser counts from 0, and gives line -1 for the message as a whole.
  static std::string Position(int line, int column) {
    if (line < 0) return {};
    return std::to_string(line + 1) + ":" + std::to_string(column + 1) + ": ";
  }

  const std::string& type_;
};

// Runs one parse with whatever protobuf logs meanwhile going to the library's log.
template <class Parse>
bool ParseLogged(Parse&& parse) {
  ProtobufLogScope scope;
  return parse();
}

template <class Parse>
bool ParseText(const google::protobuf::Message& message, Parse&& parse) {
  TextErrorLog errors(message);
  google::protobuf::TextFormat::Parser parser;
  parser.SetRecursionLimit(kTextRecursionLimit);
  parser.RecordErrorsTo(&errors);
  return ParseLogged([&] { return parse(parser); });
}

std::ifstream OpenFile(const wchar_t* path) {
  std::ifstream file(Utf16ToUtf8(path), std::ios::in | std::ios::binary);
  if (!file.is_open()) throw Exception(VTL_ERROR_FILE_NOT_FOUND) << "Unable to open file: " << path;
  return file;
}

}  // namespace

void ParseBinaryFile(const wchar_t* path, google::protobuf::Message& message) {
  std::ifstream file = OpenFile(path);
  if (!ParseLogged([&] { return message.ParseFromIstream(&file); }))
    throw Exception(VTL_ERROR_BAD_MODEL) << "Error reading file: " << path;
}

void ParseTextFile(const wchar_t* path, google::protobuf::Message& message) {
  std::ifstream file = OpenFile(path);
  google::protobuf::io::IstreamInputStream stream(&file);
  if (!ParseText(message, [&](auto& parser) { return parser.Parse(&stream, &message); }))
    throw Exception(VTL_ERROR_BAD_MODEL) << "Error parsing file data";
}

void ParseBinaryBuffer(const void* data, size_t size, google::protobuf::Message& message) {
  // The parser takes a signed 32-bit count.
  if (size > static_cast<size_t>(INT_MAX))
    throw Exception(VTL_ERROR_BAD_PARAMETER) << "Bad size parameter: " << size;
  if (!ParseLogged([&] { return message.ParseFromArray(data, static_cast<int>(size)); }))
    throw Exception(VTL_ERROR_BAD_MODEL) << "Error parsing buffer data";
}

void ParseTextBuffer(const std::string& text, google::protobuf::Message& message) {
  if (!ParseText(message, [&](auto& parser) { return parser.ParseFromString(text, &message); }))
    throw Exception(VTL_ERROR_BAD_MODEL) << "Error reading text protobuf:\n" << text;
}

}  // namespace VTL
