// The GraphDef import: the node loop and the dispatch of one node to its converter.
#include "import/tf/tf_importer.h"

#include "base/exception.h"
#include "base/handles.h"
#include "import/common/node_loop.h"
#include "ops/op_type_registry.h"

namespace VTL {

// Converts a GraphDef node by node, in the order it lists them. ImportTfGraph refuses an empty
// model and checks constant expansion before it creates the graph, then calls ConvertNode until no
// nodes remain. ConvertNode tries the converter table first and FindGraphOpType second. The
// importer only points at the GraphDef and the Graph, so both must outlive it.
TfGraphImporter::TfGraphImporter(const tensorflow::GraphDef& graph_def, Graph& graph)
    : graph_def(&graph_def), graph(&graph), remaining(graph_def.node_size()) {
  // About one entry per node; growing the map step by step costs a rehash each time.
  forwarding.reserve(static_cast<size_t>(graph_def.node_size()));
}

std::unique_ptr<Graph> ImportTfGraph(const tensorflow::GraphDef& graph_def) {
  if (graph_def.node_size() == 0) throw Exception(VTL_ERROR_BAD_MODEL) << "The graph has no nodes";
  CheckConstantExpansion(graph_def);
  auto graph = std::make_unique<Graph>();
  TfGraphImporter importer(graph_def, *graph);
  while (importer.remaining > 0) {
    const int32_t consumed = importer.ConvertNode();
    // Both counters move by the same amount, so their sum stays the node count. A converter that
    // returns 2 takes 5 nodes at index 1 from 4 remaining to 2, at index 3.
    importer.current += consumed;
    importer.remaining -= consumed;
  }
  return graph;
}

int32_t TfGraphImporter::ConvertNode() {
  const tensorflow::NodeDef& node = Node();
  return ConvertNodeWithPrefix(node.name(), node.op(), [&]() -> int32_t {
    const auto& converters = TfOpConverters();
    auto converter = converters.find(node.op());
    if (converter != converters.end()) return converter->second(*this);
    if (vtl_op_type code = FindGraphOpType(node.op())) return CreateCustomOperation(code);
    throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << node.op();
  });
}

int32_t TfGraphImporter::CreateCustomOperation(vtl_op_type code) {
  const tensorflow::NodeDef& node = Node();
  std::vector<GraphNode*> inputs = GetInputs(node.input_size());
  const auto& attributes = node.attr();
  // A lone "_output_shapes" is tolerated; other attributes are refused because the description
  // below has no place for them.
  if (!attributes.empty() &&
      (attributes.size() != 1 || attributes.begin()->first != "_output_shapes")) {
    std::vector<std::string> names;
    for (const auto& [name, value] : attributes) names.push_back(name);
    throw Exception(VTL_ERROR_BAD_MODEL)
        << "Unexpected custom op attribute(s): " << Join{&names, ", "};
  }
  // Kept in a local because the description points into this buffer until AddOperation returns.
  const std::vector<vtl_op> handles = OpHandles(inputs);
  vtl_op_desc desc = MakeDesc(code, node.name());
  desc.custom.num_inputs = handles.size();
  desc.custom.inputs = handles.data();
  AddOperation(desc);
  return 1;
}

}  // namespace VTL
