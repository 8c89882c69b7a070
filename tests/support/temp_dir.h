// A fresh directory under the system's temporary folder, removed with its contents.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vtl_test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes a file in the directory and returns its path.
  std::filesystem::path Write(const std::string& name, const std::vector<uint8_t>& bytes) const;
  std::filesystem::path Write(const std::string& name, const std::string& text) const;

 private:
  std::filesystem::path path_;
};

}  // namespace vtl_test
