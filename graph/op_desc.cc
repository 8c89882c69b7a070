/*
 * Turns a public description into an operation by choosing a converter from its type code, and
 * holds checks and input handling that converters share. CreateOperationFromDesc looks in a table
 * filled from the catalogue, then falls back to the converter for registered caller-defined types.
 * The converter it picks does the building and adding.
 */
#include "graph/op_desc.h"

#include <algorithm>
#include <string>

#include "graph/converters.h"
#include "ops/layout.h"
#include "ops/op_type_registry.h"

namespace VTL {

namespace {

// The catalogue expands to one assignment per record, so a new record gets its entry here without
// an edit.
constexpr OpCodeTable<OpConverter> MakeConverterTable() {
  OpCodeTable<OpConverter> table;
#define VTL_OP(E, code, name, Stem, family) table[code] = &Create##Stem##FromDesc;
#include "ops/op_catalogue.def"
  return table;
}
constexpr OpCodeTable<OpConverter> kConverters = MakeConverterTable();

}  // namespace

AbstractOp* CreateOperationFromDesc(Graph& graph, const vtl_op_desc& desc) {
  OpConverter converter = kConverters.Find(desc.op_type);
  // A built-in converter wins; the registry is asked just about codes that the table lacks.
  if (converter) {
  } else if (IsGraphOpTypeRegistered(desc.op_type)) {
    converter = CreateCustomFromDesc;
  } else {
    throw Exception(VTL_ERROR_BAD_PARAMETER) << "Unsupported operation type: " << desc.op_type;
  }
  // The name must be known to be non-null before PrepareToAdd, which hashes it.
  CheckParameter(desc.op_name, "op_name", VTL_ERROR_BAD_PARAMETER);
  graph.PrepareToAdd(desc.op_name);
  return converter(graph, desc);
}

NodeList ResolveInputs(Graph& graph, BasicParams& params,
                       std::vector<const AbstractTensor*>& inputs, const vtl_op* handles,
                       uint64_t count) {
  // With a count of 0 the handles may be null, and the record's output lists stay as they were.
  if (count != 0) CheckParameter(handles, "inputs", VTL_ERROR_BAD_PARAMETER);
  NodeList nodes;
  nodes.reserve(count);
  for (uint64_t i = 0; i < count; ++i) {
    GraphNode* node = ResolveInput(graph, handles[i]);
    params.output_dtypes.assign(1, node->op->GetOutputDataType(0));
    params.output_layouts.assign(1, node->op->GetOutputLayout(0));
    nodes.push_back(node);
    // Tensors are appended, so `inputs` should arrive empty to match the returned nodes.
    inputs.push_back(Port0(node));
  }
  return nodes;
}

int32_t NormalizeAxis(int32_t axis, uint64_t rank) {
  // The rank is made signed, since a negative axis compared with an unsigned rank would turn into
  // a huge number. For rank 4, -1 gives 3, while 4 and -5 are refused; rank 0 refuses every axis.
  const int32_t r = static_cast<int32_t>(rank);
  if (axis >= -r && axis < r) return axis < 0 ? axis + r : axis;
  throw Exception(VTL_ERROR_UNSUPPORTED_DATA)
      << "Axis value " << axis << " is out of the range: [-" << rank << ", " << rank << ")";
}

// Axes are positions in the layout's name and must be normalized: dropping 1 and 3 from a name
// ABCD leaves AC, but -1 would drop nothing.
vtl_layout RemoveLayoutAxes(vtl_layout layout, std::vector<int32_t> axes) {
  const std::string& name = GetLayoutName(layout);
  std::string kept;
  for (size_t i = 0; i < name.size(); ++i)
    if (std::find(axes.begin(), axes.end(), static_cast<int32_t>(i)) == axes.end())
      kept.push_back(name[i]);
  return GetLayoutFromName(kept);
}

void CheckParameterEquals(uint64_t value, uint64_t expected, const char* name, int32_t status) {
  if (value != expected)
    throw Exception(status) << "Bad " << name << " parameter: " << value
                            << ", expected: " << expected;
}

// The signed overload lets a negative value print as itself.
void CheckParameterEquals(int32_t value, int32_t expected, const char* name, int32_t status) {
  if (value != expected)
    throw Exception(status) << "Bad " << name << " parameter: " << value
                            << ", expected: " << expected;
}

void CheckParameterDiffers(vtl_dtype dtype, vtl_dtype forbidden, const char* name, int32_t status) {
  if (dtype == forbidden) throw Exception(status) << "Bad " << name << " parameter: " << dtype;
}

// A count equal to the capacity passes: an array of 5 takes 5 and refuses 6.
void CheckAxisCount(uint64_t count, uint64_t capacity, const char* name) {
  if (count > capacity)
    throw Exception(VTL_ERROR_BAD_PARAMETER) << "Bad " << name << " parameter: " << count;
}

}  // namespace VTL
