// preview_text on real files: the reply's exact JSON, the 48 KiB single read,
// the 4 KiB binary probe, lossy decoding, and the failure texts of each step,
// including special files that must never make the call wait.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "core/commands/reply.h"
#include "core/fs/preview_text.h"
#include "core/platform/read_once.h"
#include "tests/support/fixtures.h"

namespace quarn {
namespace {

using quarn::testing::make_dirs;
using quarn::testing::make_symlink;
using quarn::testing::TempDir;
using quarn::testing::write_file;

// The replacement character the expected replies hold wherever preview_text could not decode the
// bytes it read.
const std::string kReplacement = "\xEF\xBF\xBD";

// Builds the exact text reply. json_text_body must already be JSON-escaped, and size is the whole
// file's size, not what was read: text_reply("ab", 100000) gives
// {"text":"ab","size":100000,"binary":false}.
std::string text_reply(const std::string& json_text_body, std::size_t size) {
  return "{\"text\":\"" + json_text_body + "\",\"size\":" + std::to_string(size) + ",\"binary\":false}";
}

// Binary replies carry null text but still give the file's size, as in binary_reply(5000) for the
// file whose zero byte sits at index 4095.
std::string binary_reply(std::size_t size) {
  return "{\"text\":null,\"size\":" + std::to_string(size) + ",\"binary\":true}";
}

struct ContentCase {
  const char* name;
  std::string content;
  std::string reply;  // the exact JSON
};

class PreviewContent : public ::testing::TestWithParam<ContentCase> {};

// Each case writes its content to a fresh file and compares the whole reply string, so key order
// and escaping are checked as well as the values.
TEST_P(PreviewContent, AnswersTheExactReply) {
  TempDir tmp;
  write_file(tmp / "file", GetParam().content);
  Reply reply = to_reply(fs::preview_text(tmp / "file"));
  ASSERT_TRUE(reply.ok) << reply.text;
  EXPECT_EQ(reply.text, GetParam().reply);
}

// Gives `length` bytes of 'a' with the byte at index `at` replaced: with_byte_at(4095, '\0', 5000)
// puts a zero in the last of the first 4096 bytes.
std::string with_byte_at(std::size_t at, char byte, std::size_t length) {
  std::string s(length, 'a');
  s[at] = byte;
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewContent,
    ::testing::Values(
        ContentCase{"EmptyFileIsEmptyText", "", text_reply("", 0)},
        ContentCase{"ReadsOnly48KiB", std::string(100000, 'q'), text_reply(std::string(49152, 'q'), 100000)},
        ContentCase{"ZeroInTheLastProbedByteIsBinary", with_byte_at(4095, '\0', 5000), binary_reply(5000)},
        ContentCase{"ZeroAfterTheProbeStaysInTheText", with_byte_at(4096, '\0', 4100),
                    text_reply(std::string(4096, 'a') + "\\u0000" + "aaa", 4100)},
        ContentCase{"Utf16IsBinary", std::string("\xFF\xFEh\0i\0!\0", 8), binary_reply(8)},
        ContentCase{"Latin1ByteBecomesReplacement", "caf\xE9 au lait",
                    text_reply("caf" + kReplacement + " au lait", 12)},
        ContentCase{"CharacterCutAtTheReadLimitIsOneReplacement", std::string(49151, 'a') + "\xE2\x82\xAC" + "tail",
                    text_reply(std::string(49151, 'a') + kReplacement, 49158)},
        ContentCase{"ByteOrderMarkIsKept", "\xEF\xBB\xBFhi", text_reply("\xEF\xBB\xBFhi", 5)},
        ContentCase{"EscapesForJson", "a \"q\" \\ \t\r\n", text_reply("a \\\"q\\\" \\\\ \\t\\r\\n", 11)}),
    [](const auto& info) { return std::string(info.param.name); });

// The link's target is relative, so it resolves against the link's own folder. The expected size
// of 5 is the target's.
TEST(PreviewText, FollowsALinkToItsFile) {
  TempDir tmp;
  write_file(tmp / "real.txt", "hello");
  make_symlink("real.txt", tmp / "link.txt");
  Reply reply = to_reply(fs::preview_text(tmp / "link.txt"));
  ASSERT_TRUE(reply.ok) << reply.text;
  EXPECT_EQ(reply.text, text_reply("hello", 5));
}

struct FailureCase {
  const char* name;
  std::function<std::string(const TempDir&)> make;  // answers the path to preview
  // Maps the previewed path to the expected message, since the text for a file that is not regular
  // names the path.
  std::function<std::string(const std::string&)> error;
};

class PreviewFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(PreviewFailure, AnswersTheErrorText) {
  TempDir tmp;
  std::string path = GetParam().make(tmp);
  Reply reply = to_reply(fs::preview_text(path));
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.text, GetParam().error(path));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewFailure,
    ::testing::Values(FailureCase{"MissingPath", [](const TempDir& tmp) { return tmp / "missing.txt"; },
                                  [](const std::string&) { return "No such file or directory (os error 2)"; }},
                      FailureCase{"DanglingLink",
                                  [](const TempDir& tmp) {
                                    // The link names a file that does not exist, so previewing
                                    // through it fails just as a missing path does.
                                    make_symlink("missing.txt", tmp / "dangling");
                                    return tmp / "dangling";
                                  },
                                  [](const std::string&) { return "No such file or directory (os error 2)"; }},
                      FailureCase{"FileUsedAsFolder",
                                  [](const TempDir& tmp) {
                                    write_file(tmp / "file", "x");
                                    // A path that runs through a regular file fails with "Not a
                                    // directory" rather than "No such file".
                                    return tmp / "file/README.md";
                                  },
                                  [](const std::string&) { return "Not a directory (os error 20)"; }},
                      FailureCase{"Folder",
                                  [](const TempDir& tmp) {
                                    make_dirs(tmp / "folder");
                                    return tmp / "folder";
                                  },
                                  [](const std::string&) { return "Is a directory (os error 21)"; }},
                      FailureCase{"Device", [](const TempDir&) { return std::string("/dev/zero"); },
                                  [](const std::string& path) { return path + " is not a regular file"; }}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs `body` in a child that an alarm ends after `seconds`, so a call that
// waits shows as a failure instead of a test run that never ends.
std::string in_child_with_deadline(const std::function<std::string()>& body, unsigned seconds) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  pid_t child = fork();
  // In the child, the default action of the alarm's signal ends it if body blocks, and the parent
  // reports that death as still waiting.
  if (child == 0) {
    close(fds[0]);
    alarm(seconds);
    std::string out = body();
    ssize_t written = write(fds[1], out.data(), out.size());
    // _exit leaves the forked copy without running exit handlers or the test framework's teardown.
    _exit(written == static_cast<ssize_t>(out.size()) ? 0 : 1);
  }
  // The parent must close its own write end, or read would never see end of file.
  close(fds[1]);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // Any death by signal counts as waiting, not only the alarm. A normal exit returns whatever
  // arrived, even a short write.
  if (WIFSIGNALED(status)) return "still waiting after " + std::to_string(seconds) + " s";
  return out;
}

// Opening a FIFO for reading blocks until a writer appears. Nothing writes here, so a preview that
// simply opened it would stall until the 20-second alarm.
TEST(PreviewText, AFifoNamedLikeAReadmeAnswersAtOnce) {
  TempDir tmp;
  std::string path = tmp / "README.md";
  ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
  std::string answer = in_child_with_deadline(
      [&] {
        Reply reply = to_reply(fs::preview_text(path));
        return (reply.ok ? "ok:" : "err:") + reply.text;
      },
      20);
  EXPECT_EQ(answer, "err:" + path + " is not a regular file");
}

TEST(PreviewText, TheSingleReadNeverWaitsOnAFifoThatAppearsLate) {
  // What the body checks first can change before the open: the open itself
  // must not wait and must leave a FIFO unread.
  TempDir tmp;
  std::string path = tmp / "README";
  ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
  std::string answer = in_child_with_deadline(
      [&] {
        // read_once is called directly, skipping whatever preview_text checks first, so its own
        // open must cope. The answer special:0 means it knew the FIFO and read nothing.
        auto start = platform::read_once(path, fs::kPreviewReadLimit);
        if (!start) return "err:" + start.error().message();
        return std::string(start->special ? "special:" : "read:") + std::to_string(start->bytes.size());
      },
      20);
  EXPECT_EQ(answer, "special:0");
}

TEST(PreviewText, AnUnreadableFileAnswersPermissionDenied) {
  TempDir tmp;
  std::string path = tmp / "secret.txt";
  write_file(path, "top secret");
  // Mode 0 takes away every permission. The preview runs unprivileged because a privileged process
  // could read the file regardless.
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  std::string text = quarn::testing::run_unprivileged([&] {
    Reply reply = to_reply(fs::preview_text(path));
    return (reply.ok ? "ok:" : "err:") + reply.text;
  });
  EXPECT_EQ(text, "err:Permission denied (os error 13)");
}

}  // namespace
}  // namespace quarn
