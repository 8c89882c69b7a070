// A fixture for the ONNX converters: records of the imported operations and refused models.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "ops/abstract_op.h"
#include "tests/support/onnx_builder.h"
#include "tests/support/status.h"

namespace vtl_test {

// A model that both formats must refuse with the status and the whole last error.
struct OnnxRefusal {
  const char* what;
  void (*build)(OnnxBuilder& model);
  vtl_status status;
  std::string message;
};

class OnnxConvertTest : public OnnxImportTest {
 protected:
  // The record of the named operation as P or one of its bases.
  template <class P>
  const P& Record(const std::string& name) const {
    return dynamic_cast<const P&>(Node(name)->op->GetParams());
  }
  // The tensor that records of consumers point at: output port 0 of the named operation.
  const VTL::AbstractTensor* Out(const std::string& name) const {
    return Node(name)->op->GetOutput(0);
  }
  void ExpectRefused(const std::vector<OnnxRefusal>& cases) {
    for (const OnnxRefusal& c : cases) {
      Reset();
      c.build(model_);
      EXPECT_TRUE(Fails(LoadBoth(), c.status, c.message)) << c.what;
      EXPECT_EQ(graph_, nullptr) << c.what;
    }
  }
  // A fresh model for the next case of a table.
  void Reset() {
    Release();
    model_ = OnnxBuilder();
  }
};

// Little-endian bytes of values, as Const data holds them.
template <class T>
std::vector<uint8_t> Bytes(const std::vector<T>& values) {
  std::vector<uint8_t> bytes(values.size() * sizeof(T));
  if (!bytes.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

// x (NCHW float), then one node of the type with the attributes, named y.
template <class F>
void OneNode(OnnxBuilder& m, const char* op_type, F&& attributes,
             const std::vector<std::string>& inputs = {"x"}) {
  m.Input("x");
  attributes(m.Node(op_type, inputs, {"y"}));
}

}  // namespace vtl_test
