// The graph description: {"inputs": [{name, dtype, shape}], "outputs": [{name, dtype, shape,
// and at most one of from, from_attribute, from_param}]}.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/halvo/attrs_access.h"
#include "platform/halvo/tensor_bytes.h"
#include "src/graph_content.h"
#include "src/live_counts.h"

namespace ORU {

namespace {

using nlohmann::json;

// A dtype that can be given by name, with the kind numbers of pim::DataType.
struct NamedType {
  const char* name;
  int32_t kind;
  int32_t bit_width;
};
// The row count is part of the type, so a new row needs a larger count too.
constexpr std::array<NamedType, 8> kNamedTypes = {{
    {"float32", 4, 32},
    {"float16", 4, 16},
    {"int8", 0, 8},
    {"uint8", 1, 8},
    {"int16", 0, 16},
    {"uint16", 1, 16},
    {"int32", 0, 32},
    {"uint32", 1, 32},
}};

// Every refusal goes through here and so has the same exception type and prefix. Being noreturn,
// it lets callers use the checked value right after the test.
[[noreturn]] void Refuse(const std::string& what) {
  throw std::runtime_error("graph description: " + what);
}

// Catches misspelled fields, which would otherwise be ignored. Required fields are not checked
// here; each reader does that for its own.
void CheckFields(const json& object, const std::string& where,
                 std::initializer_list<const char*> allowed) {
  if (!object.is_object()) Refuse(where + " is not an object");
  for (const auto& [key, value] : object.items()) {
    bool known = false;
    for (const char* name : allowed) known = known || key == name;
    if (!known) Refuse(where + ": unknown field '" + key + "'");
  }
}

std::string ReadString(const json& object, const char* field, const std::string& where) {
  auto it = object.find(field);
  if (it == object.end() || !it->is_string()) {
    Refuse(where + ": '" + field + "' must be a string");
  }
  return it->get<std::string>();
}

// A number written with a fraction, such as 2.0, is not an integer here and is refused.
int32_t ReadInt32(const json& value, const std::string& what) {
  if (!value.is_number_integer()) Refuse(what + " must be an integer");
  const auto n = value.get<int64_t>();
  // A value above the int64_t range would turn negative in n: 2^64 - 1 would become -1 and pass
  // the range test below. It is therefore compared as unsigned first.
  if (value.is_number_unsigned() && value.get<uint64_t>() > INT32_MAX)
    Refuse(what + " is too large");
  if (n < INT32_MIN || n > INT32_MAX) Refuse(what + " is out of range");
  return static_cast<int32_t>(n);
}

pim::DataType ReadDataType(const json& object, const std::string& where) {
  auto it = object.find("dtype");
  if (it == object.end()) Refuse(where + ": missing 'dtype'");
  // A dtype is either a name from the table or an object with kind and bit_width, which allows
  // widths the table lacks, such as 4 bits.
  if (it->is_string()) {
    const auto name = it->get<std::string>();
    for (const auto& t : kNamedTypes) {
      if (name == t.name) return pim::DataType(t.kind, t.bit_width);
    }
    Refuse(where + ": unknown dtype '" + name + "'");
  }
  // Also refuses a dtype that is neither a string nor an object.
  CheckFields(*it, where + ": dtype", {"kind", "bit_width"});
  if (!it->contains("kind") || !it->contains("bit_width")) {
    Refuse(where + ": dtype needs 'kind' and 'bit_width'");
  }
  pim::DataType type(ReadInt32((*it)["kind"], where + ": kind"),
                     ReadInt32((*it)["bit_width"], where + ": bit_width"));
  // A zero width would make every tensor 0 bytes and would give from_param an element size of 0,
  // with which the fill loop in a job would never advance.
  if (type.bit_width <= 0) Refuse(where + ": bit_width must be positive");
  return type;
}

// A tensor as the description declares it, weighed but not yet given memory.
struct Declared {
  // Null once Allocate has moved the tensor into its buffer.
  std::unique_ptr<pim::Tensor> tensor;
  size_t bytes = 0;
  std::string named;  // "input 'x'", for messages
};

// Reads the fields that inputs and outputs share. The caller passes the allowed field names, so an
// output may carry its source fields, which ReadSource reads later, while an input with one is
// refused.
Declared ReadTensor(const json& object, const std::string& kind,
                    std::initializer_list<const char*> fields) {
  CheckFields(object, kind, fields);
  const std::string name = ReadString(object, "name", kind);
  const std::string named = kind + " '" + name + "'";
  const pim::DataType type = ReadDataType(object, named);
  auto shape_it = object.find("shape");
  if (shape_it == object.end() || !shape_it->is_array())
    Refuse(named + ": 'shape' must be an array");
  std::vector<int32_t> shape;
  for (const auto& d : *shape_it) {
    shape.push_back(ReadInt32(d, named + ": dimension"));
    // TensorBytes would refuse this as well, but its message does not give the value.
    if (shape.back() < 0) Refuse(named + ": negative dimension " + std::to_string(shape.back()));
  }
  // TensorBytes throws invalid_argument or length_error; both are turned into the runtime_error
  // that loading promises, with the tensor's name in front.
  try {
    auto tensor = pim::Tensor::create(name, shape, type);
    const size_t bytes = lode::TensorBytes(*tensor);
    return {std::move(tensor), bytes, named};
  } catch (const std::exception& e) {
    Refuse(named + ": " + e.what());
  }
}

// Compares bytes only, so shape and type may differ: a float32 output of shape {2, 3} has 24 bytes
// and can take an int8 input of shape {24}.
void CheckSize(const std::string& output, size_t output_bytes, const std::string& source,
               size_t source_bytes) {
  if (output_bytes != source_bytes) {
    Refuse(output + ": " + std::to_string(output_bytes) + " bytes, but " + source + " has " +
           std::to_string(source_bytes));
  }
}

// Decides where a job takes this output's bytes from, and checks everything RunJob relies on,
// since RunJob repeats none of these tests. With no source field the kind stays kZero and the
// output is zeroed.
OutputSource ReadSource(const json& object, const std::vector<Declared>& inputs,
                        const pim::Attrs* attrs, const Declared& output) {
  const std::string& named = output.named;
  OutputSource source;
  int given = 0;
  if (object.contains("from")) {
    ++given;
    const auto input = ReadString(object, "from", named);
    // inputs.size() stands for not found. If several inputs share the name, the last one is taken.
    size_t i = inputs.size();
    for (size_t k = 0; k < inputs.size(); ++k) {
      if (inputs[k].tensor->get_name() == input) i = k;
    }
    if (i == inputs.size()) Refuse(named + ": unknown input '" + input + "'");
    CheckSize(named, output.bytes, "input '" + input + "'", inputs[i].bytes);
    source.kind = OutputSource::kInput;
    source.input = i;
  }
  if (object.contains("from_attribute")) {
    ++given;
    const auto name = ReadString(object, "from_attribute", named);
    const std::any* value = attrs ? pim::AttrsAccess::Find(*attrs, name) : nullptr;
    if (!value) Refuse(named + ": missing attribute '" + name + "'");
    // The cast needs exactly this pair type; a pair holding a const pointer, for instance, does
    // not match and is refused.
    const auto* bytes_of = std::any_cast<std::pair<unsigned char*, size_t>>(value);
    if (!bytes_of) Refuse(named + ": attribute '" + name + "' does not hold an address and a size");
    // A null address is accepted with size 0, which can only feed an empty output.
    if (!bytes_of->first && bytes_of->second)
      Refuse(named + ": attribute '" + name + "' has no data");
    CheckSize(named, output.bytes, "attribute '" + name + "'", bytes_of->second);
    source.kind = OutputSource::kAttribute;
    // Only the address is kept and each job reads through it anew, so the memory it points to must
    // stay valid as long as jobs run.
    source.attribute = bytes_of->first;
  }
  if (object.contains("from_param")) {
    ++given;
    const int32_t width = output.tensor->get_data_type().bit_width;
    // Widths are already positive, so this leaves 8, 16, 24 and so on up to 64 bits. The parameter
    // itself is looked up when a job runs, so a missing key is no error here.
    if (width % 8 != 0 || width > 64) Refuse(named + ": from_param needs elements of 1 to 8 bytes");
    source.kind = OutputSource::kParam;
    source.param = ReadString(object, "from_param", named);
    source.element_bytes = static_cast<size_t>(width / 8);
  }
  // Tested last, so a fault in one of the given sources is reported before the fact that there are
  // too many.
  if (given > 1) Refuse(named + ": at most one of from, from_attribute and from_param");
  return source;
}

// The device refuses a graph whose buffers do not fit its memory together.
void CheckDeviceMemory(const std::vector<Declared>& inputs, const std::vector<Declared>& outputs) {
  // A buffer takes less than 2^32 bytes and its declaration dozens of bytes: the sum cannot wrap.
  uint64_t total = 0;
  // Goes through pointers because Declared owns its tensor and cannot be copied into the list.
  for (const auto* list : {&inputs, &outputs}) {
    for (const Declared& tensor : *list) total += tensor.bytes;
  }
  // Read once, so the comparison and the message use the same number even if the setting changes
  // meanwhile.
  const uint64_t memory = testing::device_memory;
  if (total > memory) {
    Refuse("the buffers take " + std::to_string(total) + " bytes, more than the " +
           std::to_string(memory) + " bytes of device memory");
  }
}

// Moves each tensor into a zero-filled buffer and keeps the order, which the input indices in the
// sources depend on.
std::vector<std::unique_ptr<OruTensorBuffer>> Allocate(std::vector<Declared>& declared) {
  std::vector<std::unique_ptr<OruTensorBuffer>> buffers;
  for (Declared& tensor : declared)
    buffers.push_back(std::make_unique<OruTensorBuffer>(std::move(tensor.tensor)));
  return buffers;
}

}  // namespace

// Works in two phases: first parse, check and weigh the whole description, then allocate. A
// refusal in the first phase therefore leaves no buffers behind.
std::unique_ptr<Graph::Content> ReadGraphDescription(std::istream& description,
                                                     std::shared_ptr<pim::Attrs> attrs) {
  json root;
  try {
    root = json::parse(description);
  } catch (const json::exception& e) {
    // The JSON library's exceptions do not derive from std::runtime_error, so they are converted
    // here.
    Refuse(std::string("malformed JSON: ") + e.what());
  }
  CheckFields(root, "the description", {"inputs", "outputs"});
  for (const char* list : {"inputs", "outputs"}) {
    // A missing list is allowed and counts as empty. The contains test has to come first, because
    // indexing a non-const object would add the missing key.
    if (root.contains(list) && !root[list].is_array())
      Refuse(std::string("'") + list + "' must be an array");
  }
  // Everything is read and weighed before any buffer is allocated.
  std::vector<Declared> inputs;
  std::vector<Declared> outputs;
  std::vector<OutputSource> sources;
  // Inputs come before outputs whatever their order in the text, since a from field is resolved
  // against the finished input list.
  if (root.contains("inputs")) {
    for (const auto& input : root["inputs"]) {
      inputs.push_back(ReadTensor(input, "input", {"name", "dtype", "shape"}));
    }
  }
  if (root.contains("outputs")) {
    for (const auto& object : root["outputs"]) {
      outputs.push_back(ReadTensor(
          object, "output", {"name", "dtype", "shape", "from", "from_attribute", "from_param"}));
      // Pushed together with its output, so sources[i] belongs to outputs[i]; RunJob indexes both
      // with the same i.
      sources.push_back(ReadSource(object, inputs, attrs.get(), outputs.back()));
    }
  }
  CheckDeviceMemory(inputs, outputs);

  auto content = std::make_unique<Graph::Content>();
  // Moved only now, because ReadSource needed the set above.
  content->attrs = std::move(attrs);
  content->inputs = Allocate(inputs);
  content->outputs = Allocate(outputs);
  content->sources = std::move(sources);
  return content;
}

}  // namespace ORU
