// The sets of layouts and data types that the converters' checks allow, each named by what it
// allows and listed in the order its refusal message gives.
#pragma once

#include <vector>

#include "vtl/vtl.h"

namespace VTL {

// All ten layouts.
extern const std::vector<vtl_layout> AllLayouts;
// Every layout but the filter layouts and Scalar.
extern const std::vector<vtl_layout> DataLayouts;
extern const std::vector<vtl_layout> ImageLayouts;            // NHWC, NCHW
extern const std::vector<vtl_layout> FilterLayouts;           // HWIO, OIHW
extern const std::vector<vtl_layout> ChannelLayouts;          // C
extern const std::vector<vtl_layout> ScalarLayouts;           // Scalar
extern const std::vector<vtl_layout> ScalarOrChannelLayouts;  // Scalar, C
extern const std::vector<vtl_layout> ChannelOrImageLayouts;   // C, NHWC, NCHW

// The eight element types.
extern const std::vector<vtl_dtype> AllDataTypes;
extern const std::vector<vtl_dtype> FloatOrInt32DataTypes;    // float32, float16, int32
extern const std::vector<vtl_dtype> FloatDataTypes;           // float32, float16
extern const std::vector<vtl_dtype> Int32OrFloat32DataTypes;  // int32, float32
extern const std::vector<vtl_dtype> Int32DataTypes;           // int32
extern const std::vector<vtl_dtype> UInt8DataTypes;           // uint8

}  // namespace VTL
