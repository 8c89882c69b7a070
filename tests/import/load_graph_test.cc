// Loading graphs from files and buffers: the dispatch's refusals and the packaged-model loaders.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "base/exception.h"
#include "base/handles.h"
#include "base/text_conversion.h"
#include "graph/graph.h"
#include "import/qmodel/qmodel_reader.h"
#include "ops/params.h"
#include "tests/support/log_capture.h"
#include "tests/support/qmodel_samples.h"
#include "tests/support/status.h"
#include "tests/support/temp_dir.h"

namespace vtl_test {
namespace {

std::wstring Wide(const std::filesystem::path& path) {
  return VTL::Utf8ToUtf16(path.string());
}

// Leaves a known last error behind, to show which failures keep it.
void SetKnownLastError() {
  // A null path is a cheap failure with a fixed message, which later checks can recognise as
  // stale.
  ASSERT_EQ(vtlLoadGraphFromFile(nullptr, nullptr, nullptr), VTL_ERROR_BAD_PARAMETER);
  ASSERT_STREQ(vtlGetLastError(), "Bad path parameter: NULL");
}

class LoadGraphTest : public testing::Test {
 protected:
  ~LoadGraphTest() override {
    // Runs even when an ASSERT ends a test early, and before dir_ is destroyed, as members go
    // after this body.
    for (vtl_graph g : graphs_) vtlReleaseGraph(g);
  }

  vtl_status LoadFile(const std::filesystem::path& path, vtl_graph* out = nullptr) {
    // Starts as null so that a failed load leaves Keep nothing to release.
    vtl_graph graph = nullptr;
    std::wstring wide = Wide(path);
    vtl_status status = vtlLoadGraphFromFile(nullptr, wide.c_str(), &graph);
    Keep(graph, out);
    return status;
  }

  // The format is a plain integer so that tests can pass numbers the enum does not name.
  vtl_status LoadBuffer(const void* data, size_t size, int32_t format, vtl_graph* out = nullptr) {
    vtl_graph graph = nullptr;
    vtl_status status =
        vtlLoadGraphFromBuffer(nullptr, size, data, static_cast<vtl_graph_format>(format), &graph);
    Keep(graph, out);
    return status;
  }

  // The record of the graph's only operation, after checking the graph's shape.
  static const VTL::QModelParams& OnlyRecord(vtl_graph graph) {
    VTL::Graph& g = *VTL::FromHandle(graph);
    EXPECT_EQ(g.order.size(), 1u);
    // The size check above does not stop the test, so at(0) is needed: on an empty graph it throws
    // instead of reading past the end.
    VTL::AbstractOp& op = *g.order.at(0)->op;
    EXPECT_EQ(op.GetType(), VTL_OP_QMODEL);
    EXPECT_EQ(op.GetName(), "");
    EXPECT_TRUE(g.order[0]->inputs.empty());
    // The reference points into the graph, so it must not be used after the graph is released.
    return dynamic_cast<const VTL::QModelParams&>(op.GetParams());
  }

  TempDir dir_;

 private:
  void Keep(vtl_graph graph, vtl_graph* out) {
    // From here the fixture owns the graph; a test that gets it through out must not release it as
    // well.
    if (graph) graphs_.push_back(graph);
    if (out) *out = graph;
  }
  std::vector<vtl_graph> graphs_;
};

TEST_F(LoadGraphTest, QModelFileGivesOnePackagedModelOperation) {
  const vtlpack::Bytes bytes = vtlpack::BuildContainer(SampleContainer());
  vtl_graph graph = nullptr;
  ASSERT_EQ(LoadFile(dir_.Write("archive.final.qmodel", bytes), &graph), VTL_OK)
      << vtlGetLastError();
  const VTL::QModelParams& params = OnlyRecord(graph);
  EXPECT_TRUE(params.is_qmodel);
  ASSERT_NE(params.container, nullptr);
  EXPECT_EQ(params.container.use_count(), 1) << "the operation alone holds the container";
  EXPECT_EQ(params.container->GetEntryCount(), 3u);
  EXPECT_EQ(params.jmodel_data, nullptr);
  VTL::AbstractOp& op = *VTL::FromHandle(graph)->order[0]->op;
  // The plus turns each lambda into a plain function pointer, giving the list one element type. A
  // packaged model has no output ports, so even port 0 is out of range for all three calls.
  for (auto call : {+[](VTL::AbstractOp& o) { o.GetOutputDataType(0); },
                    +[](VTL::AbstractOp& o) { o.GetOutputLayout(0); },
                    +[](VTL::AbstractOp& o) { o.GetOutput(0); }}) {
    try {
      call(op);
      // Reached only when the call did not throw.
      ADD_FAILURE() << "port 0 exists";
    } catch (const VTL::Exception& e) {
      EXPECT_EQ(e.GetStatus(), VTL_ERROR_BAD_PARAMETER);
      EXPECT_STREQ(e.what(), "Bad port index: 0, must less than: 0");
    }
  }
}

TEST_F(LoadGraphTest, SameFileTwiceGivesIndependentReaders) {
  auto path = dir_.Write("net.qmodel", vtlpack::BuildContainer(SampleContainer()));
  vtl_graph a, b;
  ASSERT_EQ(LoadFile(path, &a), VTL_OK);
  ASSERT_EQ(LoadFile(path, &b), VTL_OK);
  EXPECT_NE(OnlyRecord(a).container, OnlyRecord(b).container);
  // Different payload addresses show that the readers share no memory, not merely that two objects
  // wrap the same data.
  EXPECT_NE(OnlyRecord(a).container->GetBinaryData(0, 0),
            OnlyRecord(b).container->GetBinaryData(0, 0));
}

TEST_F(LoadGraphTest, NonAsciiPathOpensTheFileItNames) {
  auto path = dir_.Write("mod\xC3\xA8le-\xE6\xA8\xA1\xE5\x9E\x8B.qmodel",
                         vtlpack::BuildContainer(SampleContainer()));
  vtl_graph graph;
  ASSERT_EQ(LoadFile(path, &graph), VTL_OK) << vtlGetLastError();
  EXPECT_EQ(OnlyRecord(graph).container->GetEntryCount(), 3u);
}

TEST_F(LoadGraphTest, FileDispatchRefusals) {
  // A directory with a supported extension exists but is no file, and is reported as not found.
  std::filesystem::create_directory(dir_.path() / "net.onnx");
  struct Case {
    std::string name;
    bool create;
    vtl_status status;
    std::string message_head;  // followed by the path
  };
  // The extension is case-sensitive and starts at the last dot; a name that is just ".onnx" has
  // none. The missing "net.xyz" is reported as not found, not as unsupported, so existence is
  // checked before the type.
  const Case cases[] = {
      {"model.ONNX", true, VTL_ERROR_UNSUPPORTED_DATA, "Unsupported file type: "},
      {"model.onnx.bak", true, VTL_ERROR_UNSUPPORTED_DATA, "Unsupported file type: "},
      {".onnx", true, VTL_ERROR_UNSUPPORTED_DATA, "Unsupported file type: "},
      {"model.", true, VTL_ERROR_UNSUPPORTED_DATA, "Unsupported file type: "},
      {"noextension", true, VTL_ERROR_UNSUPPORTED_DATA, "Unsupported file type: "},
      {"net.onnx", false, VTL_ERROR_FILE_NOT_FOUND, "Model file not found: "},
      {"net.xyz", false, VTL_ERROR_FILE_NOT_FOUND, "Model file not found: "},
      {"missing.qmodel", false, VTL_ERROR_FILE_NOT_FOUND, "Model file not found: "},
  };
  for (const Case& c : cases) {
    std::filesystem::path path = dir_.path() / c.name;
    if (c.create) dir_.Write(c.name, std::string("x"));
    EXPECT_TRUE(Fails(LoadFile(path), c.status, c.message_head + path.string())) << c.name;
  }
}

// The reader's own message replaces an earlier, unrelated last error and is logged.
TEST_F(LoadGraphTest, ContainerFailuresReportTheReadersMessage) {
  auto invalid = dir_.Write("bad.qmodel", std::vector<uint8_t>{8, 0, 0, 0});
  auto empty = dir_.Write("empty.qmodel", std::vector<uint8_t>{});
  vtlpack::Bytes whole = vtlpack::BuildContainer(SampleContainer());
  // Nine bytes short: the beginning is intact, so the damage shows only when the container is
  // checked to its end.
  auto truncated = dir_.Write("cut.qmodel", vtlpack::Bytes(whole.begin(), whole.end() - 9));
  std::filesystem::path socket_path = dir_.path() / "socket.qmodel";
  // Binding a Unix socket creates a directory entry at the path. It exists, so the not-found check
  // passes, but opening it as a file fails, which leads to the reader's other message.
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The structure was zeroed and one byte is left out of the copy, so the path stays
  // null-terminated.
  std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const uint8_t four[] = {8, 0, 0, 0};
  auto invalid_file = [](const std::filesystem::path& path) {
    return "### Invalid qmodel file \"" + path.string() + "\" detected!";
  };
  const std::string invalid_buffer = "### Invalid qmodel buffer \"";
  const std::vector<std::pair<std::function<vtl_status()>, std::string>> cases = {
      {[&] { return LoadFile(invalid); }, invalid_file(invalid)},
      {[&] { return LoadFile(empty); }, invalid_file(empty)},
      {[&] { return LoadFile(truncated); }, invalid_file(truncated)},
      {[&] { return LoadFile(socket_path); },
       "### Failed to open qmodel file \"" + socket_path.string() + "\""},
      {[&] { return LoadBuffer(four, 0, 500); }, invalid_buffer},
      {[&] { return LoadBuffer(four, sizeof four, 500); }, invalid_buffer},
      {[&] { return LoadBuffer(whole.data(), whole.size() - 9, 500); }, invalid_buffer},
  };
  for (const auto& [load, message] : cases) {
    // Called before the capture starts, so that its own failure stays out of the text compared
    // below.
    SetKnownLastError();
    LogCapture log(VTL::LOG_ERROR);
    EXPECT_TRUE(Fails(load(), VTL_ERROR_INTERNAL, message));
    // The exact match also shows that the message is logged just once.
    EXPECT_EQ(log.Take(), "ERROR: " + message + "\n");
  }
  close(fd);
}

// The parser's reason is the library's log line, and with logging off nothing is written at all.
TEST_F(LoadGraphTest, MalformedTextModelsLogTheParsersReason) {
  const std::string onnx_text = "garbage: 1", tf_text = "node { garbage: 1 }";
  const std::string onnx_line =
      "ERROR: Error parsing text-format onnx.ModelProto: 1:8: Message type \"onnx.ModelProto\" has "
      "no field named \"garbage\".\n";
  // "node { garbage" is 14 characters long, so the colon where the parser complains is column 15.
  const std::string tf_line =
      "ERROR: Error parsing text-format tensorflow.GraphDef: 1:15: Message type "
      "\"tensorflow.NodeDef\" has no field named \"garbage\".\n";
  // Loading from a file and from a buffer gives the same parser line but different errors: only
  // the buffer's error repeats the text.
  const struct {
    std::function<vtl_status()> load;
    std::string parser_line;
    std::string message;
  } cases[] = {
      {[&] { return LoadFile(dir_.Write("bad.onnxtxt", onnx_text)); }, onnx_line,
       "Error parsing file data"},
      {[&] { return LoadBuffer(onnx_text.data(), onnx_text.size(), VTL_GRAPH_FORMAT_ONNX_TEXT); },
       onnx_line, "Error reading text protobuf:\n" + onnx_text},
      {[&] { return LoadFile(dir_.Write("bad.pbtxt", tf_text)); }, tf_line,
       "Error parsing file data"},
      {[&] { return LoadBuffer(tf_text.data(), tf_text.size(), VTL_GRAPH_FORMAT_TF_TEXT); },
       tf_line, "Error reading text protobuf:\n" + tf_text},
  };
  for (const auto& c : cases) {
    {
      // The inner block ends this capture before the next begins, so the two never overlap.
      LogCapture off(VTL::LOG_NONE);
      EXPECT_TRUE(Fails(c.load(), VTL_ERROR_BAD_MODEL, c.message));
      EXPECT_EQ(off.Take(), "");
    }
    LogCapture on(VTL::LOG_ERROR);
    EXPECT_TRUE(Fails(c.load(), VTL_ERROR_BAD_MODEL, c.message));
    // The parser's line comes first, since it is written while parsing; the error that ends the
    // load follows.
    EXPECT_EQ(on.Take(), c.parser_line + "ERROR: " + c.message + "\n");
  }
}

TEST_F(LoadGraphTest, BufferDispatchRefusals) {
  const uint8_t byte = 0;
  for (int32_t format : {0, 401, -1, 520})
    EXPECT_TRUE(Fails(LoadBuffer(&byte, 1, format), VTL_ERROR_INTERNAL,
                      "Unsupported buffer type: " + std::to_string(format)));
  // Format 0 is refused too, as the loop above shows, so this status proves that the null data
  // pointer is checked first.
  EXPECT_TRUE(Fails(LoadBuffer(nullptr, 1, 0), VTL_ERROR_BAD_PARAMETER,
                    "Bad handle parameter: " + kNullPointer));
  // Its own address serves as a recognisable non-null value, which a failed load must leave alone.
  // It is no real graph, so the call goes past LoadBuffer and the fixture never tries to release
  // it.
  vtl_graph unchanged = reinterpret_cast<vtl_graph>(&unchanged);
  EXPECT_EQ(vtlLoadGraphFromBuffer(nullptr, 1, &byte, VTL_GRAPH_FORMAT_UNDEFINED, &unchanged),
            VTL_ERROR_INTERNAL);
  EXPECT_EQ(unchanged, reinterpret_cast<vtl_graph>(&unchanged));
}

TEST_F(LoadGraphTest, QModelBufferIsReadInPlaceAndSharedWithHolders) {
  const vtlpack::Bytes bytes = vtlpack::BuildContainer(SampleContainer());
  vtl_graph graph = nullptr;
  // Called directly instead of through LoadBuffer because this test releases the graph itself; the
  // fixture would release it a second time.
  vtl_status status = vtlLoadGraphFromBuffer(nullptr, bytes.size(), bytes.data(),
                                             VTL_GRAPH_FORMAT_QMODEL_BUFFER, &graph);
  ASSERT_EQ(status, VTL_OK);
  std::shared_ptr<nalo::vtlQmodel::vtlQmodel> held = OnlyRecord(graph).container;
  const uint8_t* payload = held->GetBinaryData(0, 0);
  // The payload lies inside the caller's array: nothing was copied, so the array must outlive
  // every holder of the container.
  EXPECT_GE(payload, bytes.data());
  EXPECT_LT(payload, bytes.data() + bytes.size());
  vtlReleaseGraph(graph);  // a model's share keeps the container
  // The graph's share is gone and only this one remains, with the payload still at the same
  // address.
  EXPECT_EQ(held.use_count(), 1);
  EXPECT_EQ(held->GetBinaryData(0, 0), payload);
}

TEST_F(LoadGraphTest, JModelInputsAreReferencedNotRead) {
  // An empty file loads, which shows that its content is not examined; only the path is recorded.
  auto empty = dir_.Write("empty.jmodel", std::string());
  vtl_graph graph;
  ASSERT_EQ(LoadFile(empty, &graph), VTL_OK);
  EXPECT_EQ(OnlyRecord(graph).jmodel_path, Wide(empty));
  EXPECT_EQ(OnlyRecord(graph).container, nullptr);
  EXPECT_TRUE(OnlyRecord(graph).is_qmodel);
  const char junk[] = "not a model";
  // A size of 0 is accepted here, whereas an empty qmodel buffer is refused.
  for (size_t size : {sizeof junk, size_t{0}}) {
    // The handle is overwritten on each load, but the fixture still holds the earlier graphs and
    // releases them.
    ASSERT_EQ(LoadBuffer(junk, size, 510, &graph), VTL_OK);
    // Compares addresses: the graph refers to the caller's bytes, so they must stay alive as long
    // as it uses them.
    EXPECT_EQ(OnlyRecord(graph).jmodel_data, junk);
    EXPECT_EQ(OnlyRecord(graph).jmodel_size, size);
    EXPECT_TRUE(OnlyRecord(graph).jmodel_path.empty());
  }
  std::filesystem::create_directory(dir_.path() / "dir.jmodel");
  // Although the content is not read, the path must still name a file.
  EXPECT_EQ(LoadFile(dir_.path() / "dir.jmodel"), VTL_ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace vtl_test
