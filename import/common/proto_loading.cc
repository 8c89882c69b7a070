#include "import/common/proto_loading.h"

#include <google/protobuf/io/zero_copy_stream_impl.h>
#include <google/protobuf/message.h>
#include <google/protobuf/text_format.h>

#include <climits>
#include <fstream>

#include "base/exception.h"
#include "base/text_conversion.h"

namespace VTL {
namespace {

// The binary parser's own default: the text parser's would let a deeply nested text overflow the
// stack.
constexpr int kTextRecursionLimit = 100;

google::protobuf::TextFormat::Parser TextParser() {
  google::protobuf::TextFormat::Parser parser;
  parser.SetRecursionLimit(kTextRecursionLimit);
  return parser;
}

std::ifstream OpenFile(const wchar_t* path) {
  std::ifstream file(Utf16ToUtf8(path), std::ios::in | std::ios::binary);
  if (!file.is_open()) throw Exception(VTL_ERROR_FILE_NOT_FOUND) << "Unable to open file: " << path;
  return file;
}

}  // namespace

void ParseBinaryFile(const wchar_t* path, google::protobuf::Message& message) {
  std::ifstream file = OpenFile(path);
  if (!message.ParseFromIstream(&file))
    throw Exception(VTL_ERROR_BAD_MODEL) << "Error reading file: " << path;
}

void ParseTextFile(const wchar_t* path, google::protobuf::Message& message) {
  std::ifstream file = OpenFile(path);
  google::protobuf::io::IstreamInputStream stream(&file);
  if (!TextParser().Parse(&stream, &message))
    throw Exception(VTL_ERROR_BAD_MODEL) << "Error parsing file data";
}

void ParseBinaryBuffer(const void* data, size_t size, google::protobuf::Message& message) {
  // The parser takes a signed 32-bit count.
  if (size > static_cast<size_t>(INT_MAX))
    throw Exception(VTL_ERROR_BAD_PARAMETER) << "Bad size parameter: " << size;
  if (!message.ParseFromArray(data, static_cast<int>(size)))
    throw Exception(VTL_ERROR_BAD_MODEL) << "Error parsing buffer data";
}

void ParseTextBuffer(const std::string& text, google::protobuf::Message& message) {
  if (!TextParser().ParseFromString(text, &message))
    throw Exception(VTL_ERROR_BAD_MODEL) << "Error reading text protobuf:\n" << text;
}

}  // namespace VTL
