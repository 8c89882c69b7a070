// The exported call frame: argument checks, last error, call and result lines.
#include "api/call_frame.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "tests/support/log_capture.h"

namespace {

using vtl_test::LogCapture;

// One row of the argument table: call runs the exported function, status is compared with what it
// returned, and message with the last error read straight after it. The closures capture locals of
// the test by reference, so a row must not outlive that test body.
struct CheckCase {
  const char* name;
  std::function<vtl_status()> call;
  vtl_status status;
  std::string message;
};

// A null pointer prints as an address of 16 zero digits, which fits 64-bit pointers. Null text is
// different: it prints as NULL, as the "Bad path parameter" row shows.
const std::string kNull = "0000000000000000";

TEST(CallFrame, ArgumentChecksInOrder) {
  vtl_graph graph = nullptr;
  // Non-null, but no real graph. It only has to get past a null check, so a row may use it only
  // where some other argument is rejected before the handle would be used.
  vtl_graph some_graph = reinterpret_cast<vtl_graph>(0x10);
  vtl_op_desc desc{};
  vtl_op op = nullptr;
  vtl_strings strings{};
  const char* names[1] = {"x"};
  // Each row breaks the check under test and may leave later arguments bad too, so the message
  // proves which check ran first. For vtlConnectGraphs with everything null, count 0 is reported
  // first; with count 1 the report moves to head_outputs, then tail_inputs, then connected_graph,
  // and the graph handles come last. Adding or moving a check in the API changes which row's
  // message appears.
  const CheckCase cases[] = {
      {"create graph", [&] { return vtlCreateGraph(nullptr, nullptr); }, VTL_ERROR_BAD_PARAMETER,
       "Bad graph parameter: " + kNull},
      {"connect count first",
       [&] { return vtlConnectGraphs(nullptr, nullptr, 0, nullptr, nullptr, nullptr); },
       VTL_ERROR_BAD_PARAMETER, "Bad num_connections parameter: 0"},
      {"connect head outputs",
       [&] { return vtlConnectGraphs(nullptr, nullptr, 1, nullptr, nullptr, nullptr); },
       VTL_ERROR_BAD_PARAMETER, "Bad head_outputs parameter: " + kNull},
      {"connect tail inputs",
       [&] { return vtlConnectGraphs(nullptr, nullptr, 1, names, nullptr, nullptr); },
       VTL_ERROR_BAD_PARAMETER, "Bad tail_inputs parameter: " + kNull},
      {"connect result", [&] { return vtlConnectGraphs(nullptr, nullptr, 1, names, names, nullptr); },
       VTL_ERROR_BAD_PARAMETER, "Bad connected_graph parameter: " + kNull},
      {"connect head graph",
       [&] { return vtlConnectGraphs(nullptr, some_graph, 1, names, names, &graph); },
       VTL_ERROR_BAD_PARAMETER, "Bad graph handle"},
      {"connect tail graph",
       [&] { return vtlConnectGraphs(some_graph, nullptr, 1, names, names, &graph); },
       VTL_ERROR_BAD_PARAMETER, "Bad graph handle"},
      {"load file path first", [&] { return vtlLoadGraphFromFile(nullptr, nullptr, nullptr); },
       VTL_ERROR_BAD_PARAMETER, "Bad path parameter: NULL"},
      {"load file graph", [&] { return vtlLoadGraphFromFile(nullptr, L"x.qmodel", nullptr); },
       VTL_ERROR_BAD_PARAMETER, "Bad graph parameter: " + kNull},
      {"load buffer",
       [&] { return vtlLoadGraphFromBuffer(nullptr, 4, nullptr, VTL_GRAPH_FORMAT_ONNX_TEXT, &graph); },
       VTL_ERROR_BAD_PARAMETER, "Bad handle parameter: " + kNull},
      {"create op desc first", [&] { return vtlCreateOperation(nullptr, nullptr, &op); },
       VTL_ERROR_BAD_PARAMETER, "Bad op_desc parameter: " + kNull},
      {"create op result", [&] { return vtlCreateOperation(nullptr, &desc, nullptr); },
       VTL_ERROR_BAD_PARAMETER, "Bad op parameter: " + kNull},
      {"create op graph", [&] { return vtlCreateOperation(nullptr, &desc, &op); },
       VTL_ERROR_BAD_PARAMETER, "Bad graph handle"},
      {"op desc op", [&] { return vtlGetOperationDesc(nullptr, nullptr); },
       VTL_ERROR_BAD_PARAMETER, "Bad op parameter: " + kNull},
      {"op desc desc", [&] { return vtlGetOperationDesc(reinterpret_cast<vtl_op>(8), nullptr); },
       VTL_ERROR_BAD_PARAMETER, "Bad op_desc parameter: " + kNull},
      {"graph ops handle", [&] { return vtlGetGraphOperations(nullptr, nullptr); },
       VTL_ERROR_BAD_PARAMETER, "Bad graph handle"},
      {"graph ops out", [&] { return vtlGetGraphOperations(some_graph, nullptr); },
       VTL_ERROR_BAD_PARAMETER, "Bad ops parameter: " + kNull},
      {"input names", [&] { return vtlGetGraphInputNames(some_graph, nullptr); },
       VTL_ERROR_BAD_PARAMETER, "Bad names parameter: " + kNull},
      {"output names", [&] { return vtlGetGraphOutputNames(nullptr, &strings); },
       VTL_ERROR_BAD_PARAMETER, "Bad graph handle"},
      {"register spec", [&] { return vtlRegisterGraphOpType(nullptr, nullptr, nullptr); },
       VTL_ERROR_BAD_PARAMETER, "Bad spec parameter: " + kNull},
      {"default context", [&] { return vtlCreateDefaultContext(nullptr, nullptr); },
       VTL_ERROR_BAD_PARAMETER, "Bad context parameter: " + kNull},
      {"prepare context", [&] { return vtlPrepareContext(nullptr); }, VTL_ERROR_BAD_PARAMETER,
       "Bad context handle"},
      {"wait device", [&] { return vtlWaitDevice(nullptr); }, VTL_ERROR_BAD_PARAMETER,
       "Bad context handle"},
      {"create model", [&] { return vtlCreateModelFromGraph(nullptr, nullptr, nullptr, nullptr, nullptr); },
       VTL_ERROR_BAD_PARAMETER, "Bad context handle"},
      {"create tensor", [&] { return vtlCreateTensor(nullptr, nullptr, VTL_ACCESS_MODE_UNDEFINED, nullptr); },
       VTL_ERROR_BAD_PARAMETER, "Bad context handle"},
      {"infer", [&] { return vtlInfer(nullptr); }, VTL_ERROR_BAD_PARAMETER,
       "Bad model parameter: " + kNull},
      {"model input names", [&] { return vtlGetModelInputNames(nullptr, &strings); },
       VTL_ERROR_BAD_PARAMETER, "Bad model parameter: " + kNull},
      {"model output names names",
       [&] { return vtlGetModelOutputNames(reinterpret_cast<vtl_model>(8), nullptr); },
       VTL_ERROR_BAD_PARAMETER, "Bad names parameter: " + kNull},
      {"set output names names",
       [&] { return vtlSetModelOutputNames(reinterpret_cast<vtl_model>(8), nullptr); },
       VTL_ERROR_BAD_PARAMETER, "Bad names parameter: " + kNull},
      {"tensor info", [&] { return vtlGetTensorInfo(nullptr, nullptr); }, VTL_ERROR_BAD_PARAMETER,
       "Bad tensor handle"},
      {"copy dst", [&] { return vtlCopyTensor(reinterpret_cast<vtl_tensor>(8), nullptr); },
       VTL_ERROR_BAD_PARAMETER, "Bad tensor handle"},
      {"map", [&] { return vtlMapTensor(nullptr, nullptr, nullptr); }, VTL_ERROR_BAD_PARAMETER,
       "Bad tensor handle"},
  };
  // The call has to come before the last error is read, since the text belongs to the latest
  // failure on this thread. The row name in the output tells which entry failed.
  for (const CheckCase& c : cases) {
    EXPECT_EQ(c.call(), c.status) << c.name;
    // One side is a std::string, so this compares characters and not pointers.
    EXPECT_EQ(vtlGetLastError(), c.message) << c.name;
  }
}

// Releasing a null handle counts as an error here, unlike free(NULL), and each call replaces the
// text left by the one before. Graph, context and tensor are reported as bad handles, while a
// model is reported as a bad parameter with its address printed.
TEST(CallFrame, ReleaseReportsThroughLastErrorOnly) {
  vtlReleaseGraph(nullptr);
  EXPECT_STREQ(vtlGetLastError(), "Bad graph handle");
  vtlReleaseContext(nullptr);
  EXPECT_STREQ(vtlGetLastError(), "Bad context handle");
  vtlReleaseTensor(nullptr);
  EXPECT_STREQ(vtlGetLastError(), "Bad tensor handle");
  vtlReleaseModel(nullptr);
  EXPECT_EQ(vtlGetLastError(), "Bad model parameter: " + kNull);
}

// Calls the wrapper directly, with bodies that throw on purpose. The steps depend on their order,
// because several of them check what the previous step left in the last error.
TEST(CallFrame, StatusesOfEachKindOfFailure) {
  // The first argument of the wrapper writes the call line. This one writes nothing, as only
  // status and last error matter here.
  const auto ok = [](VTL::LogMessage&) {};
  // Leaves a known text behind, so that the next step can tell a kept message from a cleared one.
  vtlCreateGraph(nullptr, nullptr);
  EXPECT_EQ(VTL::ApiCallWrapper(ok, [] {}), VTL_OK);
  EXPECT_EQ(vtlGetLastError(), "Bad graph parameter: " + kNull) << "success keeps the last error";

  // The status of a VTL::Exception is returned as it is, even when it has no printed name, like
  // -120.
  EXPECT_EQ(VTL::ApiCallWrapper(ok, [] { throw VTL::Exception(-120) << "HVQ not available"; }), -120);
  EXPECT_STREQ(vtlGetLastError(), "HVQ not available");
  // A standard exception carries no status, so it becomes VTL_ERROR_INTERNAL, with its what() as
  // the last error.
  EXPECT_EQ(VTL::ApiCallWrapper(ok, [] { throw std::out_of_range("invalid vector subscript"); }),
            VTL_ERROR_INTERNAL);
  EXPECT_STREQ(vtlGetLastError(), "invalid vector subscript");
  // An int has no message to take over, so the text of the out_of_range step above must still be
  // there.
  EXPECT_EQ(VTL::ApiCallWrapper(ok, [] { throw 42; }), VTL_ERROR_INTERNAL);
  EXPECT_STREQ(vtlGetLastError(), "invalid vector subscript") << "unknown throws keep the text";
  // An exception with nothing streamed into it still replaces the older text, here with an empty
  // one. That sets it apart from the unknown throw before it.
  EXPECT_EQ(VTL::ApiCallWrapper(ok, [] { throw VTL::Exception(7); }), 7);
  EXPECT_STREQ(vtlGetLastError(), "");
}

// Both directions are checked: the new thread must not see the failure of the main thread, and its
// own tensor failure must not overwrite the graph text there.
TEST(CallFrame, LastErrorIsPerThread) {
  vtlReleaseGraph(nullptr);
  std::string other;
  // The text is copied into a std::string before the next failing call on that thread can change
  // it. Joining at once makes it legal to read the copy below without a lock.
  std::thread([&] {
    other = vtlGetLastError();
    vtlReleaseTensor(nullptr);
  }).join();
  EXPECT_EQ(other, "");
  EXPECT_STREQ(vtlGetLastError(), "Bad graph handle");
}

// Fixes the order of the three lines: the call line is written before the arguments are checked,
// the error follows, and the indented result line closes the call.
TEST(CallFrame, CallErrorAndResultLinesAtDebug) {
  LogCapture capture(VTL::LOG_DEBUG);
  vtlCreateGraph(nullptr, nullptr);
  EXPECT_EQ(capture.Take(),
            "DEBUG: vtlCreateGraph(graph=" + kNull + ")\n"
            "ERROR: Bad graph parameter: " + kNull + "\n"
            "DEBUG:     returns VTL_ERROR_BAD_PARAMETER\n");
}

// The calls are made for their first log line only. Most would fail on their null arguments, but
// the line is already written by then, so no working context or graph is needed.
TEST(CallFrame, CallLineTexts) {
  // NCHW has four axes, so the line shows four entries, the zeros as "?", and leaves out the
  // fifth.
  vtl_tensor_info info = {VTL_DTYPE_FLOAT32, VTL_LAYOUT_NCHW, {1, 3, 0, 0, 0}};
  vtl_context_params params = {3};
  vtl_op_desc desc{};
  desc.op_type = static_cast<vtl_op_type>(1780);
  // Never used as a graph. The checks after the loop look for this value to prove that the line
  // shows the handle stored behind connected_graph, not the address of the variable.
  vtl_graph stored = reinterpret_cast<vtl_graph>(0xAB);
  const char* names[1] = {"a"};
  // The line is a prefix of the expected output, so a row may stop early where the rest is not
  // fixed, as the vtlCreateOperation row does right after "op_type: ".
  struct Case {
    std::function<void()> call;
    std::string line;
  };
  const Case cases[] = {
      {[&] { vtlGetTensorInfo(nullptr, &info); },
       "DEBUG: vtlGetTensorInfo(tensor=" + kNull + ", info=(float32, NCHW, [1, 3, ?, ?]))"},
      {[&] { vtlCreateTensor(nullptr, nullptr, VTL_ACCESS_MODE_READ_WRITE, nullptr); },
       "DEBUG: vtlCreateTensor(context=" + kNull + ", info=NULL, mode=ReadWrite, tensor=" + kNull +
           ")"},
      {[&] { vtlCreateDefaultContext(&params, nullptr); },
       "INFO: vtlCreateDefaultContext(params=(device_idx: 3), context=" + kNull + ")"},
      {[&] { vtlCreateOperation(nullptr, &desc, nullptr); },
       "DEBUG: vtlCreateOperation(graph=" + kNull + ", op_desc=(op_type: ", },
      {[&] { vtlConnectGraphs(nullptr, nullptr, 2, names, nullptr, &stored); },
       "DEBUG: vtlConnectGraphs(head_graph=" + kNull + ", tail_graph=" + kNull +
           ", num_connections=2, head_outputs="},
      {[&] { vtlSetLoggingEnabled(nullptr, static_cast<vtl_bool>(2)); },
       "DEBUG: vtlSetLoggingEnabled(enabled=VTL_TRUE(2))"},
      {[&] { vtlSetPerformanceTraceEnabled(nullptr, VTL_FALSE); },
       "DEBUG: vtlSetPerformanceTraceEnabled(enabled=VTL_FALSE)"},
      {[&] { vtlLoadGraphFromFile(nullptr, L"m\u00fc.qmodel", nullptr); },
       "DEBUG: vtlLoadGraphFromFile(path=m\xc3\xbc.qmodel, graph=" + kNull + ")"},
      {[&] { vtlLoadGraphFromBuffer(nullptr, 0, nullptr, VTL_GRAPH_FORMAT_QMODEL_BUFFER, nullptr); },
       "DEBUG: vtlLoadGraphFromBuffer(size=0, buffer=" + kNull + ", format=Unknown(500), graph=" +
           kNull + ")"},
      {[&] { vtlGetGraphInputNames(nullptr, nullptr); },
       "DEBUG: vtlGetGraphInputs(graph=" + kNull + ", names" + kNull + ")"},
      {[&] { vtlSetModelOutputNames(nullptr, nullptr); },
       "DEBUG: vtlSetModelOutputNames(model=" + kNull + "names=" + kNull + ")"},
      {[&] { vtlGetModelOutputInfo(nullptr, "x", nullptr); },
       "DEBUG: vtlGetModelOutputInfo(model=" + kNull + ", info=" + kNull + ")"},
      {[&] { vtlMapTensor(nullptr, nullptr, nullptr); },
       "DEBUG: vtlMapTensor(tensor=" + kNull + ", size=" + kNull + ")"},
      {[&] { vtlGetModelInputInfo(nullptr, nullptr, nullptr); },
       "DEBUG: vtlGetModelInputInfo(model=" + kNull + ", name=NULL, info=" + kNull + ")"},
  };
  // A fresh capture for each row makes the output start with that row's own call line.
  for (const Case& c : cases) {
    LogCapture capture(VTL::LOG_DEBUG);
    c.call();
    const std::string out = capture.Take();
    // substr cuts at the end of a shorter string without throwing, so missing output shows up as a
    // plain mismatch, with the full text printed.
    EXPECT_EQ(out.substr(0, c.line.size()), c.line) << out;
  }
  // One of the rows passed 2 to the logging switch. Setting it to VTL_TRUE gives the captures
  // below a known state.
  vtlSetLoggingEnabled(nullptr, VTL_TRUE);
  {
    LogCapture capture(VTL::LOG_DEBUG);
    vtlConnectGraphs(nullptr, nullptr, 2, names, nullptr, &stored);
    // The call fails on its null tail_inputs, yet the line already holds the value read through
    // connected_graph: 0xAB, padded to 16 digits.
    EXPECT_NE(capture.Take().find("), connected_graph=00000000000000AB\n"), std::string::npos);
  }
  {
    LogCapture capture(VTL::LOG_DEBUG);
    vtlConnectGraphs(nullptr, nullptr, 2, names, nullptr, nullptr);
    // With no variable to read from, the line says NULL and not sixteen zeros.
    EXPECT_NE(capture.Take().find("), connected_graph=NULL\n"), std::string::npos);
  }
}

// At INFO the call line of vtlCreateGraph and both result lines disappear, since they are DEBUG
// lines. The call line of vtlCreateDefaultContext stays because it is written at INFO.
TEST(CallFrame, DefaultLevelShowsOnlyInfoAndErrors) {
  LogCapture capture(VTL::LOG_INFO);
  vtlCreateGraph(nullptr, nullptr);
  vtlCreateDefaultContext(nullptr, nullptr);
  EXPECT_EQ(capture.Take(), "ERROR: Bad graph parameter: " + kNull +
                                "\n"
                                "INFO: vtlCreateDefaultContext(params=NULL, context=" + kNull +
                                ")\n"
                                "ERROR: Bad context parameter: " + kNull + "\n");
}

// A status without a name is still reported, with its number in the fallback text.
TEST(CallFrame, MinusOneTwentyResultLine) {
  LogCapture capture(VTL::LOG_DEBUG);
  VTL::ApiCallWrapper([](VTL::LogMessage& l) { l << "call"; },
                      [] { throw VTL::Exception(-120) << "HVQ not available"; });
  EXPECT_EQ(capture.Take(),
            "DEBUG: call\nERROR: HVQ not available\nDEBUG:     returns unknown status(-120)\n");
}

// The path is converted to UTF-8 only to write the call line. At DEBUG that conversion throws
// before the null graph is looked at and gives VTL_ERROR_INTERNAL; at INFO no line is formatted,
// so the same call gets as far as the argument check.
TEST(CallFrame, InvalidPathFailsOnlyWhenTraced) {
  // 0xD800 is half of a surrogate pair with no partner, which is invalid whether wchar_t holds
  // UTF-16 or UTF-32.
  const wchar_t bad_path[] = {L'a', static_cast<wchar_t>(0xD800), 0};
  // Declared outside the block so that it can be checked after the first capture has ended and
  // before the one at INFO begins.
  vtl_status status;
  {
    LogCapture capture(VTL::LOG_DEBUG);
    status = vtlLoadGraphFromFile(nullptr, bad_path, nullptr);
  }
  EXPECT_EQ(status, VTL_ERROR_INTERNAL);
  // rfind from position 0 is a starts-with test; the detail after the prefix is left open.
  EXPECT_EQ(std::string(vtlGetLastError()).rfind("Failed to convert UTF-16 to UTF-8, error: ", 0), 0u);
  LogCapture capture(VTL::LOG_INFO);
  EXPECT_EQ(vtlLoadGraphFromFile(nullptr, bad_path, nullptr), VTL_ERROR_BAD_PARAMETER);
}

}  // namespace
