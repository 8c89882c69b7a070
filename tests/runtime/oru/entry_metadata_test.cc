/*
 * Feeds tables of text to the two metadata parsers, one splitting a key into attribute name and
 * generation, the other reading an index. Only a final _HVQ with a single digit is split off, so
 * "a_HVQ2_HVQ3" keeps "a_HVQ2" as its name.
 */
#include "runtime/oru/entry_metadata.h"

#include <gtest/gtest.h>

namespace VTL::ORU {
namespace {

TEST(EntryMetadata, KeysNameAnAttributeAndAGeneration) {
  struct Case {
    const char* key;
    const char* name;
    HvqGeneration generation;
  } cases[] = {
      {"weights", "weights", 1},
      {"weights_HVQ1", "weights", 1},
      {"weights_HVQ2", "weights", 2},
      {"weights_HVQ4", "weights", 4},
      {"conv_w", "conv_w", 1},
      {"weights_hvq2", "weights_hvq2", 1},
      {"_HVQ2", "", 2},
      {"a_HVQ2_HVQ3", "a_HVQ2", 3},
      {"weights_", "weights_", 1},
      {"weights_HVQ22", "weights_HVQ22", 1},
  };
  for (const auto& c : cases) {
    const AttributeKey key = ParseAttributeKey(c.key);
    EXPECT_EQ(key.name, c.name) << c.key;
    EXPECT_EQ(key.generation, c.generation) << c.key;
  }
}

TEST(EntryMetadata, IndicesReadAsDecimalNumbers) {
  struct Case {
    const char* value;
    int64_t index;
  } cases[] = {
      {"0", 0},     {"12", 12},
      {"  2", 2},   {"\t\n3", 3},
      {"+4", 4},    {"-1", -1},
      {"-0", 0},    {"0x1", 0},
      {"7abc", 7},  {"", -1},
      {"abc", -1},  {"-", -1},
      {" + 1", -1}, {"99999999999999999999999", int64_t{1} << 40},
  };
  for (const auto& c : cases) {
    const int64_t index = ReadBinaryIndex(c.value);
    // The 2^40 entry is a marker, not an expected result: a number too long for 64 bits only has
    // to stay at 2^32 or above, so it cannot pass for a small index.
    if (c.index == (int64_t{1} << 40)) {
      EXPECT_GE(index, int64_t{1} << 32) << c.value;
    } else {
      EXPECT_EQ(index, c.index) << c.value;
    }
  }
}

}  // namespace
}  // namespace VTL::ORU
