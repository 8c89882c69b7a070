/*
 * Gives library tensors access to the accelerator runtime's buffers. A tensor starts with only a
 * description and a runtime shape and type; BindBuffer then points it at a model's buffer, or
 * Allocate creates one it owns. Mapping and copying go through Buffer, which yields null once the
 * model behind a bound buffer has been released.
 */
#include "runtime/oru/oru_tensor.h"

#include "base/exception.h"
#include "base/layouts.h"
#include "oru/oru_tensor_buffer.h"
#include "runtime/oru/data_types.h"
#include "runtime/oru/trace_scope.h"

namespace VTL::ORU {

namespace {

// Dimensions the runtime's shape takes from the info: none for scalar and unknown layouts.
size_t ShapeRank(vtl_layout layout) {
  const LayoutRow* row = FindLayout(layout);
  return row ? row->info.num_dims : 0;
}

}  // namespace

// The runtime shape and type are kept for Allocate, while SetDesc stores the library's description
// and throws if a used dimension is 0.
Tensor::Tensor(const vtl_tensor_info& info) {
  for (size_t i = 0; i < ShapeRank(info.layout); ++i) {
    shape_.push_back(static_cast<int32_t>(info.shape[i]));
  }
  ToRuntimeDataType(info.dtype, data_type_);
  TensorDesc desc;
  desc.info = info;
  desc.rank = GetLayoutNumDims(info.layout);
  desc.Update();
  SetDesc(std::move(desc));
}

Tensor::~Tensor() {
  DropOwnBuffer();
}

// Deletes only a buffer made by Allocate; a bound one belongs to the model's graph. Clearing both
// fields makes a repeated call harmless.
void Tensor::DropOwnBuffer() {
  if (owns_buffer_) delete buffer_;
  buffer_ = nullptr;
  owns_buffer_ = false;
}

void Tensor::BindBuffer(const std::string& name, lode::TensorBuffer* buffer,
                        std::weak_ptr<void> owner) {
  DropOwnBuffer();
  name_ = name;
  buffer_ = buffer;
  owner_ = std::move(owner);
}

void Tensor::Allocate(const std::string& name) {
  DropOwnBuffer();
  name_ = name;
  owner_.reset();
  buffer_ = new ::ORU::OruTensorBuffer(pim::Tensor::create(name_, shape_, data_type_));
  owns_buffer_ = true;
}

lode::TensorBuffer* Tensor::Buffer() const {
  // An owned buffer has no owner to expire, so the expiry test applies only to bound ones.
  if (!buffer_ || (!owns_buffer_ && owner_.expired())) return nullptr;
  return buffer_;
}

void* Tensor::DoMap(size_t* size) {
  lode::TensorBuffer* buffer = Buffer();
  // Without a live buffer the result is null and size is left unwritten.
  if (!buffer) return nullptr;
  auto [data, bytes] = buffer->get_data({});
  if (size) *size = bytes;
  return data;
}

void Tensor::DoUnmap(void*) {}

void Tensor::DoCopy(TensorBase& dst) {
  auto* destination = dynamic_cast<Tensor*>(&dst);
  if (!destination) {
    throw Exception(VTL_ERROR_INTERNAL) << "Destination tensor is created with non ORU context";
  }
  lode::TensorBuffer* to = destination->Buffer();
  if (!to) throw Exception(VTL_ERROR_INTERNAL) << "Destination tensor is not allocated";
  lode::TensorBuffer* from = Buffer();
  if (!from) throw Exception(VTL_ERROR_INTERNAL) << "Source tensor is not allocated";
  // The base class compares descriptions only, so the byte counts the runtime reports are compared
  // here before the copy.
  if (from->get_data({}).second != to->get_data({}).second) {
    throw Exception(VTL_ERROR_INTERNAL) << "Destination tensor is not of the same size";
  }
  lode::TensorBuffer::copy_tensor_buffer(from, to);
}

}  // namespace VTL::ORU
