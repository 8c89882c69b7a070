// vtl-run MODEL [options]: lists a model file's operations; for a packaged model, runs it on the
// accelerator and shows its outputs. `vtl-run --help` lists the options.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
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
#include "diagnostics/log_levels.h"
#include "ops/op_type_names.h"
#include "vtl/vtl.h"

namespace {

// A status as the library prints it, a named one with its number.
std::string StatusText(vtl_status status) {
  // A named status gives "VTL_ERROR_INTERNAL (-140)", one without a name "unknown status(-120)".
  // The inner parentheses build a std::string first, which the C string can then be added to.
  if (const char* name = VTL::GetStatusName(status))
    return name + (" (" + std::to_string(status) + ")");
  return "unknown status(" + std::to_string(static_cast<int>(status)) + ")";
}

// A failed call: function, status name and number, and the library's last error.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// A command line the tool cannot read; the message points to --help.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The last error is read at once, before unwinding runs the release calls of the objects that Run
// owns.
void Check(vtl_status status, const char* function) {
  if (status == VTL_OK) return;
  throw Failure(std::string(function) + " failed: " + StatusText(status) + ": " +
                vtlGetLastError());
}
// The stringized name saves repeating it: CALL(vtlInfer, model) becomes Check(vtlInfer(model),
// "vtlInfer").
#define CALL(f, ...) Check(f(__VA_ARGS__), #f)

// Names as the library prints them, from its own tables.
std::string TypeName(vtl_op_type type) {
  const char* name = VTL::GetBuiltinOpTypeName(type);
  return name ? name : std::to_string(static_cast<int>(type));
}

std::string DtypeName(vtl_dtype dtype) {
  // A value that the library's table lacks is printed as its number, so an unfamiliar type does
  // not stop the listing; LayoutName does the same.
  const VTL::DataTypeRow* row = VTL::FindDataType(dtype);
  return row ? row->printed_name : "dtype " + std::to_string(dtype);
}

std::string LayoutName(vtl_layout layout) {
  const VTL::LayoutRow* row = VTL::FindLayout(layout);
  return row ? row->printed_name : "layout " + std::to_string(layout);
}

std::string Describe(const vtl_tensor_info& info) {
  std::string text = DtypeName(info.dtype) + " " + LayoutName(info.layout) + " [";
  // The shape holds at most five dimensions and ends early at the first zero, so 1, 8, 8, 3, 0
  // prints as [1, 8, 8, 3].
  for (int i = 0; i < 5 && info.shape[i]; ++i)
    text += (i ? ", " : "") + std::to_string(info.shape[i]);
  return text + "]";
}

// One line per operation: its name and type, and the output description where the operation's
// description carries one. Only some types can be described; the others still report their
// header, with -160.
void ListOperations(vtl_graph graph) {
  vtl_ops ops{};
  CALL(vtlGetGraphOperations, graph, &ops);
  std::printf("%zu operations\n", static_cast<size_t>(ops.num_items));
  for (size_t i = 0; i < ops.num_items; ++i) {
    vtl_op_desc desc{};
    const vtl_status status = vtlGetOperationDesc(ops.items[i], &desc);
    // Not implemented is tolerated, as the name and type are still filled in; another error ends
    // the listing.
    if (status != VTL_OK && status != VTL_ERROR_NOT_IMPLEMENTED)
      Check(status, "vtlGetOperationDesc");
    std::string line = "  ";
    line += desc.op_name && *desc.op_name ? desc.op_name : "(unnamed)";
    line += ": " + TypeName(desc.op_type);
    // The tensor information is read after two checks: the description must be complete, and the
    // operation's type decides which member applies.
    if (status == VTL_OK && desc.op_type == VTL_OP_PLACEHOLDER) {
      line += ", output 0: " + Describe(desc.placeholder.info);
    } else if (status == VTL_OK && desc.op_type == VTL_OP_CONST) {
      line += ", output 0: " + Describe(desc.constant.info);
    }
    std::printf("%s\n", line.c_str());
  }
}

// Packaged models load as a graph of one unnamed packaged-model operation, which has no
// description to ask for.
bool IsPackagedModel(const std::string& path) {
  // The decision rests on the extension alone and is case-sensitive. It steers Run: these files go
  // on to the accelerator, others are just listed.
  const std::string extension = std::filesystem::path(path).extension().string();
  return extension == ".qmodel" || extension == ".jmodel";
}

std::vector<std::string> Names(vtl_model model, bool inputs) {
  vtl_strings list{};
  if (inputs)
    CALL(vtlGetModelInputNames, model, &list);
  else
    CALL(vtlGetModelOutputNames, model, &list);
  // Copies the names into strings before the list is freed, so the result does not depend on the
  // library's memory.
  std::vector<std::string> names(list.items, list.items + list.num_items);
  std::free(list.items);
  return names;
}

constexpr const char* kHelp =
    "usage: vtl-run MODEL [options]\n"
    "Lists the operations of a model file. A packaged model (.qmodel) is also run on the HVQ\n"
    "accelerator: its inputs and outputs are listed, it is run, and the first bytes of each\n"
    "output are shown.\n"
    "\n"
    "options:\n"
    "  -h, --help          this text\n"
    "  --iterations N      inferences to run, a whole number of at least 1 (default 1)\n"
    "  --input NAME=FILE   the bytes of input NAME, exactly its size (default: a byte pattern)\n"
    "  --output-dir DIR    writes each output to DIR/NAME.raw (default: no files are written)\n"
    "  --log-level LEVEL   the library's log on standard error: DEBUG, INFO, WARN, ERROR or\n"
    "                      NONE (default NONE, or VTL_LOG_LEVEL when that is set)\n";

// The defaults describe a plain run: one inference, patterned inputs, nothing written. The inputs
// are keyed by name, so a repeated --input for one name keeps the last file.
struct Options {
  std::string model;
  int iterations = 1;
  std::map<std::string, std::string> inputs;
  std::string output_dir;  // empty: no files
  std::string log_level;   // empty: quiet unless VTL_LOG_LEVEL says otherwise
  bool help = false;
};

int WholeNumber(const std::string& option, const std::string& text) {
  int number = 0;
  // std::from_chars skips no leading space and reports overflow, so " 5" and 99999999999 both
  // fail; comparing the end pointer catches leftovers as in "5x".
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size() || number < 1)
    throw UsageError(option + " takes a whole number of at least 1, not \"" + text + "\"");
  return number;
}

std::string LogLevel(const std::string& text) {
  const VTL::LogLevelName* found = VTL::FindLogLevel(text);
  if (!found)
    throw UsageError("--log-level takes DEBUG, INFO, WARN, ERROR or NONE, not \"" + text + "\"");
  // Returns the table's spelling and not the user's, so "error" becomes "ERROR"; ApplyLogLevel
  // later compares this text with the environment.
  return found->name;
}

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Captures i by reference: taking a value also moves the loop past it. The value is taken as
    // it stands, even when it starts with a dash.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw UsageError(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "-h" || arg == "--help") {
      // Returns at once, so a missing model or a bad argument further on does not stand in the way
      // of the help.
      o.help = true;
      return o;
    } else if (arg == "--iterations") {
      o.iterations = WholeNumber(arg, value());
    } else if (arg == "--input") {
      std::string pair = value();
      // Splits at the first equals sign: "image=a=b" names input image and file a=b. A sign at
      // position 0 would mean an empty name and is refused.
      size_t eq = pair.find('=');
      if (eq == std::string::npos || eq == 0)
        throw UsageError("--input takes NAME=FILE, not \"" + pair + "\"");
      o.inputs[pair.substr(0, eq)] = pair.substr(eq + 1);
    } else if (arg == "--output-dir") {
      o.output_dir = value();
    } else if (arg == "--log-level") {
      o.log_level = LogLevel(value());
    } else if (arg.size() > 1 && arg[0] == '-') {
      throw UsageError("unknown option " + arg);
    } else if (o.model.empty()) {
      o.model = arg;
    } else {
      throw UsageError("one model at a time: " + o.model + " and " + arg);
    }
  }
  // Checked after the loop, because options may stand before the model.
  if (o.model.empty()) throw UsageError("no model given");
  return o;
}

// The library reads its log level once, when it is loaded: a level given on the command line
// is put in its environment and the tool started again. Without one the log stays off, since
// the tool reports every failure itself.
void ApplyLogLevel(const Options& o, char** argv) {
  const char* configured = std::getenv("VTL_LOG_LEVEL");
  if (o.log_level.empty()) {
    // Logging is switched off only when neither the command line nor the environment asks for a
    // level.
    if (!configured) vtlSetLoggingEnabled(nullptr, VTL_FALSE);
    return;
  }
  // This ends the restart. With --log-level error the first process finds no matching variable,
  // sets ERROR and starts again with the same arguments; the second finds ERROR already set and
  // goes on. Without this check the tool would restart forever.
  if (configured && o.log_level == configured) return;
  setenv("VTL_LOG_LEVEL", o.log_level.c_str(), 1);
  // This link leads to the running executable itself, so the restart does not depend on argv[0] or
  // the search path.
  execv("/proc/self/exe", argv);
  // Reached only when execv fails, since on success it does not return; errno then holds its
  // reason.
  throw std::runtime_error(std::string("cannot restart with the log level: ") +
                           std::strerror(errno));
}

std::vector<char> ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path);
  // A folder opens like a file; its first read fails with an exception of the stream buffer.
  try {
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  } catch (const std::ios_base::failure& e) {
    throw std::runtime_error("cannot read " + path + ": " + e.code().message());
  }
}

// The platform's wide form (UTF-32) of a UTF-8 argument.
std::wstring Widen(const std::string& text) {
  std::wstring wide;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // Number of continuation bytes that the lead byte announces. Bytes from 0x80 to 0xBF are
    // continuation bytes themselves and cannot lead, which gives -1.
    const int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    // Makes sure that the announced bytes lie within the text before the loop below reads them.
    if (extra < 0 || (extra > 0 && i + extra >= text.size()))
      throw std::runtime_error("path is not UTF-8");
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
    // further bytes. For C3 A9 the lead gives 3, and adding six bits of A9 gives (3 << 6) | 0x29 =
    // 0xE9, the letter é.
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
  // Null means that nothing is held, so the destructor of an object whose creation failed has
  // nothing to release. Library calls write straight into this field.
  Handle handle = nullptr;
  Owned() = default;
  // A copy would release the same handle twice.
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  // std::vector moves its elements when it grows; clearing the source keeps the moved-from owner
  // from releasing the handle.
  Owned(Owned&& other) noexcept : handle(other.handle) { other.handle = nullptr; }
  ~Owned() {
    if (handle) Release(handle);
  }
};
using Graph = Owned<vtl_graph, vtlReleaseGraph>;
using Context = Owned<vtl_context, vtlReleaseContext>;
using Model = Owned<vtl_model, vtlReleaseModel>;
using Tensor = Owned<vtl_tensor, vtlReleaseTensor>;

// The result is a bare handle; the caller has to put it under an owner, as Run does with its list
// of tensors.
vtl_tensor CreateTensor(vtl_context context, const vtl_tensor_info& info, vtl_access_mode mode) {
  vtl_tensor tensor;
  CALL(vtlCreateTensor, context, &info, mode, &tensor);
  return tensor;
}

int Run(const Options& o) {
  const std::wstring path = Widen(o.model);
  Graph graph;
  CALL(vtlLoadGraphFromFile, nullptr, path.c_str(), &graph.handle);
  // Other formats end here, so listing them needs no accelerator.
  if (!IsPackagedModel(o.model)) {
    ListOperations(graph.handle);
    return 0;
  }
  // Written without asking the library, in the same form that ListOperations uses for its lines.
  std::printf("1 operations\n  (unnamed): %s\n", TypeName(VTL_OP_QMODEL).c_str());

  // Released in reverse order: tensors, model, context, graph.
  Context context_owner;
  CALL(vtlCreateDefaultContext, nullptr, &context_owner.handle);
  const vtl_context context = context_owner.handle;
  Model model_owner;
  CALL(vtlCreateModelFromGraph, context, graph.handle, &model_owner.handle, nullptr, nullptr);
  const vtl_model model = model_owner.handle;
  // The model is created in the context before the context is prepared, and both come before
  // tensors and inferences.
  CALL(vtlPrepareContext, context);

  const std::vector<std::string> input_names = Names(model, true);
  // A misspelt name would otherwise leave the input it meant filled with the byte pattern.
  for (const auto& input : o.inputs) {
    if (std::find(input_names.begin(), input_names.end(), input.first) != input_names.end())
      continue;
    std::string known;
    for (const auto& name : input_names) known += (known.empty() ? "" : ", ") + name;
    // A UsageError, although the model is already loaded: the mistake is on the command line, so
    // main adds the pointer to --help and exits with 2.
    throw UsageError("--input " + input.first + ": the model has no such input; " +
                     (known.empty() ? "it has none" : "its inputs are " + known));
  }

  // Declared after the model and the context, so the tensors are released before both. The list
  // below borrows their handles and owns nothing.
  std::vector<Tensor> tensors;
  std::vector<std::pair<std::string, vtl_tensor>> outputs;
  for (const auto& name : input_names) {
    vtl_tensor_info info;
    CALL(vtlGetModelInputInfo, model, name.c_str(), &info);
    std::printf("input %s: %s\n", name.c_str(), Describe(info).c_str());
    // The owner sits in the vector while the plain handle is kept for the calls below; it stays
    // valid when the vector grows and moves its owners.
    const vtl_tensor tensor = tensors.emplace_back().handle =
        CreateTensor(context, info, VTL_ACCESS_MODE_WRITE_ONLY);
    CALL(vtlSetModelInput, model, name.c_str(), tensor);
    void* data;
    size_t size = 0;
    CALL(vtlMapTensor, tensor, &data, &size);
    auto* bytes = static_cast<unsigned char*>(data);
    if (auto it = o.inputs.find(name); it != o.inputs.end()) {
      std::vector<char> file = ReadFile(it->second);
      // The mapped size is the measure, and the file must match it exactly, which also keeps the
      // copy below within the mapping.
      if (file.size() != size) {
        throw std::runtime_error("input " + name + " takes " + std::to_string(size) + " bytes, " +
                                 it->second + " has " + std::to_string(file.size()));
      }
      std::memcpy(bytes, file.data(), size);
    } else {
      // A fixed pattern, so runs without a file get the same input: 1, 8, 15 and so on, wrapping
      // at 256, so that byte 37 is 260 - 256 = 4.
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
    // Remembers the output under its name in the model's order, for mapping after the inferences.
    outputs.emplace_back(name, tensor);
  }

  // A folder that cannot be made is found before the inferences, not after them.
  if (!o.output_dir.empty()) {
    std::error_code error;
    // The error_code form reports failure without throwing, so the message can name the folder as
    // the user gave it. A folder that already exists is no error.
    std::filesystem::create_directories(o.output_dir, error);
    if (error)
      throw std::runtime_error("cannot create the output directory " + o.output_dir + ": " +
                               error.message());
  }
  std::vector<double> latencies;
  for (int i = 0; i < o.iterations; ++i) {
    // The steady clock does not jump when the system time is set. Just the inference call is
    // timed; filling inputs and reading outputs stay outside.
    auto start = std::chrono::steady_clock::now();
    CALL(vtlInfer, model);
    latencies.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::sort(latencies.begin(), latencies.end());
  // The list cannot be empty, because --iterations is at least 1. After sorting, the front is the
  // minimum and index size / 2 the median: index 1 of 3, and for 4 values index 2, the upper of
  // the middle pair.
  std::printf("%d inferences: min %.1f us, median %.1f us\n", o.iterations, latencies.front(),
              latencies[latencies.size() / 2]);

  // Mapped once after the loop, not after each inference, so what is shown and written is the
  // state that the last inference left.
  for (const auto& [name, tensor] : outputs) {
    void* data;
    size_t size = 0;
    CALL(vtlMapTensor, tensor, &data, &size);
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::printf("%s: %zu bytes", name.c_str(), size);
    if (!o.output_dir.empty()) {
      const std::string file = (std::filesystem::path(o.output_dir) / (name + ".raw")).string();
      std::ofstream stream(file, std::ios::binary);
      // A stream that failed to open also fails this write, so one check reports both.
      if (!stream.write(static_cast<const char*>(data), static_cast<std::streamsize>(size)))
        throw std::runtime_error("cannot write " + file);
      std::printf(" to %s", file.c_str());
    }
    std::printf(", first bytes");
    // Shows at most eight bytes, fewer for a smaller output. The bytes are unsigned, so values
    // from 0x80 up still print as two digits.
    for (size_t i = 0; i < size && i < 8; ++i) std::printf(" %02x", bytes[i]);
    std::printf("\n");
    CALL(vtlUnmapTensor, tensor, data);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Options options = Parse(argc, argv);
    if (options.help) {
      std::fputs(kHelp, stdout);
      return 0;
    }
    // Has to come before Run makes the main library calls, as it may replace the process; the help
    // above is printed without a restart.
    ApplyLogLevel(options, argv);
    return Run(options);
  } catch (const UsageError& e) {
    // UsageError derives from std::exception, so its handler must stand first; otherwise these
    // errors would lose the hint and exit with 1 instead of 2.
    std::fprintf(stderr, "vtl-run: %s (vtl-run --help lists the options)\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vtl-run: %s\n", e.what());
    return 1;
  }
}
