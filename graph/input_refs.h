// The input references of each parameter record, in the order of an operation's input nodes.
#pragma once

#include <vector>

#include "ops/params.h"

namespace VTL {

using Ref = const AbstractTensor*;
using Refs = std::vector<Ref*>;

// The input references of each record, in the order of the copy's input nodes.
inline Refs InputRefs(BasicParams&) {
  return {};
}
inline Refs InputRefs(UnaryOpParams& p) {
  return {&p.input};
}
inline Refs InputRefs(BinaryOpParams& p) {
  return {&p.input1, &p.input2};
}
inline Refs InputRefs(ConvParams& p) {
  return {&p.input, &p.weights};
}
inline Refs InputRefs(ResizeParams& p) {
  return {&p.input, &p.sizes, &p.scales};
}
inline Refs InputRefs(AssignParams& p) {
  return {&p.variable, &p.value};
}
inline Refs InputRefs(BiasAddParams& p) {
  return {&p.input, &p.bias};
}
inline Refs InputRefs(BatchNormParams& p) {
  return {&p.input, &p.mean, &p.variance, &p.scale, &p.bias};
}
inline Refs InputRefs(QuantizeLinearParams& p) {
  return {&p.input, &p.scale, &p.zero_point};
}
inline Refs InputRefs(FillParams& p) {
  return {&p.shape, &p.value};
}
inline Refs InputRefs(ReshapeParams& p) {
  return {&p.input, &p.shape};
}
inline Refs InputRefs(SliceParams& p) {
  return {&p.input, &p.axes, &p.starts, &p.ends, &p.steps};
}
inline Refs InputRefs(GemmParams& p) {
  return {&p.a, &p.b, &p.c};
}
inline Refs InputRefs(VariableParams& p) {
  return {&p.value};
}
inline Refs ListRefs(std::vector<Ref>& list) {
  Refs refs;
  refs.reserve(list.size() + 1);
  for (Ref& ref : list) refs.push_back(&ref);
  return refs;
}
inline Refs InputRefs(ConcatParams& p) {
  Refs refs = ListRefs(p.inputs);
  refs.push_back(&p.axis);
  return refs;
}
inline Refs InputRefs(StackParams& p) {
  return ListRefs(p.inputs);
}
inline Refs InputRefs(CustomParams& p) {
  return ListRefs(p.inputs);
}

// A Port keeps selecting its port of the producer's copy; every other input is output 0.
inline uint32_t SelectedPort(const BasicParams&) {
  return 0;
}
inline uint32_t SelectedPort(const PortParams& p) {
  return p.port;
}

}  // namespace VTL
