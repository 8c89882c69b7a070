// Reading protobuf messages from files and buffers, and the node loop's wrapping.
#include <google/protobuf/stubs/logging.h>
#include <gtest/gtest.h>
#include <onnx/onnx_pb.h>

#include <climits>
#include <functional>
#include <thread>

#include "base/text_conversion.h"
#include "import/common/node_loop.h"
#include "import/common/proto_loading.h"
#include "import/common/protobuf_log.h"
#include "import/tf/graph_def.pb.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/throws.h"

namespace vtl_test {
namespace {

class ProtoLoadingTest : public testing::Test {
 protected:
  ProtoLoadingTest() {
    // The name ends in a two-byte UTF-8 character, so each round trip also covers text beyond
    // ASCII.
    model_.set_producer_name("p\xc3\xa9");
    model_.mutable_graph()->add_node()->set_op_type("Relu");
  }
  std::wstring Wide(const std::filesystem::path& path) { return VTL::Utf8ToUtf16(path.string()); }

  TempDir dir_;
  onnx::ModelProto model_;
  // The parse target shared by the checks of a test; clear it where leftovers of an earlier parse
  // could satisfy the next comparison.
  onnx::ModelProto read_;
};

TEST_F(ProtoLoadingTest, ReadsFilesByTheirUtf8Name) {
  const auto binary = dir_.Write("m\xc3\xa9\xe6\xa8\xa1.onnx", model_.SerializeAsString());
  VTL::ParseBinaryFile(Wide(binary).c_str(), read_);
  EXPECT_EQ(read_.SerializeAsString(), model_.SerializeAsString());
  // Without this the second comparison could pass on what the binary parse left behind.
  read_.Clear();
  const auto text = dir_.Write("t\xc3\xa9.onnxtxt", model_.DebugString());
  VTL::ParseTextFile(Wide(text).c_str(), read_);
  EXPECT_EQ(read_.SerializeAsString(), model_.SerializeAsString());
}

TEST_F(ProtoLoadingTest, FileFailures) {
  const auto missing = dir_.path() / "missing\xc3\xa9.onnx";
  const std::wstring wide = Wide(missing);
  // Both parsers have the same signature and report a missing file with the same status and text,
  // the path given back in UTF-8.
  for (auto parse : {VTL::ParseBinaryFile, VTL::ParseTextFile})
    EXPECT_TRUE(Throws([&] { parse(wide.c_str(), read_); }, VTL_ERROR_FILE_NOT_FOUND,
                       "Unable to open file: " + missing.string()));
  // Both bytes have the varint continuation bit set, so the first field tag never ends and the
  // binary parse fails.
  const auto bad = dir_.Write("bad.onnx", std::string("\xff\xff"));
  EXPECT_TRUE(Throws([&] { VTL::ParseBinaryFile(Wide(bad).c_str(), read_); }, VTL_ERROR_BAD_MODEL,
                     "Error reading file: " + bad.string()));
  // The same bytes are no valid text either, but this parser's message leaves out the path.
  EXPECT_TRUE(Throws([&] { VTL::ParseTextFile(Wide(bad).c_str(), read_); }, VTL_ERROR_BAD_MODEL,
                     "Error parsing file data"));
}

TEST_F(ProtoLoadingTest, Buffers) {
  const std::string bytes = model_.SerializeAsString();
  VTL::ParseBinaryBuffer(bytes.data(), bytes.size(), read_);
  EXPECT_EQ(read_.producer_name(), model_.producer_name());
  // The last byte is the "u" of "Relu", so the string's length prefix promises one byte more than
  // the buffer holds.
  EXPECT_TRUE(Throws([&] { VTL::ParseBinaryBuffer(bytes.data(), bytes.size() - 1, read_); },
                     VTL_ERROR_BAD_MODEL, "Error parsing buffer data"));
  // One more than an int can hold. The buffer is really much smaller, so the size has to be
  // refused before a byte is read.
  const size_t too_big = size_t{INT_MAX} + 1;
  EXPECT_TRUE(Throws([&] { VTL::ParseBinaryBuffer(bytes.data(), too_big, read_); },
                     VTL_ERROR_BAD_PARAMETER, "Bad size parameter: 2147483648"));
  VTL::ParseTextBuffer(model_.DebugString(), read_);
  EXPECT_EQ(read_.graph().node(0).op_type(), "Relu");
  // The field is called "node", so "nodes" is unknown. The message repeats the whole input after
  // its first line.
  const std::string bad = "graph {\n nodes: 1 }";
  EXPECT_TRUE(Throws([&] { VTL::ParseTextBuffer(bad, read_); }, VTL_ERROR_BAD_MODEL,
                     "Error reading text protobuf:\n" + bad));
}

TEST_F(ProtoLoadingTest, DeeplyNestedTextIsRefusedNotOverflowed) {
  // Attributes hold graphs, graphs hold nodes: a text nested 10,000 deep.
  std::string text;
  // Each round opens three messages, so with the outer graph the braces nest 15,001 deep; a parser
  // recursing without a limit could exhaust the stack.
  for (int i = 0; i < 5000; ++i) text += "node { attribute { g { ";
  for (int i = 0; i < 5000; ++i) text += "} } }";
  text = "graph { " + text + " }";
  EXPECT_TRUE(Throws([&] { VTL::ParseTextBuffer(text, read_); }, VTL_ERROR_BAD_MODEL,
                     "Error reading text protobuf:\n" + text));
}

// A GraphDef whose one node's name is the byte 0xff, which a proto3 string field refuses.
const std::string kBadUtf8GraphDef("\x0a\x03\x0a\x01\xff", 5);
// Compared as a whole, so the blank before the newline counts too.
const std::string kBadUtf8Line =
    "ERROR: String field 'tensorflow.NodeDef.name' contains invalid UTF-8 data when parsing a "
    "protocol buffer. Use the 'bytes' type if you intend to send raw bytes. \n";

// What the parse wrote to standard error at the given log level.
template <class F>
std::string LoggedAt(int32_t level, F&& parse) {
  // The capture must exist before the parse starts, and the parse must not throw, or the text is
  // never taken.
  LogCapture capture(level);
  parse();
  return capture.Take();
}

TEST_F(ProtoLoadingTest, TextParserComplaintsAreLogLinesWithTheirPosition) {
  const std::string onnx_head = "ERROR: Error parsing text-format onnx.ModelProto: ";
  const std::string tf_head = "ERROR: Error parsing text-format tensorflow.GraphDef: ";
  struct Case {
    bool onnx;
    std::string text;
    bool parses;
    // Positions are line:column, both counted from 1. In "garbage: 1" the complaint is at 1:8, the
    // colon after the seven-letter name; in the third case 2:9 is the offending value itself;
    // "version: 1" is ten characters long, so 1:11 is just past its end.
    std::string logged;  // at WARN
  } cases[] = {
      {true, "garbage: 1", false,
       onnx_head + "1:8: Message type \"onnx.ModelProto\" has no field named \"garbage\".\n"},
      {true, "graph { name: \"a\n\" }", false,
       onnx_head + "1:17: String literals cannot cross line boundaries.\n" + onnx_head +
           "2:4: Unexpected end of string.\n" + onnx_head + "2:4: Expected identifier, got: \n"},
      {false, "node {\n  name: 1 }", false, tf_head + "2:9: Expected string, got: 1\n"},
      {false, "version: 1", true,
       "WARN: Warning parsing text-format tensorflow.GraphDef: 1:11: text format contains "
       "deprecated field \"version\"\n"},
  };
  tensorflow::GraphDef graph_def;
  for (const Case& c : cases) {
    // Both branches are cast to the base class because the conditional operator needs one common
    // type for the two message kinds.
    google::protobuf::Message& message = c.onnx
                                             ? static_cast<google::protobuf::Message&>(read_)
                                             : static_cast<google::protobuf::Message&>(graph_def);
    const auto path = dir_.Write("model.txt", c.text);
    // The buffer and the file parser must log the same lines for the same text, even though their
    // exceptions differ.
    const std::function<void()> parses[] = {
        [&] { VTL::ParseTextBuffer(c.text, message); },
        [&] { VTL::ParseTextFile(Wide(path).c_str(), message); },
    };
    for (const auto& parse : parses) {
      // Catches the expected exception, so that LoggedAt gets to return the text, and checks that
      // a parse throws just when the case says it should.
      const auto attempt = [&] {
        try {
          parse();
          EXPECT_TRUE(c.parses) << c.text;
        } catch (const VTL::Exception&) {
          EXPECT_FALSE(c.parses) << c.text;
        }
      };
      // Each parse runs twice: with logging off nothing may reach standard error, and at WARN the
      // text must match exactly.
      EXPECT_EQ(LoggedAt(VTL::LOG_NONE, attempt), "") << c.text;
      EXPECT_EQ(LoggedAt(VTL::LOG_WARN, attempt), c.logged) << c.text;
    }
  }
}

TEST_F(ProtoLoadingTest, BinaryParsersLogThroughTheLibrary) {
  tensorflow::GraphDef graph_def;
  const auto path = dir_.Write("bad.pb", kBadUtf8GraphDef);
  // The Throws check sits inside each function, so the exception is consumed there and LoggedAt
  // can take the output.
  const std::function<void()> parses[] = {
      [&] {
        EXPECT_TRUE(Throws(
            [&] {
              VTL::ParseBinaryBuffer(kBadUtf8GraphDef.data(), kBadUtf8GraphDef.size(), graph_def);
            },
            VTL_ERROR_BAD_MODEL, "Error parsing buffer data"));
      },
      [&] {
        EXPECT_TRUE(Throws([&] { VTL::ParseBinaryFile(Wide(path).c_str(), graph_def); },
                           VTL_ERROR_BAD_MODEL, "Error reading file: " + path.string()));
      },
  };
  for (const auto& parse : parses) {
    EXPECT_EQ(LoggedAt(VTL::LOG_NONE, parse), "");
    // The complaint is a single line for both ways of parsing, with no position because the input
    // is binary.
    EXPECT_EQ(LoggedAt(VTL::LOG_ERROR, parse), kBadUtf8Line);
  }
}

TEST(ProtobufLog, RoutesOnlyTheLibrarysOwnCalls) {
  // Logs straight through protobuf's own macros, so that only the active scope decides where the
  // lines go.
  const auto log_all = [] {
    GOOGLE_LOG(INFO) << "info";
    GOOGLE_LOG(WARNING) << "warning";
    GOOGLE_LOG(ERROR) << "error";
  };
  EXPECT_EQ(LoggedAt(VTL::LOG_DEBUG,
                     [&] {
                       // Scopes nest: the end of the inner one must not stop the routing that the
                       // outer one still asks for.
                       VTL::ProtobufLogScope outer;
                       { VTL::ProtobufLogScope inner; }
                       log_all();
                     }),
            "INFO: info\nWARN: warning\nERROR: error\n");
  // Outside, the handler protobuf had before, its own default here, whatever the library's level.
  const std::string elsewhere = LoggedAt(VTL::LOG_NONE, [&] {
    { VTL::ProtobufLogScope ended; }
    // The scope above has ended, so this line goes to protobuf's default handler and appears even
    // though the library's level is LOG_NONE.
    GOOGLE_LOG(ERROR) << "error";
  });
  // The default handler puts a source file and line between this head and the tail checked next,
  // so only the two ends are compared.
  EXPECT_EQ(elsewhere.rfind("[libprotobuf ERROR ", 0), 0u) << elsewhere;
  EXPECT_TRUE(elsewhere.ends_with("] error\n")) << elsewhere;
}

// Two empty handlers, told apart by their addresses alone.
void ForeignHandler(google::protobuf::LogLevel, const char*, int, const std::string&) {}
void EarlierHandler(google::protobuf::LogLevel, const char*, int, const std::string&) {}

TEST(ProtobufLog, UnloadLeavesANewerHandlerInPlace) {
  // SetLogHandler returns the handler it replaces, which is how this test reads the current one.
  // Here it shows that the library's router was in place before the test began.
  google::protobuf::LogHandler* const installed = google::protobuf::SetLogHandler(&ForeignHandler);
  EXPECT_EQ(installed, &VTL::RouteProtobufLog);
  // The current handler is ForeignHandler, not the router named as first argument, so nothing may
  // be restored over it.
  VTL::RestoreProtobufLogHandler(&VTL::RouteProtobufLog, &EarlierHandler);
  // Reads what the call above left and puts the router back for the second half.
  EXPECT_EQ(google::protobuf::SetLogHandler(&VTL::RouteProtobufLog), &ForeignHandler);
  // This time the router is the current handler, so the earlier one does take its place.
  VTL::RestoreProtobufLogHandler(&VTL::RouteProtobufLog, &EarlierHandler);
  // Also reinstalls the router; without it, later tests in this process would run with
  // EarlierHandler and lose their log lines.
  EXPECT_EQ(google::protobuf::SetLogHandler(installed), &EarlierHandler);
}

// Loads on several threads at once, beside a thread that uses protobuf on its own.
TEST(ProtobufLog, ConcurrentLoadsKeepTheirLines) {
  constexpr int kThreads = 4, kRounds = 25;
  const std::string text = "garbage: 1";
  const std::string text_line =
      "ERROR: Error parsing text-format onnx.ModelProto: 1:8: Message type \"onnx.ModelProto\" has "
      "no field named \"garbage\".\n";
  const std::string out = LoggedAt(VTL::LOG_ERROR, [&] {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&] {
        // Each thread parses into messages of its own; the threads share only the constant inputs
        // and the log.
        onnx::ModelProto model;
        tensorflow::GraphDef graph_def;
        for (int i = 0; i < kRounds; ++i) {
          EXPECT_THROW(VTL::ParseTextBuffer(text, model), VTL::Exception);
          EXPECT_THROW(
              VTL::ParseBinaryBuffer(kBadUtf8GraphDef.data(), kBadUtf8GraphDef.size(), graph_def),
              VTL::Exception);
        }
      });
    // This thread opens no scope, so its warnings must keep protobuf's own format and must not be
    // filtered by the library's ERROR level.
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) GOOGLE_LOG(WARNING) << "own";
    });
    // Joined inside the captured call, so that the last line is written before the output is
    // taken.
    for (std::thread& thread : threads) thread.join();
  });
  const auto count = [&](const std::string& line) {
    int n = 0;
    // Counts whole lines, so a line broken up by another thread's output would be missed and the
    // total would fall short.
    for (size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) ++n;
    return n;
  };
  // Four threads of 25 rounds give 100 of each line: none lost, none doubled.
  EXPECT_EQ(count(text_line), kThreads * kRounds);
  EXPECT_EQ(count(kBadUtf8Line), kThreads * kRounds);
  EXPECT_EQ(count("[libprotobuf WARNING "), kRounds);
  EXPECT_EQ(count("] own\n"), kRounds);
}

TEST(NodeLoopTest, PrefixesFailuresAndKeepsTheirStatus) {
  // A positive count of consumed nodes is handed back unchanged.
  EXPECT_EQ(VTL::ConvertNodeWithPrefix("y", "Relu", [] { return 1; }), 1);
  EXPECT_EQ(VTL::ConvertNodeWithPrefix("y", "Relu", [] { return 3; }), 3);
  const struct {
    std::function<int32_t()> convert;
    int32_t status;
    std::string message;
  } cases[] = {
      {[]() -> int32_t {
         throw VTL::Exception(VTL_ERROR_BAD_PARAMETER) << "Attribute not found: k";
       },
       VTL_ERROR_BAD_PARAMETER, "Error parsing y:TopK: Attribute not found: k"},
      {[]() -> int32_t { throw std::out_of_range("invalid unordered_map<K, T> key"); },
       VTL_ERROR_INTERNAL, "Error parsing y:TopK: invalid unordered_map<K, T> key"},
      {[] { return 0; }, VTL_ERROR_INTERNAL, "Error parsing y:TopK: Converter consumed no nodes"},
      {[] { return -1; }, VTL_ERROR_INTERNAL, "Error parsing y:TopK: Converter consumed no nodes"},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(
        Throws([&] { VTL::ConvertNodeWithPrefix("y", "TopK", c.convert); }, c.status, c.message));
}

}  // namespace
}  // namespace vtl_test
