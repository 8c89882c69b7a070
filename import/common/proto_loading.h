// Reading a protobuf message from a file or a buffer, in the binary or the text format. What
// protobuf reports while it parses goes to the library's log, the text parser's errors as
// "Error parsing text-format <type>: <line>:<column>: <reason>" at ERROR (warnings at WARN).
#pragma once

#include <cstddef>
#include <string>

namespace google::protobuf {
class Message;
}  // namespace google::protobuf

namespace VTL {

// Files open by their UTF-8 path, in binary mode. -130 "Unable to open file: <path>";
// -100 "Error reading file: <path>".
void ParseBinaryFile(const wchar_t* path, google::protobuf::Message& message);
// -130 as above; -100 "Error parsing file data".
void ParseTextFile(const wchar_t* path, google::protobuf::Message& message);
// -110 "Bad size parameter: <size>" above INT_MAX; -100 "Error parsing buffer data".
void ParseBinaryBuffer(const void* data, size_t size, google::protobuf::Message& message);
// -100 "Error reading text protobuf:\n" and the whole text.
void ParseTextBuffer(const std::string& text, google::protobuf::Message& message);

}  // namespace VTL
