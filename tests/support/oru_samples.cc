#include "tests/support/oru_samples.h"

namespace vtl_test {

const char* const kSampleDescription = R"({
  "inputs": [{"name": "image", "dtype": "float32", "shape": [1, 8, 8, 3]}],
  "outputs": [
    {"name": "same", "dtype": "float32", "shape": [1, 8, 8, 3], "from": "image"},
    {"name": "table", "dtype": "uint8", "shape": [64], "from_attribute": "weights"},
    {"name": "gain", "dtype": "uint32", "shape": [1], "from_param": "gain"}]})";

vtlpack::Entry SampleEntry(const std::string& description) {
  vtlpack::Entry entry;
  entry.name = "sample";
  entry.type = 7;
  entry.metadata = vtlpack::Pairs{{"weights", "0"}, {"weights_HVQ2", "1"}};
  entry.data = vtlpack::Bytes(description.begin(), description.end());
  entry.binaries = std::vector<vtlpack::Binary>{{vtlpack::Bytes(64, kHvq1Weight)},
                                                {vtlpack::Bytes(64, kHvq2Weight)}};
  return entry;
}

vtlpack::Container ContainerOf(std::vector<vtlpack::Entry> entries) {
  vtlpack::Container container;
  container.entries = std::move(entries);
  return container;
}

vtlpack::Container OruSampleContainer() {
  return ContainerOf({SampleEntry()});
}

std::shared_ptr<nalo::vtlQmodel::vtlQmodel> OpenContainer(const vtlpack::Container& container) {
  // The reader reads the bytes in place, so they live as long as the reader.
  struct Holder {
    vtlpack::Bytes bytes;
    std::unique_ptr<nalo::vtlQmodel::vtlQmodel> reader;
  };
  auto holder = std::make_shared<Holder>();
  holder->bytes = vtlpack::BuildContainer(container);
  holder->reader =
      std::make_unique<nalo::vtlQmodel::vtlQmodel>(holder->bytes.data(), holder->bytes.size());
  return std::shared_ptr<nalo::vtlQmodel::vtlQmodel>(holder, holder->reader.get());
}

}  // namespace vtl_test
