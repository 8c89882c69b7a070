// Test hooks of the stand-in tensor runtime; not part of the installed headers.
#pragma once

#include <cstdint>

#include "halvo/export.h"

namespace pim::testing {

// While set, pim::Attrs::create returns null.
HALVO_API void SetAttrsCreateFails(bool fails);

// Objects of the runtime alive now.
HALVO_API int LiveAttrs();
HALVO_API int LiveTensors();
HALVO_API int LiveTensorBuffers();

// Bytes of tensor memory allocated since the process started, freed or not.
HALVO_API uint64_t TensorBytesAllocated();

}  // namespace pim::testing
