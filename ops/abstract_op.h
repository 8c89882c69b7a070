// Graph operations: the interface, the class template over parameter records, caller-defined ops.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "base/exception.h"
#include "base/std_errors.h"
#include "ops/params.h"
#include "ops/tensor.h"

namespace VTL {

class AbstractOp {
 public:
  virtual ~AbstractOp() = default;
  virtual const std::string& GetName() const = 0;
  virtual vtl_op_type GetType() const = 0;
  virtual const BasicParams& GetParams() const = 0;
  virtual vtl_dtype GetOutputDataType(uint32_t port) const = 0;
  virtual vtl_layout GetOutputLayout(uint32_t port) const = 0;
  virtual AbstractTensor* GetOutput(uint32_t port) = 0;

  // Set by the graph that holds the operation: its node's place in the graph's storage, while
  // the node is filed under the operation's name, so that a handle finds its node at once.
  static constexpr uint32_t kNotPlaced = 0x7FFFFFFFu;
  uint32_t graph_position : 31 = kNotPlaced;
  // Built in the graph's own memory, which the graph gives back itself.
  uint32_t in_graph_memory : 1 = 0;
};

// Destroys an operation, giving its memory back unless it lives in a graph's own memory.
struct OpDeleter {
  void operator()(AbstractOp* op) const noexcept {
    if (op->in_graph_memory)
      op->~AbstractOp();
    else
      delete op;
  }
};
using OpPtr = std::unique_ptr<AbstractOp, OpDeleter>;

// -110 "Bad port index: <port>, must less than: <count>".
[[noreturn]] void ThrowBadPort(uint32_t port, uint32_t count);

// Built complete and never changed, copied or moved: its outputs point back at it.
template <class P>
class AbstractOpWithParams : public AbstractOp {
 public:
  // The record is moved in once, from the builder.
  AbstractOpWithParams(P&& record, vtl_op_type code) : type(code), params(std::move(record)) {
    if (type == 0) throw Exception(VTL_ERROR_INTERNAL) << "Bad operation type";
    outputs.reserve(params.output_layouts.size());
    for (size_t i = 0; i < params.output_layouts.size(); ++i) outputs.emplace_back(this);
  }
  AbstractOpWithParams(const AbstractOpWithParams&) = delete;
  AbstractOpWithParams& operator=(const AbstractOpWithParams&) = delete;
  ~AbstractOpWithParams() override = default;

  const std::string& GetName() const override { return params.name; }
  vtl_op_type GetType() const override { return type; }
  const BasicParams& GetParams() const override { return params; }
  vtl_dtype GetOutputDataType(uint32_t port) const override {
    CheckPort(port);
    if (port >= params.output_dtypes.size()) ThrowInvalidVectorSubscript();
    return static_cast<vtl_dtype>(params.output_dtypes[port]);
  }
  vtl_layout GetOutputLayout(uint32_t port) const override {
    CheckPort(port);
    return static_cast<vtl_layout>(params.output_layouts[port]);
  }
  AbstractTensor* GetOutput(uint32_t port) override {
    CheckPort(port);
    return &outputs[port];
  }

  void CheckPort(uint32_t port) const {
    const uint32_t count = static_cast<uint32_t>(outputs.size());
    if (port >= count) [[unlikely]]
      ThrowBadPort(port, count);
  }

  // The type code first: it fills the space the base leaves after its own fields.
  vtl_op_type type;
  P params;
  SmallVector<AbstractTensor, 1> outputs;
};

// An operation of a caller-registered type; it behaves exactly as its base.
class AbstractCustomOp : public AbstractOpWithParams<CustomParams> {
 public:
  AbstractCustomOp(CustomParams&& record, vtl_op_type code)
      : AbstractOpWithParams(std::move(record), code) {}
  ~AbstractCustomOp() override = default;
};

// The operation's record as P; -140 "Requested params for <P's type>, having params for <type>".
template <class P>
const P& GetParamsAs(const AbstractOp& op) {
  const BasicParams& params = op.GetParams();
  // Nearly always the record is exactly P, which needs no search of the class tree.
  if (typeid(params) == typeid(P)) return static_cast<const P&>(params);
  const P* record = dynamic_cast<const P*>(&params);
  if (!record)
    throw Exception(VTL_ERROR_INTERNAL) << "Requested params for " << ParamsCode<P>::value
                                        << ", having params for " << op.GetType();
  return *record;
}

}  // namespace VTL
