// GraphDef pads and resizes: paddings spread over the axes, the pad value in the constant's own
// type, and the modes and corners refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/tf_convert_test.h"

namespace vtl_test {
namespace {

using Vec = std::vector<int32_t>;

// The constant has one row per axis of x, each holding begin and end: {0, 0}, {1, 2}, {3, 4}, {0,
// 0}. Pad operations take it as their second input.
void PadInputs(TfGraph& g) {
  g.Placeholder("x");
  g.Int32Const("paddings", {4, 2}, {0, 0, 1, 2, 3, 4, 0, 0});
}

// The align_corners attribute is left for each case to set, because a resize without it is refused
// and one case relies on that.
TfNode Resize(TfGraph& g, const std::string& op = "ResizeNearestNeighbor") {
  g.Placeholder("x");
  g.Int32Const("size", {2}, {16, 16});
  return g.Node("big", op, {"x", "size"});
}

TEST(TfConvertPadResizeTest, MainPaths) {
  const TfCase cases[] = {
      {"pads per axis, the mode by operation",
       [](TfGraph& g) {
         PadInputs(g);
         g.Node("pad", "Pad", {"x", "paddings"});
         g.Node("mirror", "MirrorPad", {"x", "paddings"}).String("mode", "REFLECT");
       },
       [](vtl_graph graph) {
         const auto& pad = RecordOf<VTL::PadParams>(graph, "pad");
         EXPECT_EQ(ProducerOf(pad.input), "x");
         // The begins are the first column of the paddings and the ends the second. All four axes
         // are kept, unlike the two spatial entries of a convolution's pads.
         EXPECT_EQ(pad.pads_begin, (Vec{0, 1, 3, 0}));
         EXPECT_EQ(pad.pads_end, (Vec{0, 2, 4, 0}));
         // Pad gives mode 1 and MirrorPad with REFLECT gives mode 3. Pad has no value input, so
         // its value is 0.
         EXPECT_EQ(pad.mode, 1u);
         EXPECT_EQ(pad.value, 0.0f);
         const auto& mirror = RecordOf<VTL::PadParams>(graph, "mirror");
         EXPECT_EQ(mirror.mode, 3u);
         EXPECT_EQ(mirror.pads_end, (Vec{0, 2, 4, 0}));
       }},
      {"the pad value read in the constant's type",
       [](TfGraph& g) {
         PadInputs(g);
         // Three scalars of different types feed the same float field, so each has to be converted
         // by value and not by copying its bits.
         g.FloatConst("one", {}, {1.0f});
         g.Int32Const("seven", {}, {7});
         // The length of 2 is needed because the first byte is zero and would otherwise end the
         // string at once. The bytes are little-endian, 0x3E00: exponent field 15 gives 2^0 and
         // the fraction is 512/1024, so the value is 1.5.
         g.Const("half", ContentTensor(tensorflow::DT_HALF, {}, std::string("\x00\x3e", 2)));
         for (const char* value : {"one", "seven", "half"})
           g.Node(std::string("pad_") + value, "PadV2", {"x", "paddings", value});
       },
       [](vtl_graph graph) {
         EXPECT_EQ(RecordOf<VTL::PadParams>(graph, "pad_one").value, 1.0f);
         EXPECT_EQ(RecordOf<VTL::PadParams>(graph, "pad_seven").value, 7.0f);
         EXPECT_EQ(RecordOf<VTL::PadParams>(graph, "pad_half").value, 1.5f);
         EXPECT_EQ(RecordOf<VTL::PadParams>(graph, "pad_one").mode, 1u);
       }},
      {"resizes by size",
       [](TfGraph& g) {
         Resize(g).Bool("align_corners", false);
         // The second resize reuses the x and size that Resize has already added. It also shows
         // that half_pixel_centers set to true is accepted.
         g.Node("smooth", "ResizeBicubic", {"x", "size"})
             .Bool("align_corners", false)
             .Bool("half_pixel_centers", true);
       },
       [](vtl_graph graph) {
         const auto& nearest = RecordOf<VTL::ResizeNearestParams>(graph, "big");
         EXPECT_EQ(ProducerOf(nearest.input), "x");
         EXPECT_EQ(ProducerOf(nearest.sizes), "size");
         // The target is held as sizes, and the alternative scales input stays null.
         EXPECT_EQ(nearest.scales, nullptr);
         EXPECT_EQ(OpNamed(graph, "smooth").GetType(), VTL_OP_RESIZE_BICUBIC);
         EXPECT_EQ(ProducerOf(RecordOf<VTL::ResizeBicubicParams>(graph, "smooth").sizes), "size");
       }},
  };
  ExpectLoads(cases);
}

TEST(TfConvertPadResizeTest, Refusals) {
  const TfRefusal cases[] = {
      {"six paddings on four axes",
       [](TfGraph& g) {
         // PadInputs always makes eight values, so this case builds its own. Three rows of two
         // give 6, while the four axes of x need 4 * 2 = 8.
         g.Placeholder("x");
         g.Int32Const("paddings", {3, 2}, {0, 0, 1, 1, 2, 2});
         g.Node("pad", "Pad", {"x", "paddings"});
       },
       VTL_ERROR_BAD_PARAMETER, "Bad num_dims parameter: 6, expected: 8"},
      {"symmetric mode",
       [](TfGraph& g) {
         PadInputs(g);
         g.Node("pad", "MirrorPad", {"x", "paddings"}).String("mode", "SYMMETRIC");
       },
       VTL_ERROR_BAD_PARAMETER, "symmetric pad mode is not supported"},
      {"computed paddings",
       [](TfGraph& g) {
         // The placeholder has the right type and eight elements, so the refusal can only come
         // from its not being a constant: the paddings must be known when the graph is loaded.
         g.Placeholder("x");
         g.Placeholder("paddings", {8}, tensorflow::DT_INT32);
         g.Node("pad", "Pad", {"x", "paddings"});
       },
       VTL_ERROR_INTERNAL, "Requested params for Const, having params for Placeholder"},
      {"computed pad value",
       [](TfGraph& g) {
         // The paddings are valid here, and the value is a float scalar that is not a constant, so
         // it is refused in the same way.
         PadInputs(g);
         g.Placeholder("value", {}, tensorflow::DT_FLOAT);
         g.Node("pad", "PadV2", {"x", "paddings", "value"});
       },
       VTL_ERROR_INTERNAL, "Requested params for Const, having params for Placeholder"},
      {"pad v2 without a value",
       [](TfGraph& g) {
         // PadV2 needs its value as a third input and does not fall back to zero as Pad does.
         PadInputs(g);
         g.Node("pad", "PadV2", {"x", "paddings"});
       },
       VTL_ERROR_INTERNAL, "Expected 3 inputs, got 2: x, paddings"},
      {"aligned corners", [](TfGraph& g) { Resize(g).Bool("align_corners", true); },
       VTL_ERROR_UNSUPPORTED_DATA, "align_corners is unsupported"},
      {"corners not said", [](TfGraph& g) { Resize(g, "ResizeBicubic"); }, VTL_ERROR_INTERNAL,
       "Attribute not found: align_corners"},
  };
  ExpectRefusals(cases);
}

}  // namespace
}  // namespace vtl_test
