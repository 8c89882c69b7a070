/*
 * Defines the constant lists that checks elsewhere hold a layout or data type against. The header
 * declares them extern, which gives these const objects external linkage, so one copy serves every
 * user. They are filled during start-up, so a static initializer in another source file cannot
 * count on finding them ready.
 */
#include "graph/allowed_sets.h"

namespace VTL {

// Written out by hand, so a layout added to the enum has to be entered here too.
const std::vector<vtl_layout> AllLayouts = {
    VTL_LAYOUT_NHWC, VTL_LAYOUT_NCHW, VTL_LAYOUT_HWIO, VTL_LAYOUT_OIHW, VTL_LAYOUT_CHW,
    VTL_LAYOUT_HWC,  VTL_LAYOUT_NC,   VTL_LAYOUT_HW,   VTL_LAYOUT_C,    VTL_LAYOUT_SCALAR};
const std::vector<vtl_layout> DataLayouts = {VTL_LAYOUT_NHWC, VTL_LAYOUT_NCHW, VTL_LAYOUT_CHW,
                                             VTL_LAYOUT_HWC,  VTL_LAYOUT_NC,   VTL_LAYOUT_HW,
                                             VTL_LAYOUT_C};
const std::vector<vtl_layout> ImageLayouts = {VTL_LAYOUT_NHWC, VTL_LAYOUT_NCHW};
const std::vector<vtl_layout> FilterLayouts = {VTL_LAYOUT_HWIO, VTL_LAYOUT_OIHW};
const std::vector<vtl_layout> ChannelLayouts = {VTL_LAYOUT_C};
const std::vector<vtl_layout> ScalarLayouts = {VTL_LAYOUT_SCALAR};
const std::vector<vtl_layout> ScalarOrChannelLayouts = {VTL_LAYOUT_SCALAR, VTL_LAYOUT_C};
const std::vector<vtl_layout> ChannelOrImageLayouts = {VTL_LAYOUT_C, VTL_LAYOUT_NHWC,
                                                       VTL_LAYOUT_NCHW};

const std::vector<vtl_dtype> AllDataTypes = {VTL_DTYPE_FLOAT32, VTL_DTYPE_FLOAT16, VTL_DTYPE_INT32,
                                             VTL_DTYPE_INT16,   VTL_DTYPE_INT8,    VTL_DTYPE_UINT32,
                                             VTL_DTYPE_UINT16,  VTL_DTYPE_UINT8};
const std::vector<vtl_dtype> FloatOrInt32DataTypes = {VTL_DTYPE_FLOAT32, VTL_DTYPE_FLOAT16,
                                                      VTL_DTYPE_INT32};
const std::vector<vtl_dtype> FloatDataTypes = {VTL_DTYPE_FLOAT32, VTL_DTYPE_FLOAT16};
// Unlike FloatOrInt32DataTypes, this leaves out float16 and puts int32 first, so the two cannot
// stand in for each other.
const std::vector<vtl_dtype> Int32OrFloat32DataTypes = {VTL_DTYPE_INT32, VTL_DTYPE_FLOAT32};
const std::vector<vtl_dtype> Int32DataTypes = {VTL_DTYPE_INT32};
const std::vector<vtl_dtype> UInt8DataTypes = {VTL_DTYPE_UINT8};

}  // namespace VTL
