// Window attributes shared by the convolutions and poolings: padding, strides and bias.
#pragma once

#include <string>
#include <vector>

#include "import/common/narrow.h"
#include "import/onnx/onnx_importer.h"

namespace VTL {

// The padding code of "auto_pad", and the explicit pads of "pads" only for 605.
template <class Variant>
void ReadOnnxPadding(OnnxGraphImporter& importer, GraphNode* input, Variant& fields) {
  std::vector<uint32_t> begin, end;
  importer.GetPadding(input->op->GetOutputLayout(0), fields.padding, begin, end);
  if (fields.padding != VTL_PADDING_EXPLICIT) return;
  OnnxGraphImporter::CopyPair(begin, fields.pads_begin);
  OnnxGraphImporter::CopyPair(end, fields.pads_end);
}

// The pair of an optional list attribute; left 0, 0 when it is absent.
inline void ReadOptionalPair(const onnx::NodeProto& node, const std::string& name,
                             int32_t (&values)[2]) {
  if (const onnx::AttributeProto* attribute = OnnxGraphImporter::FindAttribute(node, name))
    OnnxGraphImporter::ReadAttributePair(*attribute, values);
}

template <bool kTranspose>
auto& ConvolutionFields(vtl_op_desc& desc) {
  if constexpr (kTranspose)
    return desc.conv_transpose;
  else
    return desc.conv;
}

// Conv and ConvTranspose: data, weights and an optional bias that a BiasAdd adds after the
// convolution; later consumers of the node's output receive the BiasAdd.
template <bool kTranspose>
int32_t ConvertOnnxConvolution(OnnxGraphImporter& importer, vtl_op_type type) {
  const std::string& name = importer.GetOutputName(0);
  importer.AddInitializerInputs(false);
  const std::vector<GraphNode*> inputs = importer.GetInputs(-1);
  if (inputs.size() < 2) {
    const std::vector<std::string> names = importer.GetInputNames(0);
    throw Exception(VTL_ERROR_BAD_PARAMETER)
        << "Expected " << 2 << " inputs, got " << names.size() << ": " << Join{&names, ", "};
  }
  const onnx::NodeProto& node = importer.GetNode();
  vtl_op_desc desc{};
  desc.op_type = type;
  desc.op_name = name.c_str();
  auto& fields = ConvolutionFields<kTranspose>(desc);
  fields.input = OpHandle(inputs[0]);
  fields.weights = OpHandle(inputs[1]);
  OnnxGraphImporter::ReadAttributePair(importer.GetAttribute("strides"), fields.strides);
  ReadOptionalPair(node, "dilations", fields.dilations);
  const onnx::AttributeProto* group = OnnxGraphImporter::FindAttribute(node, "group");
  fields.groups = group ? NarrowCast<uint32_t>(group->i()) : 1;
  if constexpr (kTranspose) {
    ReadOptionalPair(node, "output_shape", fields.output_shape);
    ReadOptionalPair(node, "output_padding", fields.output_padding);
  }
  ReadOnnxPadding(importer, inputs[0], fields);
  GraphNode* convolution = importer.AddOperation(desc);
  if (inputs.size() == 2) return 1;
  const std::string bias_name = name + "/BiasAdd";
  vtl_op_desc bias{};
  bias.op_type = VTL_OP_BIAS_ADD;
  bias.op_name = bias_name.c_str();
  bias.bias_add.input = OpHandle(convolution);
  bias.bias_add.bias = OpHandle(inputs[2]);
  importer.ForwardNode(convolution, importer.AddOperation(bias));
  return 1;
}

}  // namespace VTL
