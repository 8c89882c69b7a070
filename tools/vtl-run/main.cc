// vtl-run MODEL [--iterations N] [--input NAME=FILE]... [--output-dir DIR]
// Lists a model file's operations; for a packaged model, runs it and writes its outputs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/data_types.h"
#include "base/layouts.h"
#include "base/status_names.h"
#include "ops/op_type_names.h"
#include "vtl/vtl.h"

namespace {

// A status as the library prints it, a named one with its number.
std::string StatusText(vtl_status status) {
  if (const char* name = VTL::GetStatusName(status))
    return name + (" (" + std::to_string(status) + ")");
  return "unknown status(" + std::to_string(static_cast<int>(status)) + ")";
}

// A failed call: function, status name and number, and the library's last error.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// A command line the tool cannot read; the usage follows the message.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void Check(vtl_status status, const char* function) {
  if (status == VTL_OK) return;
  throw Failure(std::string(function) + " failed: " + StatusText(status) + ": " +
                vtlGetLastError());
}
#define CALL(f, ...) Check(f(__VA_ARGS__), #f)

// Names as the library prints them, from its own tables.
std::string TypeName(vtl_op_type type) {
  const char* name = VTL::GetBuiltinOpTypeName(type);
  return name ? name : std::to_string(static_cast<int>(type));
}

std::string DtypeName(vtl_dtype dtype) {
  const VTL::DataTypeRow* row = VTL::FindDataType(dtype);
  return row ? row->printed_name : "dtype " + std::to_string(dtype);
}

std::string LayoutName(vtl_layout layout) {
  const VTL::LayoutRow* row = VTL::FindLayout(layout);
  return row ? row->printed_name : "layout " + std::to_string(layout);
}

std::string Describe(const vtl_tensor_info& info) {
  std::string text = DtypeName(info.dtype) + " " + LayoutName(info.layout) + " [";
  for (int i = 0; i < 5 && info.shape[i]; ++i)
    text += (i ? ", " : "") + std::to_string(info.shape[i]);
  return text + "]";
}

// One line per operation: its name and type, and the output description where the operation's
// description carries one. Types the library cannot describe still report their header.
bool ListOperations(vtl_graph graph) {
  vtl_ops ops{};
  CALL(vtlGetGraphOperations, graph, &ops);
  std::printf("%zu operations\n", static_cast<size_t>(ops.num_items));
  bool packaged = false;
  for (size_t i = 0; i < ops.num_items; ++i) {
    vtl_op_desc desc{};
    const vtl_status status = vtlGetOperationDesc(ops.items[i], &desc);
    if (status != VTL_OK && status != VTL_ERROR_NOT_IMPLEMENTED)
      Check(status, "vtlGetOperationDesc");
    std::string line = "  ";
    line += desc.op_name && *desc.op_name ? desc.op_name : "(unnamed)";
    line += ": " + TypeName(desc.op_type);
    if (status == VTL_OK && desc.op_type == VTL_OP_PLACEHOLDER) {
      line += ", output 0: " + Describe(desc.placeholder.info);
    } else if (status == VTL_OK && desc.op_type == VTL_OP_CONST) {
      line += ", output 0: " + Describe(desc.constant.info);
    }
    std::printf("%s\n", line.c_str());
    packaged = packaged || (i == 0 && desc.op_type == VTL_OP_QMODEL);
  }
  return packaged;
}

std::vector<std::string> Names(vtl_model model, bool inputs) {
  vtl_strings list{};
  if (inputs)
    CALL(vtlGetModelInputNames, model, &list);
  else
    CALL(vtlGetModelOutputNames, model, &list);
  std::vector<std::string> names(list.items, list.items + list.num_items);
  std::free(list.items);
  return names;
}

struct Options {
  std::string model;
  int iterations = 1;
  std::map<std::string, std::string> inputs;
  std::string output_dir = ".";
};

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw UsageError(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--iterations") {
      const std::string count = value();
      try {
        o.iterations = std::stoi(count);
      } catch (const std::exception&) {
        throw UsageError("--iterations takes a number, not " + count);
      }
      if (o.iterations < 1) throw UsageError("--iterations must be at least 1");
    } else if (arg == "--input") {
      std::string pair = value();
      size_t eq = pair.find('=');
      if (eq == std::string::npos) throw UsageError("--input takes NAME=FILE");
      o.inputs[pair.substr(0, eq)] = pair.substr(eq + 1);
    } else if (arg == "--output-dir") {
      o.output_dir = value();
    } else if (o.model.empty() && arg.rfind("--", 0) != 0) {
      o.model = arg;
    } else {
      throw UsageError("unknown argument " + arg);
    }
  }
  if (o.model.empty()) throw UsageError("no model given");
  return o;
}

std::vector<char> ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The platform's wide form (UTF-32) of a UTF-8 argument.
std::wstring Widen(const std::string& text) {
  std::wstring wide;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (extra < 0 || (extra > 0 && i + extra >= text.size()))
      throw std::runtime_error("path is not UTF-8");
    uint32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) throw std::runtime_error("path is not UTF-8");
      code = (code << 6) | (next & 0x3F);
    }
    wide.push_back(static_cast<wchar_t>(code));
    i += extra + 1;
  }
  return wide;
}

// Owns one library object and releases it when the run ends, failed or not.
template <typename Handle, void (*Release)(Handle)>
struct Owned {
  Handle handle = nullptr;
  Owned() = default;
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  Owned(Owned&& other) noexcept : handle(other.handle) { other.handle = nullptr; }
  ~Owned() {
    if (handle) Release(handle);
  }
};
using Graph = Owned<vtl_graph, vtlReleaseGraph>;
using Context = Owned<vtl_context, vtlReleaseContext>;
using Model = Owned<vtl_model, vtlReleaseModel>;
using Tensor = Owned<vtl_tensor, vtlReleaseTensor>;

vtl_tensor CreateTensor(vtl_context context, const vtl_tensor_info& info, vtl_access_mode mode) {
  vtl_tensor tensor;
  CALL(vtlCreateTensor, context, &info, mode, &tensor);
  return tensor;
}

int Run(const Options& o) {
  const std::wstring path = Widen(o.model);
  Graph graph;
  CALL(vtlLoadGraphFromFile, nullptr, path.c_str(), &graph.handle);
  if (!ListOperations(graph.handle)) return 0;

  // Released in reverse order: tensors, model, context, graph.
  Context context_owner;
  CALL(vtlCreateDefaultContext, nullptr, &context_owner.handle);
  const vtl_context context = context_owner.handle;
  Model model_owner;
  CALL(vtlCreateModelFromGraph, context, graph.handle, &model_owner.handle, nullptr, nullptr);
  const vtl_model model = model_owner.handle;
  CALL(vtlPrepareContext, context);

  std::vector<Tensor> tensors;
  std::vector<std::pair<std::string, vtl_tensor>> outputs;
  for (const auto& name : Names(model, true)) {
    vtl_tensor_info info;
    CALL(vtlGetModelInputInfo, model, name.c_str(), &info);
    std::printf("input %s: %s\n", name.c_str(), Describe(info).c_str());
    const vtl_tensor tensor = tensors.emplace_back().handle =
        CreateTensor(context, info, VTL_ACCESS_MODE_WRITE_ONLY);
    CALL(vtlSetModelInput, model, name.c_str(), tensor);
    void* data;
    size_t size = 0;
    CALL(vtlMapTensor, tensor, &data, &size);
    auto* bytes = static_cast<unsigned char*>(data);
    if (auto it = o.inputs.find(name); it != o.inputs.end()) {
      std::vector<char> file = ReadFile(it->second);
      if (file.size() != size) {
        throw std::runtime_error("input " + name + " takes " + std::to_string(size) + " bytes, " +
                                 it->second + " has " + std::to_string(file.size()));
      }
      std::memcpy(bytes, file.data(), size);
    } else {
      for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 1);
    }
    CALL(vtlUnmapTensor, tensor, data);
  }
  for (const auto& name : Names(model, false)) {
    vtl_tensor_info info;
    CALL(vtlGetModelOutputInfo, model, name.c_str(), &info);
    std::printf("output %s: %s\n", name.c_str(), Describe(info).c_str());
    const vtl_tensor tensor = tensors.emplace_back().handle =
        CreateTensor(context, info, VTL_ACCESS_MODE_READ_ONLY);
    CALL(vtlSetModelOutput, model, name.c_str(), tensor);
    outputs.emplace_back(name, tensor);
  }

  std::vector<double> latencies;
  for (int i = 0; i < o.iterations; ++i) {
    auto start = std::chrono::steady_clock::now();
    CALL(vtlInfer, model);
    latencies.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::sort(latencies.begin(), latencies.end());
  std::printf("%d inferences: min %.1f us, median %.1f us\n", o.iterations, latencies.front(),
              latencies[latencies.size() / 2]);

  std::filesystem::create_directories(o.output_dir);
  for (const auto& [name, tensor] : outputs) {
    void* data;
    size_t size = 0;
    CALL(vtlMapTensor, tensor, &data, &size);
    const auto* bytes = static_cast<const unsigned char*>(data);
    const std::string file = (std::filesystem::path(o.output_dir) / (name + ".raw")).string();
    std::ofstream(file, std::ios::binary).write(static_cast<const char*>(data), size);
    std::printf("%s: %zu bytes to %s, first bytes", name.c_str(), size, file.c_str());
    for (size_t i = 0; i < size && i < 8; ++i) std::printf(" %02x", bytes[i]);
    std::printf("\n");
    CALL(vtlUnmapTensor, tensor, data);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(Parse(argc, argv));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vtl-run: %s\n", e.what());
    if (dynamic_cast<const UsageError*>(&e)) {
      std::fprintf(
          stderr,
          "usage: vtl-run MODEL [--iterations N] [--input NAME=FILE]... [--output-dir DIR]\n");
    }
    return 1;
  }
}
