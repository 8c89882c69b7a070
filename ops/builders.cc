/*
 * Holds the two builders that aren't templates; custom operations take their code from the
 * description, since ParamsCode<CustomParams> is one fixed value.
 */
#include "ops/builders.h"

namespace VTL {

std::unique_ptr<AbstractCustomOp> MakeCustomOperation(CustomParams&& params,
                                                      const vtl_op_desc& desc) {
  return std::make_unique<AbstractCustomOp>(std::move(params), desc.op_type);
}

std::unique_ptr<AbstractOp> CreateQModelOperation(QModelParams&& params) {
  return MakeOperation(std::move(params));
}

}  // namespace VTL
