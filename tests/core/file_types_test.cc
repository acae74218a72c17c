// The one table of local file types the hosts serve, against the page's own
// list of the extensions it previews as pictures (IMAGE_EXTS, read from the
// page's sources wherever it lives under page/src): each of those has an
// image type, and the table has no image type for any other.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "core/host/file_types.h"

namespace quarn {
namespace {

struct PageList {
  std::string file;  // where it was found, for the failure messages
  std::set<std::string> extensions;
};

// The page module that exports IMAGE_EXTS, and the strings of its list.
PageList page_image_extensions() {
  const std::regex declaration(R"(export\s+const\s+IMAGE_EXTS\b[^=]*=\s*new\s+Set(?:<[^>]*>)?\(\s*\[([^\]]*)\])");
  const std::regex quoted(R"re(["']([^"']*)["'])re");
  PageList found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(QUARN_SOURCE_DIR "/page/src")) {
    if (!entry.is_regular_file() || entry.path().extension() != ".ts") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    std::smatch match;
    if (!std::regex_search(source, match, declaration)) continue;
    EXPECT_TRUE(found.file.empty()) << "IMAGE_EXTS is exported twice: " << found.file << " and " << entry.path();
    found.file = entry.path().string();
    const std::string list = match[1];
    for (std::sregex_iterator it(list.begin(), list.end(), quoted), end; it != end; ++it) {
      found.extensions.insert((*it)[1]);
    }
  }
  return found;
}

TEST(FileTypes, EveryPictureThePagePreviewsHasItsImageType) {
  const PageList page = page_image_extensions();
  ASSERT_FALSE(page.file.empty()) << "no module under page/src exports IMAGE_EXTS as a Set of strings";
  ASSERT_FALSE(page.extensions.empty()) << page.file;
  for (const std::string& extension : page.extensions) {
    const std::string type = host::file_type_for("/pictures/a." + extension);
    EXPECT_TRUE(type.starts_with("image/")) << extension << " (" << page.file << ") is served as " << type;
  }
}

TEST(FileTypes, TheTableHasNoImageTypeThePageDoesNotPreview) {
  const PageList page = page_image_extensions();
  ASSERT_FALSE(page.file.empty());
  for (const host::FileType& known : host::kImageTypes) {
    EXPECT_TRUE(page.extensions.contains(std::string(known.extension)))
        << known.extension << " has the type " << known.type << ", but " << page.file << " does not preview it";
  }
}

TEST(FileTypes, ByTheFinalNamesExtensionInAnyCase) {
  struct Case {
    const char* path;
    const char* type;
  } cases[] = {
      {"/home/u/a b#%?\xC3\xBC.PNG", "image/png"},
      {"/home/u/photo.JpEg", "image/jpeg"},
      {"/home/u/logo.svg", "image/svg+xml"},
      {"/home/u/notes.txt", host::kPlainBytes},
      {"/home/u/archive.png.gz", host::kPlainBytes},
      {"/home/u/folder.png/inside", host::kPlainBytes},
      {"/home/u/.png", "image/png"},
      {"/home/u/README", host::kPlainBytes},
      {"/home/u/trailing.", host::kPlainBytes},
  };
  for (const Case& c : cases) EXPECT_STREQ(host::file_type_for(c.path), c.type) << c.path;
}

}  // namespace
}  // namespace quarn
