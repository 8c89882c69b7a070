// The container reader: validity of buffers and files, accessors, and the metadata parser.
#include "import/qmodel/qmodel_reader.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <string.h>

#include <cstring>
#include <functional>

#include "tests/support/qmodel_samples.h"
#include "tests/support/temp_dir.h"

namespace vtl_test {
namespace {

using nalo::vtlQmodel::MetadataMap;
using nalo::vtlQmodel::QModelEntryType;
using nalo::vtlQmodel::vtlQmodel;
using Bytes = std::vector<uint8_t>;

// The message a reader construction throws, or "" when it succeeds.
std::string OpenFailure(const std::function<void()>& open) {
  // The reader throws plain strings. An exception of another type is not caught here and fails the
  // test that called.
  try {
    open();
  } catch (const std::string& message) {
    return message;
  }
  return "";
}

// The bytes need to live only as long as the reader, which is destroyed inside the lambda.
std::string BufferFailure(const Bytes& bytes) {
  return OpenFailure([&] { vtlQmodel reader(bytes.data(), bytes.size()); });
}

// The first four bytes of a container hold the offset of its root table. The buffer is taken by
// value, so the caller's copy stays intact; it must hold at least four bytes.
Bytes WithRootOffset(Bytes bytes, uint32_t offset) {
  std::memcpy(bytes.data(), &offset, sizeof offset);
  return bytes;
}

Bytes Truncated(Bytes bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

// A container whose binary tables, with the root and one entry, number `tables` in all.
Bytes ContainerOfTables(size_t tables) {
  // The root and the single entry account for two tables, so 1000000 leaves 999998 binaries. A
  // count below 2 would wrap around, since size_t is unsigned.
  vtlpack::Entry entry;
  entry.binaries = std::vector<vtlpack::Binary>(tables - 2);
  vtlpack::Container container;
  container.entries = std::vector<vtlpack::Entry>{entry};
  return vtlpack::BuildContainer(container);
}

TEST(QModelValidity, TableOfBuffers) {
  const Bytes sample = vtlpack::BuildContainer(SampleContainer());
  vtlpack::Container with_identifier = SampleContainer();
  with_identifier.identifier = "QMDL";
  vtlpack::Container no_entries;
  // The metadata is present but has no pairs, and the list of entries is not set at all.
  no_entries.metadata = vtlpack::Pairs{};
  Bytes long_name = sample;
  // The first string of the buffer that the writer places last is an entry's name: make its
  // length run past the end.
  const char* name =
      reinterpret_cast<const char*>(memmem(sample.data(), sample.size(), "graph", 5));
  ASSERT_NE(name, nullptr);
  // A string's length is stored in the four bytes just before its first character.
  size_t length_at =
      static_cast<size_t>(reinterpret_cast<const uint8_t*>(name) - sample.data()) - 4;
  uint32_t huge = 0x7FFFFF00;
  std::memcpy(long_name.data() + length_at, &huge, sizeof huge);

  struct Case {
    const char* name;
    Bytes bytes;
    bool valid;
  };
  // EmptyRoot is 12 bytes long, so offset 12 is the first one outside it, and 11 leaves a single
  // byte, too few for a table. The last two rows stand on either side of the table limit: 1000000
  // in all pass and 1000001 do not.
  const Case cases[] = {
      {"writer sample", sample, true},
      {"with a file identifier", vtlpack::BuildContainer(with_identifier), true},
      {"root without entries", vtlpack::BuildContainer(no_entries), true},
      {"empty root table", EmptyRoot(), true},
      {"reserved string terminated", RootWithReserved("abc", true), true},
      {"empty buffer", {}, false},
      {"four bytes", {8, 0, 0, 0}, false},
      {"zero root offset", WithRootOffset(EmptyRoot(), 0), false},
      {"root offset at 2^31", WithRootOffset(EmptyRoot(), 0x80000000u), false},
      {"root offset at the size", WithRootOffset(EmptyRoot(), 12), false},
      {"root offset at the last byte", WithRootOffset(EmptyRoot(), 11), false},
      {"reserved string without its zero byte", RootWithReserved("abc", false), false},
      {"table at an offset not divisible by 4", MisalignedRoot(), false},
      {"vtable at an odd offset", OddVtableRoot(), false},
      {"truncated", Truncated(sample, sample.size() - 4), false},
      {"string longer than the buffer", long_name, false},
      {"999,999 tables besides the root", ContainerOfTables(1000000), true},
      {"one table too many", ContainerOfTables(1000001), false},
  };
  // The text is the same for every invalid buffer, so only the name of the case tells which one
  // failed.
  for (const Case& c : cases)
    EXPECT_EQ(BufferFailure(c.bytes), c.valid ? "" : "### Invalid qmodel buffer \"") << c.name;
}

// The claimed 2147483648 bytes are far more than the vector holds, so the size has to be judged
// before the content.
TEST(QModelValidity, BufferLargerThanTheVerifierLimitIsRefused) {
  const Bytes sample = vtlpack::BuildContainer(SampleContainer());
  // The size alone is refused; no byte beyond the sample is read.
  EXPECT_EQ(OpenFailure([&] { vtlQmodel reader(sample.data(), size_t{1} << 31); }),
            "### Invalid qmodel buffer \"");
}

TEST(QModelAccessors, TableOfResults) {
  const Bytes bytes = vtlpack::BuildContainer(SampleContainer());
  vtlQmodel reader(bytes.data(), bytes.size());
  ASSERT_EQ(reader.GetEntryCount(), 3u);
  struct Payload {
    uint32_t entry, index;
    // An empty text means a payload of no bytes, which still has a non-null pointer. Null covers
    // binaries without a payload, such as 0/3, as well as positions past the end, such as 0/4 and
    // 99/1.
    const char* text;  // nullptr: no payload
  };
  const Payload payloads[] = {
      {0, 0, "GRAPH"}, {0, 1, "W0"},    {0, 2, ""}, {0, 3, nullptr}, {0, 4, nullptr},
      {1, 0, nullptr}, {1, 1, nullptr}, {2, 0, ""}, {3, 0, nullptr}, {99, 1, nullptr},
  };
  for (const Payload& p : payloads) {
    const uint8_t* data = reader.GetBinaryData(p.entry, p.index);
    uint32_t size = reader.GetBinarySize(p.entry, p.index);
    // Pointer and size must agree: a null pointer comes with size 0, so a caller may test either
    // one.
    if (!p.text) {
      EXPECT_EQ(data, nullptr) << p.entry << "/" << p.index;
      EXPECT_EQ(size, 0u) << p.entry << "/" << p.index;
      continue;
    }
    // An assertion and not an expectation, because the pointer is used for arithmetic and reading
    // below.
    ASSERT_NE(data, nullptr) << p.entry << "/" << p.index;
    EXPECT_GE(data, bytes.data()) << "payloads are read in place";
    EXPECT_LE(data + size, bytes.data() + bytes.size());
    // The string is built from the reported size, as nothing promises a zero byte after a payload.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), p.text);
  }
  // The last count is for entry 3, which does not exist; it gives 0 and not an error.
  const uint32_t binary_counts[] = {4, 1, 1, 0};
  for (uint32_t e = 0; e < 4; ++e) EXPECT_EQ(reader.GetBinaryCount(e), binary_counts[e]) << e;
  EXPECT_STREQ(reader.GetEntryName(0), "graph");
  // Null has two meanings here: entry 1 exists without a name, and entry 3 does not exist.
  EXPECT_EQ(reader.GetEntryName(1), nullptr);
  EXPECT_EQ(reader.GetEntryName(3), nullptr);
  EXPECT_EQ(reader.GetEntryType(0), QModelEntryType::ORU);
  EXPECT_EQ(reader.GetEntryType(1), QModelEntryType::TVM);
  EXPECT_EQ(static_cast<int>(reader.GetEntryType(2)), 200)
      << "unknown types are reported unchanged";
  // A missing entry reports TVM, the same as the real entry 1. The type therefore cannot show
  // whether an entry exists; GetEntryCount can.
  EXPECT_EQ(reader.GetEntryType(3), QModelEntryType::TVM);
  EXPECT_EQ(reader.GetEntryMetadata(0), (MetadataMap{{"weights", "0"}, {"weights_HVQ2", "1"}}));
  EXPECT_TRUE(reader.GetEntryMetadata(1).empty());
  EXPECT_TRUE(reader.GetEntryMetadata(3).empty());
  EXPECT_EQ(reader.GetMetadata(), (MetadataMap{{"producer", "test"}, {"version", "1"}}));
  // Asked for a second time to show that repeated calls neither lose pairs nor add them again.
  EXPECT_EQ(reader.GetMetadata().size(), 2u);
}

TEST(QModelAccessors, NoEntriesAndNoMetadata) {
  const Bytes bytes = EmptyRoot();
  vtlQmodel reader(bytes.data(), bytes.size());
  EXPECT_EQ(reader.GetEntryCount(), 0u);
  EXPECT_EQ(reader.GetBinaryCount(0), 0u);
  EXPECT_EQ(reader.GetEntryType(0), QModelEntryType::TVM);
  EXPECT_TRUE(reader.GetMetadata().empty());
  // An empty result has to stay empty on the second call as well.
  EXPECT_TRUE(reader.GetMetadata().empty());
}

TEST(QModelAccessors, ReadOnlyBufferIsParsedInPlace) {
  const Bytes bytes = vtlpack::BuildContainer(SampleContainer());
  size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // Memory protection works on whole pages, so the length is rounded up: with pages of 4096 bytes,
  // 300 bytes become (300 + 4095) / 4096 = 1 page.
  size_t length = (bytes.size() + page - 1) / page * page;
  void* memory = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(memory, MAP_FAILED);
  std::memcpy(memory, bytes.data(), bytes.size());
  // From here on a write by the reader or its metadata parser would crash the test, which is how
  // parsing in place without changes is proved.
  ASSERT_EQ(mprotect(memory, length, PROT_READ), 0);
  {
    // The scope ends the reader's life before the memory it reads from is unmapped.
    vtlQmodel reader(memory, bytes.size());
    EXPECT_EQ(reader.GetMetadata().at("producer"), "test");
    EXPECT_EQ(reader.GetEntryMetadata(0).size(), 2u);
  }
  EXPECT_EQ(std::memcmp(memory, bytes.data(), bytes.size()), 0);
  munmap(memory, length);
}

TEST(QModelFile, OpensVerifiesAndOwnsItsCopy) {
  TempDir dir;
  const Bytes bytes = vtlpack::BuildContainer(SampleContainer());
  std::string path = dir.Write("net.qmodel", bytes).string();
  vtlQmodel first(path.c_str());
  vtlQmodel second(path.c_str());
  EXPECT_EQ(first.GetEntryCount(), 3u);
  // Two readers of one path give different addresses, so each holds its own copy of the file's
  // bytes.
  EXPECT_NE(first.GetBinaryData(0, 0), second.GetBinaryData(0, 0));
  EXPECT_EQ(std::memcmp(first.GetBinaryData(0, 0), "GRAPH", 5), 0);
}

TEST(QModelFile, Failures) {
  TempDir dir;
  auto quoted = [](const std::filesystem::path& p) { return "\"" + p.string() + "\""; };
  auto open = [](const std::filesystem::path& p) {
    return OpenFailure([&] { vtlQmodel reader(p.c_str()); });
  };
  // Two messages are kept apart: a path that cannot be opened, and one that opens but does not
  // hold a valid container.
  std::filesystem::path missing = dir.path() / "missing.qmodel";
  EXPECT_EQ(open(missing), "### Failed to open qmodel file " + quoted(missing));
  // The same four bytes are refused as a buffer in the table above; here the message also names
  // the file.
  std::filesystem::path tiny = dir.Write("tiny.qmodel", Bytes{8, 0, 0, 0});
  EXPECT_EQ(open(tiny), "### Invalid qmodel file " + quoted(tiny) + " detected!");
  std::filesystem::path empty = dir.Write("empty.qmodel", Bytes{});
  EXPECT_EQ(open(empty), "### Invalid qmodel file " + quoted(empty) + " detected!");
  // A directory opens as a stream but yields no bytes: nothing unread reaches the verifier.
  std::filesystem::create_directory(dir.path() / "dir.qmodel");
  EXPECT_EQ(open(dir.path() / "dir.qmodel"),
            "### Invalid qmodel file " + quoted(dir.path() / "dir.qmodel") + " detected!");
}

TEST(QModelFile, FileBeyondTheVerifierLimitIsRefusedBeforeReading) {
  TempDir dir;
  // The file starts with a valid container, so its refusal after growing is due to the size and
  // not to the content.
  std::filesystem::path big = dir.Write("big.qmodel", vtlpack::BuildContainer(SampleContainer()));
  std::filesystem::resize_file(big, (uint64_t{1} << 32) + 64);  // sparse; would wrap to 64
  EXPECT_EQ(OpenFailure([&] { vtlQmodel reader(big.c_str()); }),
            "### Invalid qmodel file \"" + big.string() + "\" detected!");
  // Exactly 2^31 is refused too, the same bound as for buffers in memory.
  std::filesystem::resize_file(big, uint64_t{1} << 31);
  EXPECT_EQ(OpenFailure([&] { vtlQmodel reader(big.c_str()); }),
            "### Invalid qmodel file \"" + big.string() + "\" detected!");
}

TEST(QModelFile, SocketExistsButCannotBeOpened) {
  TempDir dir;
  std::filesystem::path path = dir.path() / "socket.qmodel";
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copies at most one byte less than the field holds; the structure was zeroed, so the path stays
  // terminated.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  // Binding creates the socket's file in the directory. The path then exists, but opening it as a
  // file fails, and the message is the one for a missing file.
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(OpenFailure([&] { vtlQmodel reader(path.c_str()); }),
            "### Failed to open qmodel file \"" + path.string() + "\"");
  close(fd);
}

// After the first brace the parser takes quoted strings in turn as key and value and passes over
// what lies between them. With the unquoted 1, the strings are a, b, 2, c, 3: they pair as a with
// b and 2 with c, and the 3 is dropped for want of a value.
TEST(QModelMetadata, ParserRules) {
  struct Case {
    const char* name;
    // A std::string and not a plain pointer, so that one case can carry a zero byte in its middle.
    std::string text;
    MetadataMap expected;
  };
  const Case cases[] = {
      {"flat object", R"({"a": "1", "b": "2"})", {{"a", "1"}, {"b", "2"}}},
      {"first key wins", R"({"a": "1", "a": "2"})", {{"a", "1"}}},
      {"no opening brace", R"("a": "1")", {}},
      {"unquoted number pairs as quotes fall",
       R"({"a": 1, "b": "2", "c": "3"})",
       {{"a", "b"}, {"2", "c"}}},
      {"strings after the closing brace", R"({"a": "1"} "b": "2")", {{"a", "1"}, {"b", "2"}}},
      {"empty key and value", R"({"": ""})", {{"", ""}}},
      {"backslash is plain", R"({"a\": "b"})", {{"a\\", "b"}}},
      {"ends at the first zero byte",
       std::string(R"({"a": "1"})") + '\0' + R"("b": "2")",
       {{"a", "1"}}},
      {"unterminated key", R"({"abc)", {}},
      {"key without value", R"({"a": )", {}},
      {"text before the brace is skipped", R"("x": "y" {"a": "1"})", {{"a", "1"}}},
      {"empty object", "{}", {}},
  };
  for (const Case& c : cases) {
    // Needs a new map for each case, because a map that already has pairs is not parsed into.
    MetadataMap map;
    nalo::vtlQmodel::ParseFlatJsonObject(c.text.c_str(), map);
    EXPECT_EQ(map, c.expected) << c.name;
  }
  MetadataMap filled{{"k", "v"}};
  nalo::vtlQmodel::ParseFlatJsonObject(R"({"a": "1"})", filled);
  // The key a is missing from the result, so the text is not even merged in.
  EXPECT_EQ(filled, (MetadataMap{{"k", "v"}})) << "a filled map is left as it is";
}

}  // namespace
}  // namespace vtl_test
