// A fresh folder per case under the system's temporary folder, removed with
// everything in it when the case ends, and small helpers to fill it. Paths
// are UTF-8 with backslashes, as the core takes them.
#pragma once

#include <string>

namespace quarn::testing {

class Scratch {
 public:
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;

  const std::string& path() const { return path_; }
  // `relative` under this folder.
  std::string operator/(const std::string& relative) const;

 private:
  std::string path_;
};

void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);
void make_folder(const std::string& path);
bool exists(const std::string& path);
// Adds attribute bits (FILE_ATTRIBUTE_HIDDEN, ...) to an item.
void add_attributes(const std::string& path, unsigned long bits);
void remove_all(const std::string& path);

}  // namespace quarn::testing
