/*
 * Gives the number of dimensions of a layout.
 */
#include "base/layouts.h"

namespace VTL {

uint64_t GetLayoutNumDims(vtl_layout layout) {
  switch (layout) {
    case VTL_LAYOUT_UNDEFINED:
    case VTL_LAYOUT_SCALAR:
      return 0;
    case VTL_LAYOUT_C:
      return 1;
    case VTL_LAYOUT_HW:
    case VTL_LAYOUT_NC:
      return 2;
    case VTL_LAYOUT_CHW:
    case VTL_LAYOUT_HWC:
      return 3;
    case VTL_LAYOUT_NCHW:
    case VTL_LAYOUT_NHWC:
    case VTL_LAYOUT_OIHW:
    case VTL_LAYOUT_HWIO:
      return 4;
  }
  // Reached only by codes the switch does not list, since each case returns; undefined and scalar
  // layouts both give 0 instead.
  return 5;
}

}  // namespace VTL
