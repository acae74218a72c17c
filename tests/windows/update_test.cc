// The updater on Windows end to end, on the real pieces: WinHTTP fetching
// from a server on 127.0.0.1 (tests/windows/releases.py, started around
// these cases), libgcrypt checking signatures minisign made with a key pair
// made for the run, and the install over the running stand-in program
// (program.cc, built as 1.0.0 and 2.0.0), which then restarts into the new
// version; and everything that must leave the old program in place.
#include <windows.h>
#include <winsock2.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/platform/win32/wide.h"
#include "core/text/trim.h"
#include "core/update/download.h"
#include "tests/windows/installed.h"

namespace quarn {
namespace {

using testing::Installed;

// What releases.py wrote for this run.
std::string releases(const std::string& name) {
  return std::string(text::trim(testing::read_file(std::string(QUARN_RELEASES) + "/" + name)));
}

std::string url(const std::string& path) { return "http://127.0.0.1:" + releases("port") + path; }

// The installed 1.0.0 updating itself from a manifest of the server's.
platform::SpawnResult update_from(const Installed& app, const std::string& manifest) {
  return app.run({"update", url("/" + manifest + ".json"), releases("key")});
}

// The old program is there, runs, and nothing else was left beside it.
void expect_old_program_working(const Installed& app, const std::vector<std::string>& others = {}) {
  EXPECT_TRUE(testing::read_file(app.program) == app.old_bytes);
  EXPECT_EQ(app.others(), others);
  EXPECT_EQ(app.run({"--version"}).out, "Quarn 1.0.0\n");
}

TEST(WindowsUpdate, AVerifiedReleaseTakesThePlaceOfTheRunningProgramAndTheOldOneGoesAtTheNextStart) {
  // Both of minisign's algorithms (prehashed, legacy), and the signature
  // file as manifests often carry it, in base64.
  for (const char* manifest : {"good", "legacy", "in-base64"}) {
    Installed app;
    const platform::SpawnResult updated = update_from(app, manifest);
    EXPECT_EQ(updated.exit_code, 0) << manifest << ": " << updated.out;
    EXPECT_EQ(updated.out, "Quarn 2.0.0 running, previous removed\n") << manifest;
    EXPECT_TRUE(testing::read_file(app.program) == app.new_bytes) << manifest;
    EXPECT_EQ(app.others(), std::vector<std::string>{}) << manifest;
    EXPECT_EQ(app.run({"--version"}).out, "Quarn 2.0.0\n") << manifest;
    // Now at 2.0.0: the same manifest offers nothing newer.
    EXPECT_EQ(update_from(app, manifest).out, "no newer version\n") << manifest;
  }
}

TEST(WindowsUpdate, WhatIsNotAVerifiedReleaseOfThisVersionIsRefusedWithItsSentence) {
  struct Case {
    const char* manifest;
    std::string sentence;  // its start
  } cases[] = {
      {"bad-signature", "the signature does not match the downloaded program"},
      {"bad-legacy-signature", "the signature does not match the downloaded program"},
      {"wrong-key", "the program was signed with another key (key id "},
      {"empty", "the download cannot be Quarn's program: it is only 0 bytes long, too short for a program"},
      {"empty-legacy", "the download cannot be Quarn's program: it is only 0 bytes long, too short for a program"},
      {"wrong-version", "the signature is for version 3.0.0, but the release manifest offers 2.0.0"},
      {"wrong-file", "the signature is for the file quarn-devhost.exe, but the download is quarn.exe"},
      {"forged-comment", "the signature's trusted comment does not verify"},
      {"cut", "the download from 127.0.0.1 failed: "},
      {"missing", "127.0.0.1 answered HTTP 404 for " + url("/nothing-here/quarn.exe")},
      {"big", "the release manifest is larger than 1 MiB"},
      {"no-such-manifest", "127.0.0.1 answered HTTP 404 for " + url("/no-such-manifest.json")},
  };
  for (const Case& c : cases) {
    Installed app;
    const platform::SpawnResult updated = update_from(app, c.manifest);
    EXPECT_EQ(updated.exit_code, 6) << c.manifest << ": " << updated.out;
    EXPECT_EQ(updated.out.rfind("update refused: " + c.sentence, 0), 0u) << c.manifest << ": " << updated.out;
    EXPECT_EQ(updated.out.find('\n'), updated.out.size() - 1) << "one sentence: " << updated.out;
    expect_old_program_working(app);
  }
}

TEST(WindowsUpdate, AnInstallThatFailsPartWayLeavesTheOldProgramWorking) {
  {
    // The verified program is written, but the running one cannot move
    // aside: what has the previous program's name is a folder with a file.
    Installed app;
    testing::make_folder(app.program + ".previous");
    testing::write_file(app.program + ".previous\\keep", "x");
    const platform::SpawnResult updated = update_from(app, "good");
    EXPECT_EQ(updated.exit_code, 6) << updated.out;
    EXPECT_EQ(updated.out.rfind("update refused: couldn't replace " + app.program + ": ", 0), 0u) << updated.out;
    expect_old_program_working(app, {"quarn.exe.previous"});  // and the written copy is gone
  }
  {
    // Another program holds the program file open without letting it be
    // moved (as a scanner may); once it lets go, the update goes through.
    Installed app;
    HANDLE held = CreateFileW(platform::win32::path_of(app.program).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const platform::SpawnResult updated = update_from(app, "good");
    EXPECT_EQ(updated.exit_code, 6) << updated.out;
    EXPECT_EQ(updated.out.rfind("update refused: couldn't replace " + app.program + ": ", 0), 0u) << updated.out;
    expect_old_program_working(app);
    CloseHandle(held);
    EXPECT_EQ(update_from(app, "good").out, "Quarn 2.0.0 running, previous removed\n");
    EXPECT_TRUE(testing::read_file(app.program) == app.new_bytes);
  }
}

// --- the download alone --------------------------------------------------------------

std::size_t release_size() { return testing::read_file(QUARN_PROGRAM_NEW).size(); }

TEST(WindowsFetch, TheSizeLimitHoldsWhetherTheLengthIsAnnouncedOrOnlyReceived) {
  const std::size_t size = release_size();
  for (const char* path : {"/quarn.exe", "/unannounced/quarn.exe"}) {
    auto whole = update::fetch(url(path), {size, "too large", 60});
    ASSERT_TRUE(whole.ok()) << path << ": " << whole.error().message;
    EXPECT_TRUE(*whole == testing::read_file(QUARN_PROGRAM_NEW)) << path;
    auto over = update::fetch(url(path), {size - 1, "the program is too large", 60});
    ASSERT_FALSE(over.ok()) << path;
    EXPECT_EQ(over.error().message, "the program is too large") << path;
  }
}

TEST(WindowsFetch, OnlyHttpsAddressesOrPlainHttpFromLoopbackAreFetched) {
  struct Case {
    std::string url;
    std::string sentence;  // its start
  } cases[] = {
      {"http://example.invalid/latest.json", "\"http://example.invalid/latest.json\" is not an HTTPS address"},
      {"ftp://127.0.0.1/latest.json", "\"ftp://127.0.0.1/latest.json\" is not an HTTPS address"},
      // The loopback address as a user name, another host as the host.
      {"http://127.0.0.1@example.invalid/latest.json",
       "\"http://127.0.0.1@example.invalid/latest.json\" is not an HTTPS address"},
      {"not an address", "\"not an address\" is not a valid address"},
      {"https://nonexistent.invalid/latest.json", "couldn't reach nonexistent.invalid: "},
      // Redirects lead to HTTPS only, even back to loopback.
      {url("/to-http/good.json"), "the download from 127.0.0.1 failed: it was sent on to \"" + url("/good.json") +
                                      "\", which is not an HTTPS address"},
  };
  for (const Case& c : cases) {
    auto body = update::fetch(c.url, {1 << 20, "too large", 30});
    ASSERT_FALSE(body.ok()) << c.url;
    EXPECT_EQ(body.error().message.rfind(c.sentence, 0), 0u) << body.error().message;
  }
  // HTTPS trusts what the system trusts: the server's certificate, made
  // for this run, is refused; so it is after a redirect, which is followed.
  for (const std::string& address :
       {"https://127.0.0.1:" + releases("tls-port") + "/good.json", url("/to-https/good.json")}) {
    auto secure = update::fetch(address, {1 << 20, "too large", 30});
    ASSERT_FALSE(secure.ok()) << address;
    EXPECT_EQ(secure.error().message.rfind("the secure connection to 127.0.0.1 failed: ", 0), 0u)
        << address << ": " << secure.error().message;
  }
}

// A port on loopback that accepts connections and never answers.
struct SilentServer {
  SOCKET socket_ = INVALID_SOCKET;
  int port = 0;
  SilentServer() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(socket_, 4);
    getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
  }
  ~SilentServer() {
    closesocket(socket_);
    WSACleanup();
  }
};

TEST(WindowsFetch, TheTimeLimitIsForTheWholeTransfer) {
  using Clock = std::chrono::steady_clock;
  {
    SilentServer silent;
    ASSERT_NE(silent.port, 0);
    const auto start = Clock::now();
    auto body = update::fetch("http://127.0.0.1:" + std::to_string(silent.port) + "/latest.json", {1024, "big", 2});
    ASSERT_FALSE(body.ok());
    EXPECT_EQ(body.error().message.rfind("127.0.0.1 did not answer in time: ", 0), 0u) << body.error().message;
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
  }
  {
    // A byte every 0.3 s: each read is answered in time, the whole is not.
    const auto start = Clock::now();
    auto body = update::fetch(url("/slow/good.json"), {1 << 20, "big", 2});
    ASSERT_FALSE(body.ok());
    EXPECT_EQ(body.error().message.rfind("127.0.0.1 did not answer in time: ", 0), 0u) << body.error().message;
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
  }
}

}  // namespace
}  // namespace quarn
