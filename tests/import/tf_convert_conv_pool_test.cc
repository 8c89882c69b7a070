// GraphDef convolution and pooling converters: the height and width entries of the per-axis
// attributes, explicit pads, and the refusal of short or missing attributes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/tf_convert_test.h"

namespace vtl_test {
namespace {

using Vec = std::vector<int32_t>;

// A convolution of the image x by the HWIO filter w.
TfNode Conv(TfGraph& g, const std::string& op = "Conv2D", const std::string& padding = "SAME") {
  // Cases that call this helper must not add their own x or w, since both are already in the
  // graph.
  g.Placeholder("x");
  // The 108 values are 3 * 3 * 3 * 4, one for each element of the shape, so the count has to
  // change with the shape.
  g.FloatConst("w", {3, 3, 3, 4}, std::vector<float>(108, 0.5f));
  // Only the two middle strides reach the record: {1, 2, 2, 1} becomes {2, 2}. The node is
  // returned so that a case can chain further attributes or pass it to Without to drop one set
  // here. Dilations and data_format are left unset on purpose, because cases depend on their
  // absence.
  return g.Node("conv", op, {"x", "w"}).String("padding", padding).Ints("strides", {1, 2, 2, 1});
}

// Sets all three attributes that the pooling cases need, so a refusal case first removes one with
// Without and then sets its bad value.
TfNode Pool(TfGraph& g, const std::string& op = "MaxPool", const std::string& padding = "VALID") {
  g.Placeholder("x");
  return g.Node("pool", op, {"x"})
      .Ints("ksize", {1, 3, 3, 1})
      .Ints("strides", {1, 2, 2, 1})
      .String("padding", padding);
}

TEST(TfConvertConvPoolTest, MainPaths) {
  const TfCase cases[] = {
      {"same padding without data format or dilations", [](TfGraph& g) { Conv(g); },
       [](vtl_graph graph) {
         const auto& conv = RecordOf<VTL::ConvParams>(graph, "conv");
         EXPECT_EQ(OpNamed(graph, "conv").GetType(), VTL_OP_CONV2D);
         EXPECT_EQ(ProducerOf(conv.input), "x");
         EXPECT_EQ(ProducerOf(conv.weights), "w");
         // The plain "SAME" of GraphDef becomes the upper variant.
         EXPECT_EQ(conv.padding, VTL_PADDING_SAME_UPPER);
         EXPECT_EQ(conv.strides, (Vec{2, 2}));
         // With no dilations attribute the record still holds one entry per spatial axis, each 1,
         // rather than an empty vector.
         EXPECT_EQ(conv.dilations, (Vec{1, 1}));
         EXPECT_TRUE(conv.pads_begin.empty());
         EXPECT_EQ(conv.groups, 1u);
       }},
      {"valid padding and dilations",
       [](TfGraph& g) {
         // Height and width differ here so that a swap would show: {1, 2, 3, 1} must give {2, 3},
         // not {3, 2}.
         Conv(g, "Conv2D", "VALID").Ints("dilations", {1, 2, 3, 1});
       },
       [](vtl_graph graph) {
         const auto& conv = RecordOf<VTL::ConvParams>(graph, "conv");
         EXPECT_EQ(conv.padding, VTL_PADDING_VALID);
         EXPECT_EQ(conv.dilations, (Vec{2, 3}));
       }},
      {"explicit pads take the NHWC positions whatever the data format",
       [](TfGraph& g) {
         // The paddings are begin and end pairs per axis: {0, 0}, {1, 2}, {3, 4}, {0, 0}. Pairs 1
         // and 2 are taken, giving begins {1, 3} and ends {2, 4}. Reading them by the NCHW format
         // would take pairs 2 and 3 and give begins {3, 0}.
         Conv(g, "Conv2D", "EXPLICIT")
             .String("data_format", "NCHW")
             .Ints("explicit_paddings", {0, 0, 1, 2, 3, 4, 0, 0});
       },
       [](vtl_graph graph) {
         const auto& conv = RecordOf<VTL::ConvParams>(graph, "conv");
         EXPECT_EQ(conv.padding, VTL_PADDING_EXPLICIT);
         EXPECT_EQ(conv.pads_begin, (Vec{1, 3}));
         EXPECT_EQ(conv.pads_end, (Vec{2, 4}));
       }},
      {"depthwise convolution", [](TfGraph& g) { Conv(g, "DepthwiseConv2dNative"); },
       [](vtl_graph graph) {
         EXPECT_EQ(OpNamed(graph, "conv").GetType(), VTL_OP_CONV2D_DEPTHWISE);
         // The depthwise form has its own record type, and its groups field stays at 1 whatever
         // the filter's channel count.
         EXPECT_EQ(RecordOf<VTL::Conv2DDepthwiseParams>(graph, "conv").groups, 1u);
       }},
      {"max pool", [](TfGraph& g) { Pool(g); },
       [](vtl_graph graph) {
         const auto& pool = RecordOf<VTL::MaxPoolParams>(graph, "pool");
         EXPECT_EQ(ProducerOf(pool.input), "x");
         EXPECT_EQ(pool.kernel_size, (Vec{3, 3}));
         EXPECT_EQ(pool.strides, (Vec{2, 2}));
         EXPECT_EQ(pool.padding, VTL_PADDING_VALID);
         EXPECT_EQ(pool.ceil_mode, 0u);
       }},
      {"an explicit pool reads no pads",
       [](TfGraph& g) {
         // The paddings are non-zero so that ignoring them is visible in the zeros expected below.
         // No data_format is set either, and the pool still loads, whereas an explicit convolution
         // is refused without one.
         Pool(g, "AvgPool", "EXPLICIT").Ints("explicit_paddings", {0, 0, 1, 1, 1, 1, 0, 0});
       },
       [](vtl_graph graph) {
         const auto& pool = RecordOf<VTL::AvgPoolParams>(graph, "pool");
         EXPECT_EQ(pool.padding, VTL_PADDING_EXPLICIT);
         // The pads are one zero per spatial axis, not empty as they are for a convolution with
         // same padding.
         EXPECT_EQ(pool.pads_begin, (Vec{0, 0}));
         EXPECT_EQ(pool.pads_end, (Vec{0, 0}));
       }},
  };
  ExpectLoads(cases);
}

TEST(TfConvertConvPoolTest, Refusals) {
  // Each row gives a graph builder, the status and the message. The number in a "Bad ...
  // parameter" message is the count of entries found, so strides {1} report 1, and an integer
  // where a list is expected reports 0.
  const TfRefusal cases[] = {
      {"short strides", [](TfGraph& g) { Without(Conv(g), "strides").Ints("strides", {1}); },
       VTL_ERROR_BAD_PARAMETER, "Bad strides parameter: 1"},
      {"short dilations",
       [](TfGraph& g) {
         // Conv sets no dilations, so nothing has to be removed first.
         Conv(g).Ints("dilations", {1, 2});
       },
       VTL_ERROR_BAD_PARAMETER, "Bad dilations parameter: 2"},
      {"short kernel",
       [](TfGraph& g) {
         // The old ksize goes first, so the node carries just the two-entry list.
         Without(Pool(g), "ksize").Ints("ksize", {1, 3});
       },
       VTL_ERROR_BAD_PARAMETER, "Bad ksize parameter: 2"},
      {"pool strides of another kind",
       [](TfGraph& g) { Without(Pool(g), "strides").Int("strides", 2); }, VTL_ERROR_BAD_PARAMETER,
       "Bad strides parameter: 0"},
      {"six explicit paddings",
       [](TfGraph& g) {
         // The data format is given so that the load gets as far as the padding count; without it
         // the refusal would be about data_format, as in the next case.
         Conv(g, "Conv2D", "EXPLICIT")
             .String("data_format", "NHWC")
             .Ints("explicit_paddings", {0, 0, 1, 2, 3, 4});
       },
       VTL_ERROR_BAD_PARAMETER, "Bad explicit_paddings parameter: 6, expected: 8"},
      {"explicit padding without a data format", [](TfGraph& g) { Conv(g, "Conv2D", "EXPLICIT"); },
       VTL_ERROR_INTERNAL, "Attribute not found: data_format"},
      {"lower-case padding", [](TfGraph& g) { Conv(g, "Conv2D", "same"); }, VTL_ERROR_INTERNAL,
       "Unknown padding: same"},
      {"convolution without padding or strides: padding first",
       [](TfGraph& g) {
         // Built by hand because Conv always sets both attributes. With both missing, the message
         // shows which one is looked up first.
         g.Placeholder("x");
         g.FloatConst("w", {3, 3, 3, 4}, std::vector<float>(108, 0.5f));
         g.Node("conv", "Conv2D", {"x", "w"});
       },
       VTL_ERROR_INTERNAL, "Attribute not found: padding"},
      {"pool without padding or strides: strides first",
       [](TfGraph& g) {
         // The kernel is valid, so only strides and padding are missing. The order is the reverse
         // of the convolution's: strides are asked for before padding.
         g.Placeholder("x");
         g.Node("pool", "MaxPool", {"x"}).Ints("ksize", {1, 3, 3, 1});
       },
       VTL_ERROR_INTERNAL, "Attribute not found: strides"},
      {"pool of a zero kernel",
       [](TfGraph& g) {
         // Four entries pass the length check, so the refusal comes from the zero height and width
         // themselves.
         Without(Pool(g), "ksize").Ints("ksize", {1, 0, 0, 1});
       },
       VTL_ERROR_BAD_PARAMETER, "Kernel size must be specified."},
  };
  ExpectRefusals(cases);
}

}  // namespace
}  // namespace vtl_test
