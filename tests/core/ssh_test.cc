// The SSH commands: the shell quote, the host list read from real
// configuration files, the listing parser on printed lines, and ssh_list,
// ssh_download and ssh_open against a real OpenSSH server on 127.0.0.1,
// run as the throwaway user the server fixture makes (see sshd.h). The
// remote side is this same machine, so a remote listing is checked against
// the files' own metadata.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/commands/reply.h"
#include "core/fs/entry.h"
#include "core/fs/places.h"
#include "core/platform/process.h"
#include "core/ssh/ssh.h"
#include "tests/support/fake_programs.h"
#include "tests/support/fixtures.h"
#include "tests/support/sshd.h"

namespace quarn {
namespace {

using quarn::testing::FakePrograms;
using quarn::testing::make_dirs;
using quarn::testing::make_symlink;
using quarn::testing::read_file;
using quarn::testing::ScopedEnv;
using quarn::testing::SshServer;
using quarn::testing::TempDir;
using quarn::testing::write_file;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using Json = nlohmann::ordered_json;

// Cases print as their names, so the names of the tests stay the same from
// one listing to the next.
template <class Case>
requires requires(const Case& c) { c.name; }
// The gtest printer finds this by argument-dependent lookup, since it sits in the same namespace
// as the case structs below. The requires-clause limits it to types with a `name` member, so every
// other value still prints the usual way in failure messages.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// These are the bytes a reply carries in place of an invalid byte in a name; the parser cases and
// the remote listing expect them where the file name holds a lone 0xFF.
const std::string kReplacement = "\xEF\xBF\xBD";

// ---------------------------------------------------------------- shell quote

TEST(ShellQuote, WrapsInSingleQuotes) {
  // Each case pins the single-quote form. The text is wrapped in single quotes, and each embedded
  // single quote becomes close-quote, backslash-quote, reopen. Nothing else inside is escaped,
  // because single quotes already leave $, backticks, double quotes and backslashes literal. The
  // empty string still gives a pair of quotes, so it stays one argument.
  EXPECT_EQ(ssh::shell_quote(""), "''");
  EXPECT_EQ(ssh::shell_quote("/srv/my dir"), "'/srv/my dir'");
  EXPECT_EQ(ssh::shell_quote("O'Brien"), R"('O'\''Brien')");
  // Two quotes in a row each become the four bytes '\'' between the outer pair, so the result is 1
  // + 4 + 4 + 1 = 10 bytes.
  EXPECT_EQ(ssh::shell_quote("''"), R"(''\'''\''')");
  EXPECT_EQ(ssh::shell_quote("$(x) `y` \"z\" \\"), "'$(x) `y` \"z\" \\'");
}

TEST(ListingCommand, HomeIsOnlyTheExactTexts) {
  // The script after the cd prints the working folder, then walks three globs. The first takes
  // dot-names other than . and .., the second takes names starting with two dots and at least one
  // more character, and the third takes plain names. A glob that matched nothing stays as literal
  // text; the -e or -L test drops it but keeps a dangling link. The -d test follows links, so a
  // link to a folder is typed d. stat is tried in its %s/%Y form first and its -f form second.
  // Each line is type, "size mtime" and name, separated by tabs.
  const std::string script =
      R"(; pwd; for f in .[!.]* ..?* *; do [ -e "$f" ] || [ -L "$f" ] || continue; if [ -d "$f" ]; then t=d; )"
      R"(else t=f; fi; s=$(stat -c '%s %Y' -- "$f" 2>/dev/null || stat -f '%z %m' -- "$f"); )"
      R"(printf '%s\t%s\t%s\n' "$t" "$s" "$f"; done)";
  // An empty path and a bare "~" both become a plain cd with no operand, which the remote shell
  // takes to the login home.
  EXPECT_EQ(ssh::listing_command(""), "cd" + script);
  EXPECT_EQ(ssh::listing_command("~"), "cd" + script);
  // Other paths are quoted, so a leading tilde is never expanded. The `|| exit 3` stops the script
  // before pwd and the listing when the cd fails.
  EXPECT_EQ(ssh::listing_command("~/x"), "cd -- '~/x' || exit 3" + script);
  EXPECT_EQ(ssh::listing_command("/srv/O'Brien"), R"(cd -- '/srv/O'\''Brien' || exit 3)" + script);
  // A name that starts like one of cd's options is a folder all the same.
  EXPECT_EQ(ssh::listing_command("-P"), "cd -- '-P' || exit 3" + script);
  // Even after "--", a lone "-" is cd's previous-folder operand, so it is given as "./-" to name
  // the folder itself.
  EXPECT_EQ(ssh::listing_command("-"), "cd -- './-' || exit 3" + script);
}

// ---------------------------------------------------------------- host list

struct HostsCase {
  // This becomes the generated test's name through the last argument of INSTANTIATE_TEST_SUITE_P,
  // so it must hold only letters, digits or underscores.
  const char* name;
  std::string content;
  std::vector<std::string> hosts;
};

class ConfigHosts : public ::testing::TestWithParam<HostsCase> {};

// config_hosts is given the file's text, not a path. The vectors are compared in order, so
// duplicates and word order both count.
TEST_P(ConfigHosts, TakesTheWordsOfHostLines) { EXPECT_EQ(ssh::config_hosts(GetParam().content), GetParam().hosts); }

// Together the cases pin these rules. The keyword matches in any case after leading white space,
// but it must be followed by a space: a tab, "=" or nothing after it gives no hosts. Words holding
// * or ? are dropped, while ! and # stay as parts of words. Match and Include change nothing. CR
// before LF and a missing final LF are both handled. A single invalid UTF-8 byte anywhere empties
// the whole result.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigHosts,
    ::testing::Values(
        HostsCase{"PatternsLeftOut", "Host web db\nHost *\n", {"web", "db"}},
        HostsCase{"WordsWithPatternCharacters", "Host web-* db\nHost web?\n", {"db"}},
        HostsCase{"KeywordInAnyCaseIndented", "   HOST Web   \n\thost x\n", {"Web", "x"}},
        HostsCase{"OtherKeywordsAndForms", "Hostname web\nHost\tweb\nHost=web\nHostKeyAlgorithms a\nHost \n", {}},
        HostsCase{"RepeatedNamesStay", "Host a\nHost a\n", {"a", "a"}},
        HostsCase{"HashInsideALineIsAWord", "Host a # note\n# Host hidden\n", {"a", "#", "note"}},
        HostsCase{"NegationIsPartOfTheName", "Host !bastion\n", {"!bastion"}},
        HostsCase{"CrLfLines", "Host a b\r\nHost c\r\n", {"a", "b", "c"}},
        HostsCase{"LastLineWithoutLineFeed", "Host a\nHost b", {"a", "b"}},
        HostsCase{"UnicodeSpacesSplitAndTrim",
                  "\xE3\x80\x80Host a\xC2\xA0"
                  "b\xE2\x80\x83\n",
                  {"a", "b"}},
        HostsCase{"MatchAndIncludeHaveNoEffect", "Match host x\n  Host inner\nInclude other\n", {"inner"}},
        HostsCase{"InvalidUtf8AnywhereGivesNothing", "Host a\nHost b\xFF\n", {}}, HostsCase{"Empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The home callback runs inside the test body, once the TempDir exists. What it returns goes to
// ScopedEnv, where nullopt leaves HOME unset, as the HomeUnset case relies on.
struct HostsFileCase {
  const char* name;
  std::function<std::optional<std::string>(const TempDir&)> home;  // builds the home, answers HOME
  // This is the exact JSON text of the host array. Every failing case below expects an ok reply of
  // "[]", not an error.
  std::string reply;
};

class SshHosts : public ::testing::TestWithParam<HostsFileCase> {};

TEST_P(SshHosts, ReadsTheProfileFoldersConfig) {
  TempDir tmp;
  // HOME must be set before ssh_hosts runs, because the configuration is looked for under it.
  ScopedEnv home("HOME", GetParam().home(tmp));
  Reply reply = to_reply(ssh::ssh_hosts());
  ASSERT_TRUE(reply.ok);
  EXPECT_EQ(reply.text, GetParam().reply);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SshHosts,
    ::testing::Values(HostsFileCase{"ConfigFile",
                                    [](const TempDir& tmp) {
                                      // The CRLF lines, the HostName line and "Host *" all drop
                                      // out; the double quotes stay part of the word they sit in.
                                      write_file(tmp / "home/.ssh/config",
                                                 "Host web \"quoted\"\r\n  HostName 10.0.0.1\r\nHost *\r\n");
                                      return tmp / "home";
                                    },
                                    R"(["web","\"quoted\""])"},
                      HostsFileCase{"NoSshFolder", [](const TempDir& tmp) { return tmp.path(); }, "[]"},
                      HostsFileCase{"ConfigIsAFolder",
                                    [](const TempDir& tmp) {
                                      // A folder at the configuration's place gives an empty list,
                                      // not an error.
                                      make_dirs(tmp / "home/.ssh/config");
                                      return tmp / "home";
                                    },
                                    "[]"},
                      HostsFileCase{"InvalidUtf8",
                                    [](const TempDir& tmp) {
                                      write_file(tmp / "home/.ssh/config", "Host caf\xE9\n");
                                      return tmp / "home";
                                    },
                                    "[]"},
                      HostsFileCase{"ConfigIsALinkToAFile",
                                    [](const TempDir& tmp) {
                                      write_file(tmp / "real", "Host linked\n");
                                      make_dirs(tmp / "home/.ssh");
                                      // The link is followed, so its target's hosts are answered.
                                      make_symlink(tmp / "real", tmp / "home/.ssh/config");
                                      return tmp / "home";
                                    },
                                    R"(["linked"])"},
                      // Several MiB is not a configuration; before the cap this one was
                      // read whole and its first line answered.
                      HostsFileCase{"ConfigOverTheCap",
                                    [](const TempDir& tmp) {
                                      // 3 << 20 is 3,145,728 bytes of '#' after a valid first
                                      // line. The reply is "[]", so an oversized file is refused
                                      // whole; no prefix of it is parsed.
                                      write_file(tmp / "home/.ssh/config", "Host big\n" + std::string(3 << 20, '#'));
                                      return tmp / "home";
                                    },
                                    "[]"},
                      // A device would never end: read whole, memory grew without limit.
                      HostsFileCase{"ConfigIsALinkToDevZero",
                                    [](const TempDir& tmp) {
                                      make_dirs(tmp / "home/.ssh");
                                      // An endless source behind a link must also end in "[]",
                                      // which means the read is bounded.
                                      make_symlink("/dev/zero", tmp / "home/.ssh/config");
                                      return tmp / "home";
                                    },
                                    "[]"},
                      HostsFileCase{"HomeUnset", [](const TempDir&) { return std::nullopt; }, "[]"},
                      HostsFileCase{"HomeEmpty", [](const TempDir&) { return std::string(); }, "[]"},
                      HostsFileCase{"HomeNotUtf8",
                                    [](const TempDir& tmp) {
                                      // A config exists under this HOME and would give "web", so
                                      // the "[]" shows that a HOME that is not UTF-8 is refused
                                      // before any file is read.
                                      write_file(tmp / "h\xFF/.ssh/config", "Host web\n");
                                      return tmp / "h\xFF";
                                    },
                                    "[]"}),
    [](const auto& info) { return std::string(info.param.name); });

// A FIFO at the configuration's place: opening it for reading waited for a
// writer that never comes, and with it the loop that draws the window. Should
// the call hang, the test writes nothing to the FIFO and closes it, so the
// call ends and the failure shows instead of a stalled suite.
TEST(SshHostsFifo, AFifoAsConfigAnswersAtOnce) {
  TempDir tmp;
  make_dirs(tmp / "home/.ssh");
  std::string fifo = tmp / "home/.ssh/config";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ScopedEnv home("HOME", tmp / "home");
  // The call runs on its own thread, so a blocking open inside it cannot block the test thread's
  // timed wait.
  auto call = std::async(std::launch::async, [] { return to_reply(ssh::ssh_hosts()); });
  bool answered = call.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  if (!answered) {
    // O_NONBLOCK makes this open fail at once when no reader has the FIFO open, instead of
    // waiting. When a reader is blocked in open, this pairs with it, and the close then gives that
    // reader end of file.
    int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) close(writer);
  }
  // get() waits for the call. It can only return once the call has answered on its own or has been
  // released by the writer above.
  Reply reply = call.get();
  EXPECT_TRUE(answered);
  EXPECT_TRUE(reply.ok);
  EXPECT_EQ(reply.text, "[]");
}

// ---------------------------------------------------------------- listing parser

std::string entry_json(const std::string& name, const std::string& path, bool dir, std::uint64_t size, double modified,
                       const std::string& ext, bool hidden) {
  // The expectation is built with the same serializer the code uses: created is 0 and the last
  // optional field is empty, so only the shown fields vary from case to case.
  fs::Entry e{name, path, dir, size, modified, 0, ext, hidden, std::nullopt};
  return to_reply(e).text;
}

struct ParseCase {
  const char* name;
  std::string output;
  std::string reply;  // the exact JSON
};

class ParseListing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseListing, GivesTheExactListing) {
  // The whole reply text is compared, so key order, number form and escaping all count.
  EXPECT_EQ(to_reply(ssh::parse_listing(GetParam().output)).text, GetParam().reply);
}

// Together the cases pin these rules. The trimmed first line is cwd, and it defaults to "/" when
// the output is empty. Each later line splits at its first two tabs, so names may hold tabs, while
// a line feed ends a name. A trailing CR is dropped. Only a type of exactly "d" is a folder, and
// folders get size 0 even when 4096 is printed. Numbers that are signed-negative, overflowing or
// not numbers become 0. A leading dot makes an entry hidden. The extension is lower-cased from the
// last dot, and it is empty for ".env" and "n.".
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseListing,
    ::testing::Values(
        ParseCase{"EmptyOutputIsTheRoot", "", R"({"cwd":"/","entries":[]})"},
        ParseCase{"EmptyFolder", "  /home/u/empty \n", R"({"cwd":"/home/u/empty","entries":[]})"},
        ParseCase{"FilesAndFoldersInOutputOrder", "/srv\nf\t12 1700000000\tb.TXT\nd\t4096 1700000001\ta\n",
                  R"({"cwd":"/srv","entries":[)" +
                      entry_json("b.TXT", "/srv/b.TXT", false, 12, 1700000000, "txt", false) + "," +
                      entry_json("a", "/srv/a", true, 0, 1700000001, "", false) + "]}"},
        ParseCase{"RootGetsNoDoubleSlash", "/\nd\t0 5\ttmp\n",
                  R"({"cwd":"/","entries":[)" + entry_json("tmp", "/tmp", true, 0, 5, "", false) + "]}"},
        ParseCase{"CrLfAndTabsInNames", "/r\r\nf\t1 2\ta\tb.c\r\n",
                  R"({"cwd":"/r","entries":[)" + entry_json("a\tb.c", "/r/a\tb.c", false, 1, 2, "c", false) + "]}"},
        ParseCase{"ALineFeedInANameBreaksIt", "/r\nf\t1 2\tfirst\nsecond\n",
                  R"({"cwd":"/r","entries":[)" + entry_json("first", "/r/first", false, 1, 2, "", false) + "]}"},
        ParseCase{"LinesWithoutTwoTabsSkipped", "/r\nnothing\nf\tonly one\n\n", R"({"cwd":"/r","entries":[]})"},
        ParseCase{"StatFailedEverywhere", "/r\nf\t\t.env\n",
                  R"({"cwd":"/r","entries":[)" + entry_json(".env", "/r/.env", false, 0, 0, "", true) + "]}"},
        ParseCase{"NumbersAsPrinted",
                  "/r\nf\t+7 1.5 extra\tx.tar.gz\nf\t-1 later\t..\nf\t99999999999999999999 nan\tn.\n",
                  R"({"cwd":"/r","entries":[)" + entry_json("x.tar.gz", "/r/x.tar.gz", false, 7, 1.5, "gz", false) +
                      "," + entry_json("..", "/r/..", false, 0, 0, "", true) + "," +
                      entry_json("n.", "/r/n.", false, 0, 0, "", false) + "]}"},
        ParseCase{"TypeMustBeExactlyD", "/r\nD\t3 4\tX.Md\n",
                  R"({"cwd":"/r","entries":[)" + entry_json("X.Md", "/r/X.Md", false, 3, 4, "md", false) + "]}"},
        ParseCase{
            "InvalidBytesReplaced", "/r\nf\t1 2\tbad\xFF.bin\n",
            R"({"cwd":"/r","entries":[)" +
                entry_json("bad" + kReplacement + ".bin", "/r/bad" + kReplacement + ".bin", false, 1, 2, "bin", false) +
                "]}"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- without a server

TEST(SshList, MissingClientIsReported) {
  TempDir tmp;
  // The PATH holds only an empty folder, so the ssh client cannot be found, and the spawn error is
  // reported in the OS-error form.
  ScopedEnv path("PATH", tmp.path());
  Reply reply = to_reply(ssh::ssh_list("web", "/"));
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.text, "Couldn't run ssh: No such file or directory (os error 2)");
}

TEST(SshDownload, NeedsTheProfileFolder) {
  TempDir tmp;
  ScopedEnv path("PATH", tmp.path());  // nothing may be started
  {
    ScopedEnv home("HOME", std::nullopt);
    // Without HOME the download fails before it looks for a program, which is why the PATH above
    // may stay empty.
    EXPECT_EQ(to_reply(ssh::ssh_download("web", "/x")).text, "environment variable not found");
  }
  {
    // The reply quotes the rejected value with escapes: \xE9 for the invalid byte, and \t and \"
    // for the tab and the quote.
    ScopedEnv home("HOME", "/home/caf\xE9\t\"x\"");
    EXPECT_EQ(to_reply(ssh::ssh_download("web", "/x")).text,
              R"(environment variable was not valid unicode: "/home/caf\xE9\t\"x\"")");
  }
}

TEST(SshDownload, MissingCopyProgramIsReportedAndLeavesNothing) {
  TempDir tmp;
  // This PATH points at a folder that is never made, so sftp cannot be started.
  ScopedEnv path("PATH", tmp / "bin");
  ScopedEnv home("HOME", tmp.path());
  Reply reply = to_reply(ssh::ssh_download("web", "/srv/report.pdf"));
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.text, "No such file or directory (os error 2)");
  // is_empty throws when the path is missing, so this also requires the Downloads folder to exist
  // after the failed run, with nothing left in it.
  EXPECT_TRUE(std::filesystem::is_empty(tmp / "Downloads"));
}

// The desktop library reads the user-dirs settings once per process, so the
// download with settings of its own runs in a fresh copy of this program;
// it prints the download's reply, a line feed, then the places.
constexpr const char* kDownloadHelperVariable = "QUARN_SSH_DOWNLOAD_HELPER";
// The lambda runs during static initialisation, before main and so before gtest starts. In the
// helper copy it does the download, prints, flushes and leaves through _Exit, which skips atexit
// handlers and static destructors; no test of this suite runs in that copy.
const bool kIsDownloadHelper = [] {
  if (!std::getenv(kDownloadHelperVariable)) return false;
  std::string out = to_reply(ssh::ssh_download("web", "/srv/report.pdf")).text + "\n" + to_reply(fs::places()).text;
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
  std::_Exit(0);
}();

// The download lands in the downloads place the sidebar shows, localised
// name and all; it always went to "Downloads" under home.
TEST(SshDownload, SavesToTheDownloadsPlace) {
  TempDir tmp;
  FakePrograms fakes(tmp);
  // A stand-in sftp that writes the copy where its batch line says: the
  // line's last word, in double quotes (no quote or backslash in it here).
  fakes.add_file("sftp", "#!/bin/sh\nto=$(/bin/sed -n 's/.*\" \"\\(.*\\)\"$/\\1/p' \"$2\")\necho copied > \"$to\"\n",
                 0755);
  make_dirs(tmp / "home");
  std::string localised = tmp /
                          "home/T\xC3\xA9l\xC3\xA9"
                          "chargements";
  // The settings name the download folder relative to $HOME, so the expected folder follows
  // whatever HOME the child gets.
  write_file(tmp / "config/user-dirs.dirs",
             "XDG_DOWNLOAD_DIR=\"$HOME/T\xC3\xA9l\xC3\xA9"
             "chargements\"\n");
  struct Case {
    const char* name;
    std::string config_home, folder;
  };
  // With settings present, the localised folder is used; with a config home that does not exist,
  // the default "Downloads" under home is used.
  for (const Case& c :
       {Case{"settings", tmp / "config", localised}, Case{"none", tmp / "no-config", tmp / "home/Downloads"}}) {
    SCOPED_TRACE(c.name);
    // The folder is created first in both cases, so the download writes into an existing place.
    make_dirs(c.folder);
    // This vector is the child's whole environment. The helper variable makes the child act as the
    // downloader, and PATH holds only the fake programs.
    std::vector<std::string> env{"HOME=" + tmp / "home", "XDG_CONFIG_HOME=" + c.config_home, "PATH=" + fakes.bin(),
                                 std::string(kDownloadHelperVariable) + "=1"};
    quarn::testing::HelperRun run = quarn::testing::run_self(env);
    ASSERT_TRUE(run.ok()) << run.out;
    // The helper prints the reply first, so everything before the first line feed is the
    // download's JSON reply.
    std::string reply = run.out.substr(0, run.out.find('\n'));
    EXPECT_EQ(reply, "\"" + c.folder + "/report.pdf\"");  // a JSON string
    EXPECT_EQ(read_file(c.folder + "/report.pdf"), "copied\n");
    // The places list, printed after the line feed, must name the same folder with the kind
    // "downloads".
    EXPECT_THAT(run.out, HasSubstr(R"("path":")" + c.folder + R"(","kind":"downloads"})"));
  }
}

// The client's arguments, recorded by a stand-in: the host text always
// comes after "--", so one that begins with "-" is never read as an option.
TEST(SshList, PassesTheHostAfterTheEndOfOptions) {
  TempDir tmp;
  FakePrograms fakes(tmp);
  fakes.add("ssh");
  ScopedEnv path("PATH", fakes.bin());
  // The host text is shaped like an ssh option on purpose; the recorded arguments show it lands
  // after "--".
  Reply reply = to_reply(ssh::ssh_list("-oProxyCommand=touch x", "/srv/it's"));
  // The fake ssh prints nothing, and empty output parses as the root folder with no entries.
  EXPECT_EQ(reply.text, R"({"cwd":"/","entries":[]})");  // the stand-in prints nothing
  // BatchMode stops password prompts, ConnectTimeout bounds the connect, and accept-new takes
  // unknown host keys but refuses changed ones. The remote listing is passed as a single argument.
  EXPECT_THAT(fakes.wait_for("ssh").args,
              ElementsAre("-o", "BatchMode=yes", "-o", "ConnectTimeout=8", "-o", "StrictHostKeyChecking=accept-new",
                          "--", "-oProxyCommand=touch x", ssh::listing_command("/srv/it's")));
}

// The stand-in keeps its batch, which the download removes with its staging
// folder: the host comes after "--", the path as one quoted word of get.
TEST(SshDownload, PassesTheHostAfterTheEndOfOptionsAndThePathInTheBatch) {
  TempDir tmp;
  FakePrograms fakes(tmp);
  // The fake sftp writes its arguments one per line to tmp/args and copies the batch file, its
  // second argument, to tmp/batch before the download can remove it.
  fakes.add_file("sftp",
                 "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + tmp / "args" + "'\n/bin/cp \"$2\" '" + tmp / "batch" + "'\n",
                 0755);
  ScopedEnv path("PATH", fakes.bin());
  make_dirs(tmp / "home");
  ScopedEnv home("HOME", tmp / "home");
  ssh::ssh_download("-oProxyCommand=touch x", "/srv/a*b [1] \"q\" \\.txt");
  std::string args = read_file(tmp / "args");
  // The arguments begin with "-b\n", so the batch file's path starts at offset 3 and runs to the
  // next line feed.
  std::string batch_file = args.substr(3, args.find('\n', 3) - 3);
  EXPECT_THAT(batch_file, StartsWith(tmp / "home/Downloads/.quarn-download"));
  EXPECT_EQ(args, "-b\n" + batch_file + "\n-o\nBatchMode=yes\n--\n-oProxyCommand=touch x\n");
  std::string staging = batch_file.substr(0, batch_file.rfind('/'));
  // Inside the double quotes of the batch line, only the double quote and the backslash are
  // escaped with a backslash. The *, [ and ] stay as they are, so `"q"` becomes `\"q\"` and `\.`
  // becomes `\\.`. The copy goes to an "item" in the staging folder.
  EXPECT_EQ(read_file(tmp / "batch"), "get -r \"/srv/a*b [1] \\\"q\\\" \\\\.txt\" \"" + staging + "/item\"\n");
  // The staging folder is removed once the run is over, along with the batch inside it.
  EXPECT_FALSE(std::filesystem::exists(staging));
}

// What a batch line cannot carry is refused before anything starts: a line
// feed would end the line and begin another command; a path past the line's
// length would be cut and its rest read as a line of its own.
TEST(SshDownload, RefusesWhatABatchLineCannotCarry) {
  TempDir tmp;
  FakePrograms fakes(tmp);
  fakes.add("sftp");
  ScopedEnv path("PATH", fakes.bin());
  make_dirs(tmp / "home");
  ScopedEnv home("HOME", tmp / "home");
  // The path is 5 + 2100 = 2105 bytes, which is past what a batch line is allowed to carry.
  std::string long_path = "/srv/" + std::string(2100, 'a');
  struct Case {
    std::string host, path, error;
  };
  for (const Case& c : {
           // The embedded NUL needs the length constructor, because the plain C-string constructor
           // would stop at it.
           Case{"web", "/srv/a\n!touch x",
                "Can't download this item: sftp cannot be given a name with a line break or NUL"},
           Case{"web", std::string("/srv/a\0b", 8),
                "Can't download this item: sftp cannot be given a name with a line break or NUL"},
           Case{"web", long_path, "Can't download " + long_path + ": the path is too long for sftp"},
           Case{"web", "", "Can't download an item without a name"},
           Case{"u@[h]:x", "/srv/a", "Can't download from u@[h]:x: sftp cannot be given this host"},
       }) {
    Reply reply = to_reply(ssh::ssh_download(c.host, c.path));
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.text, c.error);
  }
  // No record for sftp means the fake was never started for any of these cases.
  EXPECT_FALSE(std::filesystem::exists(tmp / "records/sftp"));
  // This loop throws if Downloads is missing, so each refusal must still leave the folder in
  // place, and empty.
  for (const auto& item : std::filesystem::directory_iterator(tmp / "home/Downloads")) {
    ADD_FAILURE() << "left behind: " << item.path();
  }
}

// sftp splits its destination at the first ":" into host and path: a host
// text with one goes in brackets, so it stays the host ssh is given.
TEST(SshDownload, AHostWithAColonStaysTheHost) {
  TempDir tmp;
  FakePrograms fakes(tmp);
  fakes.add("sftp");
  ScopedEnv path("PATH", fakes.bin());
  make_dirs(tmp / "home");
  ScopedEnv home("HOME", tmp / "home");
  // The brackets wrap the whole host after any "user@", so the first ":" sftp meets is inside them
  // and the host ssh receives is unchanged.
  for (auto [host, destination] : {std::pair{"::1", "[::1]"}, {"me@h:/etc/passwd", "me@[h:/etc/passwd]"}}) {
    ssh::ssh_download(host, "/srv/a");
    // The destination is sftp's last argument.
    EXPECT_EQ(fakes.wait_for("sftp").args.back(), destination);
    // Clearing the records makes the next wait_for see only the next run.
    std::filesystem::remove_all(tmp / "records");
    make_dirs(tmp / "records");
  }
}

struct OpenFailureCase {
  const char* name;
  std::string target;
  std::string error;
};

class SshOpenFailure : public ::testing::TestWithParam<OpenFailureCase> {};

TEST_P(SshOpenFailure, AnswersTheText) {
  TempDir tmp;
  // An empty PATH and no TERMINAL variable leave no program to start.
  ScopedEnv path("PATH", tmp.path());
  ScopedEnv terminal("TERMINAL", std::nullopt);
  Reply reply = to_reply(ssh::ssh_open(GetParam().target, "web", "/srv"));
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.text, GetParam().error);
}

// Targets match case-sensitively: "Terminal" is refused like a target that only opens local
// folders. The two known targets fail only because nothing is found on the PATH.
INSTANTIATE_TEST_SUITE_P(
    Cases, SshOpenFailure,
    ::testing::Values(OpenFailureCase{"TargetInOtherCase", "Terminal", "Terminal can't open remote folders yet"},
                      OpenFailureCase{"LocalOnlyTarget", "explorer", "explorer can't open remote folders yet"},
                      OpenFailureCase{"NoTerminal", "terminal", "No such file or directory (os error 2)"},
                      OpenFailureCase{"NoEditor", "vscode", "No such file or directory (os error 2)"}),
    [](const auto& info) { return std::string(info.param.name); });

struct OpenLaunchCase {
  const char* name;
  std::string target;
  std::string program;
  std::vector<std::string> args;
};

class SshOpenLaunch : public ::testing::TestWithParam<OpenLaunchCase> {};

TEST_P(SshOpenLaunch, StartsTheProgramWithTheRemoteFolder) {
  TempDir tmp;
  FakePrograms fakes(tmp);
  // Only this one program is on the PATH, so the lookup for the target must land on it.
  fakes.add(GetParam().program);
  ScopedEnv path("PATH", fakes.bin());
  ScopedEnv terminal("TERMINAL", std::nullopt);
  Reply reply = to_reply(ssh::ssh_open(GetParam().target, "me@web", "/srv/it's my dir"));
  ASSERT_TRUE(reply.ok) << reply.text;
  // A successful launch answers the JSON null without waiting for the program.
  EXPECT_EQ(reply.text, "null");
  EXPECT_EQ(fakes.wait_for(GetParam().program).args, GetParam().args);
}

// The folder is single-quoted for the remote shell, and $SHELL is left for that shell to expand,
// so the login shell it starts is the remote user's own.
const std::string kRemoteShell = R"(cd -- '/srv/it'\''s my dir' && exec $SHELL -l)";

// ssh -t asks for a terminal on the remote side. Each terminal program takes the command its own
// way: after -e, after "--", or as it stands. The editor gets an address whose path keeps its
// space and quote as they are.
INSTANTIATE_TEST_SUITE_P(
    Cases, SshOpenLaunch,
    ::testing::Values(
        OpenLaunchCase{"TerminalRunsSsh", "terminal", "xterm", {"-e", "ssh", "-t", "--", "me@web", kRemoteShell}},
        OpenLaunchCase{"GnomeTerminalTakesTheCommandAfterDashes",
                       "terminal",
                       "gnome-terminal",
                       {"--", "ssh", "-t", "--", "me@web", kRemoteShell}},
        OpenLaunchCase{"KittyTakesTheCommandAsIs", "terminal", "kitty", {"ssh", "-t", "--", "me@web", kRemoteShell}},
        OpenLaunchCase{"VscodeGetsTheAddressUnescaped",
                       "vscode",
                       "code",
                       {"--folder-uri", "vscode-remote://ssh-remote+me@web/srv/it's my dir"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- against a real server

// One server for the suite; the remote files live in the user's home.
class SshRemote : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Without the rights to create users, no server is made; SetUp then skips each test instead of
    // failing it.
    if (!testing::can_create_users()) return;
    try {
      server_ = new SshServer();
    } catch (const std::exception& e) {
      // The message is kept so that every test can fail with it in SetUp, rather than the suite
      // setup failing in silence.
      problem_ = e.what();
      return;
    }
    const std::string home = server_->home();
    // The tree holds names with a space, a single quote, a tab, a leading dash, an invalid byte,
    // dot-names, a dangling link and a link to a folder. These are what the quoting, the globs and
    // the parser each have to carry.
    write_file(home + "/tree/plain.txt", "hello");
    write_file(home + "/tree/with space.MD", "1");
    write_file(home + "/tree/O'Brien/inside.txt", "22");
    write_file(home + "/tree/tab\there.txt", "333");
    write_file(home + "/tree/-dash.txt", "4444");
    write_file(home + "/tree/bad\xFF.bin", "55555");
    write_file(home + "/tree/.hidden", "");
    write_file(home + "/tree/..double", "");
    make_symlink("missing-target", home + "/tree/dangling");
    make_symlink("O'Brien", home + "/tree/linked dir");
    make_dirs(home + "/tree/sub/deeper");
    make_dirs(home + "/empty");
    write_file(home + "/files/report.pdf", "%PDF report");
    write_file(home + "/files/it's a file.txt", "quoted");
    // Each decoy beside a file with a glob character, a backslash or a quote is a name that a
    // wrong reading of the real name could pick instead; the download must fetch only the real
    // one.
    write_file(home + "/files/a*b.txt", "star");
    write_file(home + "/files/axb.txt", "x");
    write_file(home + "/files/[x] \\ ?.txt", "brackets");
    write_file(home + "/files/x] \\ X.txt", "decoy");
    write_file(home + "/files/q\"uote\\back.txt", "quote");
    write_file(home + "/files/q\"uote\\\\back.txt", "decoy");
    write_file(home + "/files/one?.txt", "question");
    write_file(home + "/files/oneX.txt", "decoy");
    write_file(home + "/files/caf\xC3\xA9 \xE2\x9C\x93.txt", "accent");
    write_file(home + "/files/cr\rhere.txt", "cr");
    write_file(home + "/-lead.txt", "dash");
    // This folder is literally named "~" in the home, so "~/under-tilde.txt" reaches a real file
    // only when the tilde is not expanded.
    write_file(home + "/~/under-tilde.txt", "tilde folder");
    write_file(home + "/files/my dir/nested/deep.txt", "deep");
    write_file(home + "/~lit", "tilde");
    write_file(home + "/.profile", "pwd\n");  // a login shell says where it started
  }

  static void TearDownTestSuite() {
    delete server_;
    // The pointer is reset after deletion so that it never points at a freed server.
    server_ = nullptr;
  }

  void SetUp() override {
    if (!testing::can_create_users()) GTEST_SKIP() << "the SSH tests create a user of their own and need root";
    ASSERT_NE(server_, nullptr) << problem_;
    // Each test starts with no Downloads folder, so downloads() lists only what that test fetched.
    std::filesystem::remove_all(home() + "/Downloads");
  }

  static const SshServer& server() { return *server_; }
  static std::string home() { return server_->home(); }

  static Reply list(const std::string& host, const std::string& path) {
    // The client runs through as_user, so it has the fixture user's identity rather than the test
    // process's; the reply is built inside the callable.
    return server().as_user([&] { return to_reply(ssh::ssh_list(host, path)); });
  }
  static Reply download(const std::string& host, const std::string& path) {
    return server().as_user([&] { return to_reply(ssh::ssh_download(host, path)); });
  }
  // directory_iterator throws when the folder is missing, so callers depend on a download having
  // created Downloads. The names are sorted for a stable comparison.
  static std::vector<std::string> downloads() {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(home() + "/Downloads")) {
      names.push_back(item.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  static SshServer* server_;
  static std::string problem_;
};

SshServer* SshRemote::server_ = nullptr;
std::string SshRemote::problem_;

const char* const kHost = SshServer::kHost;

// The entry the listing should give for `name` in `folder`, from the file's
// own metadata (links not followed; a link to a folder counts as a folder).
Json local_entry(const std::string& folder, const std::string& name, const std::string& shown_name) {
  std::string path = folder + "/" + name;
  struct stat own, target;
  EXPECT_EQ(lstat(path.c_str(), &own), 0) << path;
  bool dir = stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
  std::string json =
      entry_json(shown_name, folder + "/" + shown_name, dir, dir ? 0 : own.st_size, static_cast<double>(own.st_mtime),
                 dir ? "" : fs::extension_of(shown_name), shown_name[0] == '.');
  return Json::parse(json);
}

TEST_F(SshRemote, ListsAFolderAsItsFilesAre) {
  Reply reply = list(kHost, home() + "/tree");
  ASSERT_TRUE(reply.ok) << reply.text << server().log();
  Json listing = Json::parse(reply.text);
  std::string folder = home() + "/tree";
  EXPECT_EQ(listing["cwd"], folder);

  std::map<std::string, Json> got;
  // Keying by name makes the equality ignore order; order is checked on its own below.
  for (const Json& e : listing["entries"]) got[e["name"].get<std::string>()] = e;
  std::map<std::string, Json> expected;
  for (const char* name : {"plain.txt", "with space.MD", "O'Brien", "tab\there.txt", "-dash.txt", ".hidden", "..double",
                           "dangling", "linked dir", "sub"}) {
    expected[name] = local_entry(folder, name, name);
  }
  expected["bad" + kReplacement + ".bin"] = local_entry(folder, "bad\xFF.bin", "bad" + kReplacement + ".bin");
  EXPECT_EQ(got, expected);
  // The remote shell's order: the dot-names first.
  EXPECT_EQ(listing["entries"][0]["name"], ".hidden");
  EXPECT_EQ(listing["entries"][1]["name"], "..double");
}

TEST_F(SshRemote, EmptyPathAndTildeListTheHomeFolder) {
  for (const char* path : {"", "~"}) {
    // Both paths give the bare cd, so the login home must be the reported cwd.
    Reply reply = list(kHost, path);
    ASSERT_TRUE(reply.ok) << reply.text;
    Json listing = Json::parse(reply.text);
    EXPECT_EQ(listing["cwd"], home()) << path;
    EXPECT_THAT(listing.dump(), HasSubstr(R"("name":"tree","path":")" + home() + R"(/tree","is_dir":true)")) << path;
  }
}

TEST_F(SshRemote, APathBeginningWithTildeIsTakenLiterally) {
  // The quoted path keeps its tilde, so the cd fails, and the remote shell's message comes back as
  // the error.
  Reply reply = list(kHost, "~/tree");
  EXPECT_FALSE(reply.ok);
  EXPECT_THAT(reply.text, HasSubstr("can't cd to ~/tree"));
}

TEST_F(SshRemote, AQuotedRelativeFolder) {
  // A relative path is resolved from the folder the remote shell starts in, which is the user's
  // home.
  Reply reply = list(kHost, "tree/O'Brien");
  ASSERT_TRUE(reply.ok) << reply.text;
  Json listing = Json::parse(reply.text);
  EXPECT_EQ(listing["cwd"], home() + "/tree/O'Brien");
  ASSERT_EQ(listing["entries"].size(), 1u);
  EXPECT_EQ(listing["entries"][0], local_entry(home() + "/tree/O'Brien", "inside.txt", "inside.txt"));
}

TEST_F(SshRemote, AFolderNamedLikeAnOptionOfCdIsEntered) {
  // "-P" and "-L" are options of cd, "-" its previous folder: each of these
  // would otherwise list the home folder instead.
  for (const char* name : {"-P", "-L", "-"}) {
    // Each folder is made just before it is listed and removed afterwards, so the next name and
    // the later tests see the home as it was.
    write_file(home() + "/" + name + "/inside.txt", "x");
    Reply reply = list(kHost, name);
    ASSERT_TRUE(reply.ok) << name << ": " << reply.text;
    Json listing = Json::parse(reply.text);
    EXPECT_EQ(listing["cwd"], home() + "/" + name);
    ASSERT_EQ(listing["entries"].size(), 1u) << name;
    EXPECT_EQ(listing["entries"][0]["name"], "inside.txt");
    std::filesystem::remove_all(home() + "/" + name);
  }
}

TEST_F(SshRemote, TheRootFolderHasNoDoubleSlash) {
  Reply reply = list(kHost, "/");
  ASSERT_TRUE(reply.ok) << reply.text;
  Json listing = Json::parse(reply.text);
  EXPECT_EQ(listing["cwd"], "/");
  ASSERT_FALSE(listing["entries"].empty());
  for (const Json& e : listing["entries"]) {
    // Every entry path is "/" plus its name, never "//".
    EXPECT_EQ(e["path"], "/" + e["name"].get<std::string>());
  }
  EXPECT_THAT(reply.text, HasSubstr(R"("name":"tmp","path":"/tmp","is_dir":true,"size":0)"));
}

TEST_F(SshRemote, AnEmptyFolder) {
  Reply reply = list(kHost, home() + "/empty");
  ASSERT_TRUE(reply.ok) << reply.text;
  EXPECT_EQ(reply.text, R"({"cwd":")" + home() + R"(/empty","entries":[]})");
}

TEST_F(SshRemote, AMissingFolderGivesTheRemoteShellsMessage) {
  Reply reply = list(kHost, "/no/such/folder");
  EXPECT_FALSE(reply.ok);
  EXPECT_THAT(reply.text, HasSubstr("can't cd to /no/such/folder"));
  // The error carries the remote shell's own text, not a generic exit wrapper.
  EXPECT_THAT(reply.text, Not(StartsWith("ssh exited")));
}

TEST_F(SshRemote, AClosedPortGivesTheClientsMessage) {
  // This host points at a port where nothing listens, so the client's connect error comes back
  // word for word.
  Reply reply = list(SshServer::kClosedHost, "/");
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.text,
            "ssh: connect to host 127.0.0.1 port " + std::to_string(server().closed_port()) + ": Connection refused");
}

TEST_F(SshRemote, AHostThatAsksForAPasswordFailsInsteadOfPrompting) {
  // list and download are static members, so their addresses are plain function pointers that can
  // be called directly with the same arguments.
  for (auto command : {&SshRemote::list, &SshRemote::download}) {
    Reply reply = command(SshServer::kNoKeyHost, home() + "/files/report.pdf");
    EXPECT_FALSE(reply.ok);
    // BatchMode makes the client give up with this message instead of prompting for a password.
    EXPECT_THAT(reply.text, HasSubstr("Permission denied (publickey,password)"));
  }
}

// ---------------------------------------------------------------- downloads

TEST_F(SshRemote, DownloadsAFileTwiceUnderFreeNames) {
  Reply first = download(kHost, home() + "/files/report.pdf");
  ASSERT_TRUE(first.ok) << first.text;
  EXPECT_EQ(first.text, Json(home() + "/Downloads/report.pdf").dump());
  Reply second = download(kHost, home() + "/files/report.pdf");
  ASSERT_TRUE(second.ok) << second.text;
  // For a file, the counter goes before the extension: "report.pdf" becomes "report (2).pdf".
  EXPECT_EQ(second.text, Json(home() + "/Downloads/report (2).pdf").dump());
  EXPECT_THAT(downloads(), ElementsAre("report (2).pdf", "report.pdf"));
  EXPECT_EQ(read_file(home() + "/Downloads/report (2).pdf"), "%PDF report");
}

TEST_F(SshRemote, DownloadsAFolderTwiceWithEverythingInIt) {
  // For a folder, the counter follows the whole name, and the nested contents arrive both times.
  for (const char* name : {"my dir", "my dir (2)"}) {
    Reply reply = download(kHost, home() + "/files/my dir");
    ASSERT_TRUE(reply.ok) << reply.text;
    EXPECT_EQ(reply.text, Json(home() + "/Downloads/" + name).dump());
    EXPECT_EQ(read_file(home() + "/Downloads/" + name + "/nested/deep.txt"), "deep");
  }
  EXPECT_THAT(downloads(), ElementsAre("my dir", "my dir (2)"));
}

struct NameCase {
  const char* name;
  std::string remote;  // relative to the home folder
  std::string local;   // the name in Downloads
  std::string content;
};

class SshRemoteNames : public SshRemote, public ::testing::WithParamInterface<NameCase> {};

TEST_P(SshRemoteNames, DownloadsTheNamedFileItself) {
  Reply reply = download(kHost, GetParam().remote);
  ASSERT_TRUE(reply.ok) << reply.text;
  EXPECT_EQ(reply.text, Json(home() + "/Downloads/" + GetParam().local).dump());
  EXPECT_EQ(read_file(home() + "/Downloads/" + GetParam().local), GetParam().content);
  // Exactly one entry must be in Downloads, so nothing from staging or a decoy is left beside the
  // file.
  EXPECT_THAT(downloads(), ElementsAre(GetParam().local));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SshRemoteNames,
    ::testing::Values(NameCase{"SpaceAndSingleQuote", "files/it's a file.txt", "it's a file.txt", "quoted"},
                      NameCase{"StarIsNoPattern", "files/a*b.txt", "a*b.txt", "star"},
                      NameCase{"BracketsBackslashQuestionMark", "files/[x] \\ ?.txt", "[x] \\ ?.txt", "brackets"},
                      NameCase{"LeadingTildeIsLiteral", "~lit", "~lit", "tilde"},
                      NameCase{"TildeSlashIsAFolderNamedTilde", "~/under-tilde.txt", "under-tilde.txt", "tilde folder"},
                      NameCase{"DoubleQuoteAndBackslash", "files/q\"uote\\back.txt", "q\"uote\\back.txt", "quote"},
                      NameCase{"QuestionMarkIsNoPattern", "files/one?.txt", "one?.txt", "question"},
                      NameCase{"NonAscii", "files/caf\xC3\xA9 \xE2\x9C\x93.txt", "caf\xC3\xA9 \xE2\x9C\x93.txt",
                               "accent"},
                      NameCase{"CarriageReturn", "files/cr\rhere.txt", "cr\rhere.txt", "cr"},
                      NameCase{"RelativeLeadingDashIsNoOption", "-lead.txt", "-lead.txt", "dash"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SshRemote, AMissingRemoteFileGivesTheClientsMessageAndLeavesNothing) {
  Reply reply = download(kHost, home() + "/files/nope.txt");
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.text, "File \"" + home() + "/files/nope.txt\" not found.");
  // An empty ElementsAre() requires that Downloads exists and is empty, so the failed copy leaves
  // no partial file.
  EXPECT_THAT(downloads(), ElementsAre());
}

TEST_F(SshRemote, AnEmptyRemotePathNamesNothing) {
  Reply reply = download(kHost, "");
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.text, "Can't download an item without a name");
}

// A long path the batch line can still carry is fetched whole.
TEST_F(SshRemote, DownloadsAFileUnderALongPath) {
  std::string folder = home() + "/files";
  // Six 200-byte parts add 1,206 bytes, plus "/files" and "/long.txt". The path stays well under
  // the 2,105 bytes that are refused above.
  for (int i = 0; i < 6; ++i) folder += "/" + std::string(200, static_cast<char>('a' + i));
  write_file(folder + "/long.txt", "long");
  Reply reply = download(kHost, folder + "/long.txt");
  ASSERT_TRUE(reply.ok) << reply.text;
  EXPECT_EQ(read_file(home() + "/Downloads/long.txt"), "long");
  std::filesystem::remove_all(home() + "/files/" + std::string(200, 'a'));
}

TEST_F(SshRemote, ALinkAtTheTargetNameIsNeverWrittenThrough) {
  make_dirs(home() + "/Downloads");
  // The folder is made by the test process, so it is handed to the fixture user, or the download
  // could not write into it.
  ASSERT_EQ(chown((home() + "/Downloads").c_str(), server().uid(), server().gid()), 0);
  make_symlink(home() + "/elsewhere.pdf", home() + "/Downloads/report.pdf");
  Reply reply = download(kHost, home() + "/files/report.pdf");
  ASSERT_TRUE(reply.ok) << reply.text;
  // The name taken by the link counts as in use, so the file goes to the next free name.
  EXPECT_EQ(reply.text, Json(home() + "/Downloads/report (2).pdf").dump());
  // The link's target still does not exist, so nothing was written through the link.
  EXPECT_NE(access((home() + "/elsewhere.pdf").c_str(), F_OK), 0);
}

// ---------------------------------------------------------------- remote open

// The command the terminal is given, run as it would run there: the remote
// login shell starts in the folder (its profile prints where).
TEST_F(SshRemote, TheTerminalCommandOpensTheShellInTheFolder) {
  TempDir tmp;
  FakePrograms fakes(tmp);
  fakes.add("xterm");
  std::string folder = home() + "/tree/O'Brien";
  {
    // The fake xterm comes first on the PATH, and the system folders follow so that the real ssh
    // can later be found.
    ScopedEnv path("PATH", fakes.bin() + ":/usr/bin:/bin");
    ScopedEnv terminal("TERMINAL", std::nullopt);
    Reply reply = to_reply(ssh::ssh_open("terminal", kHost, folder));
    ASSERT_TRUE(reply.ok) << reply.text;
  }
  std::vector<std::string> args = fakes.wait_for("xterm").args;
  ASSERT_GE(args.size(), 2u);
  ASSERT_EQ(args[0], "-e");
  Reply ran = server().as_user([&] {
    // args[0] is "-e", so args[1] onward is the command the terminal would run: ssh with its
    // arguments, run here as the fixture user.
    auto run = platform::run_program({args[1], {args.begin() + 2, args.end()}});
    if (!run) return Reply::error(run.error().message());
    return run->exit_code == 0 ? Reply::value(run->out) : Reply::error("exit " + std::to_string(run->exit_code));
  });
  ASSERT_TRUE(ran.ok) << ran.text;
  // The remote login shell reads .profile, which prints its working folder, so the output must be
  // exactly the requested folder followed by a line feed.
  EXPECT_EQ(ran.text, folder + "\n");
}

}  // namespace
}  // namespace quarn
