// places with real home folders, XDG user-dirs settings and mounts. The
// desktop library reads the home folder and the user-dirs settings once per
// process, so each case runs this test program again as a helper with its own
// environment; the helper prints the reply before any test starts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/commands/reply.h"
#include "core/fs/places.h"
#include "tests/support/fixtures.h"

extern char** environ;

namespace quarn {
namespace {

using quarn::testing::make_dirs;
using quarn::testing::make_symlink;
using quarn::testing::TempDir;
using quarn::testing::write_file;

constexpr const char* kHelperVariable = "QUARN_PLACES_HELPER";

// In the helper, answer and leave before the test runner starts.
const bool kIsHelper = [] {
  if (!std::getenv(kHelperVariable)) return false;
  Reply reply = to_reply(fs::places());
  std::fwrite(reply.text.data(), 1, reply.text.size(), stdout);
  std::fflush(stdout);
  std::_Exit(reply.ok ? 0 : 1);
}();

using Environment = std::map<std::string, std::string>;

// The variables that steer where the user's folders are; each case sets its own.
bool steers_places(const std::string& entry) {
  for (const char* name : {"HOME=", "XDG_CONFIG_HOME=", "XDG_DESKTOP_DIR=", "XDG_DOWNLOAD_DIR=", "XDG_DOCUMENTS_DIR=",
                           "XDG_PICTURES_DIR="}) {
    if (entry.rfind(name, 0) == 0) return true;
  }
  return false;
}

// Runs places in a fresh copy of this program with `env` in place of the
// variables above; answers what it printed.
std::string places_with(const Environment& env) {
  std::vector<std::string> entries;
  for (char** e = environ; *e; ++e) {
    if (!steers_places(*e)) entries.emplace_back(*e);
  }
  for (const auto& [name, value] : env) entries.push_back(name + "=" + value);
  entries.push_back(std::string(kHelperVariable) + "=1");
  testing::HelperRun run = testing::run_self(entries);
  EXPECT_TRUE(run.ok()) << "helper status " << run.status;
  return run.out;
}

std::string place(const std::string& name, const std::string& path, const std::string& kind) {
  return "{\"name\":\"" + name + "\",\"path\":\"" + path + "\",\"kind\":\"" + kind + "\"}";
}

const std::string kRoot = place("/", "/", "drive");

// The reply begins with `expected` (the places before "/" and "/" itself),
// and every place after it is a volume a desktop shows: a drive under
// /media, /run/media or the home folder, written with the keys in order.
void expect_places(const std::string& reply, const std::vector<std::string>& expected, const std::string& home) {
  std::string prefix = "[";
  for (const std::string& p : expected) prefix += (prefix.size() > 1 ? "," : "") + p;
  ASSERT_EQ(reply.substr(0, prefix.size()), prefix) << reply;
  auto all = nlohmann::ordered_json::parse(reply);
  for (std::size_t i = expected.size(); i < all.size(); ++i) {
    const auto& p = all[i];
    std::vector<std::string> keys;
    for (const auto& item : p.items()) keys.push_back(item.key());
    EXPECT_THAT(keys, ::testing::ElementsAre("name", "path", "kind")) << p;
    EXPECT_EQ(p["kind"], "drive") << p;
    std::string path = p["path"];
    bool shown_place = path.rfind("/media/", 0) == 0 || path.rfind("/run/media/", 0) == 0 ||
                       (!home.empty() && path.rfind(home + "/", 0) == 0);
    EXPECT_TRUE(shown_place) << p;
  }
}

struct PlacesCase {
  const char* name;
  // Builds the case's home under the temporary folder and answers its
  // environment and the places expected before the mounted volumes.
  std::function<Environment(const TempDir&)> environment;
  std::function<std::vector<std::string>(const TempDir&)> expected;
};

class Places : public ::testing::TestWithParam<PlacesCase> {};

TEST_P(Places, ListHomeUserFoldersThenDrives) {
  TempDir tmp;
  make_dirs(tmp / "config");  // no user-dirs file unless the case writes one
  Environment env = GetParam().environment(tmp);
  std::string reply = places_with(env);
  expect_places(reply, GetParam().expected(tmp), env.count("HOME") ? env["HOME"] : "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Places,
    ::testing::Values(
        PlacesCase{"OnlyDesktopAndDocumentsPresent",
                   [](const TempDir& tmp) {
                     make_dirs(tmp / "home/Desktop");
                     make_dirs(tmp / "home/Documents");
                     make_dirs(tmp / "home/Music");
                     return Environment{{"HOME", tmp / "home"}, {"XDG_CONFIG_HOME", tmp / "config"}};
                   },
                   [](const TempDir& tmp) {
                     return std::vector<std::string>{place("Home", tmp / "home", "home"),
                                                     place("Desktop", tmp / "home/Desktop", "desktop"),
                                                     place("Documents", tmp / "home/Documents", "documents"), kRoot};
                   }},
        PlacesCase{"AllFourInTheirOrder",
                   [](const TempDir& tmp) {
                     for (const char* f : {"Pictures", "Documents", "Downloads", "Desktop"})
                       make_dirs(tmp / (std::string("home/") + f));
                     return Environment{{"HOME", tmp / "home"}, {"XDG_CONFIG_HOME", tmp / "config"}};
                   },
                   [](const TempDir& tmp) {
                     return std::vector<std::string>{place("Home", tmp / "home", "home"),
                                                     place("Desktop", tmp / "home/Desktop", "desktop"),
                                                     place("Downloads", tmp / "home/Downloads", "downloads"),
                                                     place("Documents", tmp / "home/Documents", "documents"),
                                                     place("Pictures", tmp / "home/Pictures", "pictures"),
                                                     kRoot};
                   }},
        PlacesCase{"HomeUnsetGivesDrivesOnly",
                   [](const TempDir& tmp) {
                     // Settings naming an existing folder change nothing without a home.
                     make_dirs(tmp / "elsewhere/Bilder");
                     write_file(tmp / "config/user-dirs.dirs",
                                "XDG_PICTURES_DIR=\"" + (tmp / "elsewhere/Bilder") + "\"\n");
                     return Environment{{"XDG_CONFIG_HOME", tmp / "config"}};
                   },
                   [](const TempDir&) { return std::vector<std::string>{kRoot}; }},
        PlacesCase{"HomeThatIsNotUtf8GivesDrivesOnly",
                   [](const TempDir& tmp) {
                     make_dirs(tmp / "home\xFF/Desktop");
                     return Environment{{"HOME", tmp / "home\xFF"}, {"XDG_CONFIG_HOME", tmp / "config"}};
                   },
                   [](const TempDir&) { return std::vector<std::string>{kRoot}; }},
        PlacesCase{"MissingHomeIsListedAlone",
                   [](const TempDir& tmp) {
                     return Environment{{"HOME", tmp / "no-such-home"}, {"XDG_CONFIG_HOME", tmp / "config"}};
                   },
                   [](const TempDir& tmp) {
                     return std::vector<std::string>{place("Home", tmp / "no-such-home", "home"), kRoot};
                   }},
        PlacesCase{"AFileNamedPicturesCounts",
                   [](const TempDir& tmp) {
                     write_file(tmp / "home/Pictures", "not a folder");
                     return Environment{{"HOME", tmp / "home"}, {"XDG_CONFIG_HOME", tmp / "config"}};
                   },
                   [](const TempDir& tmp) {
                     return std::vector<std::string>{place("Home", tmp / "home", "home"),
                                                     place("Pictures", tmp / "home/Pictures", "pictures"), kRoot};
                   }},
        PlacesCase{"LinksAreFollowedWhenProbing",
                   [](const TempDir& tmp) {
                     make_dirs(tmp / "real-desktop");
                     make_dirs(tmp / "home");
                     make_symlink(tmp / "real-desktop", tmp / "home/Desktop");
                     make_symlink(tmp / "gone", tmp / "home/Documents");  // dangling: left out
                     return Environment{{"HOME", tmp / "home"}, {"XDG_CONFIG_HOME", tmp / "config"}};
                   },
                   [](const TempDir& tmp) {
                     return std::vector<std::string>{place("Home", tmp / "home", "home"),
                                                     place("Desktop", tmp / "home/Desktop", "desktop"), kRoot};
                   }},
        PlacesCase{"LocalisedSettingsAreFollowed",
                   [](const TempDir& tmp) {
                     make_dirs(tmp / "home/Schreibtisch");
                     make_dirs(tmp / "home/Downloads");  // not used: the settings name another folder
                     make_dirs(tmp / "home/Documents");  // not used: the settings switch documents off
                     make_dirs(tmp / "elsewhere/Bilder");
                     write_file(tmp / "config/user-dirs.dirs",
                                "# written by the desktop\n"
                                "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                "XDG_DOWNLOAD_DIR=\"$HOME/T\xC3\xA9l\xC3\xA9"
                                "chargements\"\n"
                                "XDG_DOCUMENTS_DIR=\"$HOME/\"\n"
                                "XDG_PICTURES_DIR=\"" +
                                    (tmp / "elsewhere/Bilder") + "\"\n");
                     return Environment{{"HOME", tmp / "home"}, {"XDG_CONFIG_HOME", tmp / "config"}};
                   },
                   [](const TempDir& tmp) {
                     return std::vector<std::string>{place("Home", tmp / "home", "home"),
                                                     place("Schreibtisch", tmp / "home/Schreibtisch", "desktop"),
                                                     place("Bilder", tmp / "elsewhere/Bilder", "pictures"), kRoot};
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// Unmounts at the end of the test, before the temporary folder goes.
struct Mounted {
  std::string path;
  ~Mounted() { umount2(path.c_str(), MNT_DETACH); }
};

TEST(PlacesMounts, AVolumeMountedUnderHomeIsADriveAfterTheRoot) {
  TempDir tmp;
  make_dirs(tmp / "home/Documents");
  make_dirs(tmp / "home/stick");
  make_dirs(tmp / "home/scratch");
  make_dirs(tmp / "config");
  // A ramfs with a device name of its own reads as a user's volume; a tmpfs
  // is one of the system's own file systems and stays hidden.
  if (mount("quarn-stick", (tmp / "home/stick").c_str(), "ramfs", 0, nullptr) != 0) {
    GTEST_SKIP() << "mounting needs privileges this run does not have: " << std::strerror(errno);
  }
  Mounted stick{tmp / "home/stick"};
  ASSERT_EQ(mount("tmpfs", (tmp / "home/scratch").c_str(), "tmpfs", 0, "size=64k"), 0) << std::strerror(errno);
  Mounted scratch{tmp / "home/scratch"};

  std::string reply = places_with({{"HOME", tmp / "home"}, {"XDG_CONFIG_HOME", tmp / "config"}});
  expect_places(reply,
                {place("Home", tmp / "home", "home"), place("Documents", tmp / "home/Documents", "documents"), kRoot},
                tmp / "home");
  EXPECT_THAT(reply, ::testing::HasSubstr("," + place("stick", tmp / "home/stick", "drive")));
  EXPECT_THAT(reply, ::testing::Not(::testing::HasSubstr(tmp / "home/scratch")));
}

}  // namespace
}  // namespace quarn
