// Builders: a filled record becomes an operation of its type.
#pragma once

#include <memory>
#include <utility>

#include "ops/abstract_op.h"
#include "ops/params.h"

namespace VTL {

// The type code is the catalogue code of P.
template <class P>
std::unique_ptr<AbstractOpWithParams<P>> MakeOperation(P&& params) {
  return std::make_unique<AbstractOpWithParams<P>>(std::move(params), ParamsCode<P>::value);
}

template <class P>
std::unique_ptr<AbstractOp> MakeAbstractOperation(P&& params) {
  return MakeOperation(std::move(params));
}

// The type code is the registered code that the description names.
std::unique_ptr<AbstractCustomOp> MakeCustomOperation(CustomParams&& params,
                                                      const vtl_op_desc& desc);

// The packaged-model operation (type 3000), one output per entry of output_layouts.
std::unique_ptr<AbstractOp> CreateQModelOperation(QModelParams&& params);

}  // namespace VTL
