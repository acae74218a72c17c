// The updater on real pieces: versions ordered as semantic versioning says,
// manifests read with their faults named, signatures made by minisign itself
// with keys made for this run (both algorithms), releases served over HTTP
// on 127.0.0.1, and installs that replace a program file in one step.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

#include "core/app/version.h"
#include "core/commands/updater_services.h"
#include "core/host/bridge_script.h"
#include "core/platform/process.h"
#include "core/platform/program_file.h"
#include "core/update/download.h"
#include "core/update/manifest.h"
#include "core/update/signature.h"
#include "core/update/updater.h"
#include "core/update/version.h"
#include "tests/support/fixtures.h"

namespace quarn {
namespace {

using quarn::testing::read_file;
using quarn::testing::TempDir;
using quarn::testing::write_file;
using update::UpdaterSettings;

// --- versions --------------------------------------------------------------------

int order(const std::string& a, const std::string& b) {
  // Parses both texts and turns any parse failure into a test failure; 99 is a value no case
  // expects, so a version that fails to parse also fails the comparison. Only the sign of
  // compare_versions counts, so it is folded to -1, 0 or 1.
  auto x = update::parse_version(a);
  auto y = update::parse_version(b);
  EXPECT_TRUE(x.ok()) << a;
  EXPECT_TRUE(y.ok()) << b;
  if (!x || !y) return 99;
  int c = update::compare_versions(*x, *y);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

TEST(Version, OrdersAsSemanticVersioningSays) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  } cases[] = {
      {"0.3.0", "0.2.0", 1},
      {"0.2.0", "0.2.0", 0},
      {"0.1.9", "0.2.0", -1},
      {"0.2.1", "0.2.0", 1},
      {"1.0.0", "0.99.99", 1},
      {"0.10.0", "0.9.0", 1},  // numbers, not text
      {"0.2.0-rc.1", "0.2.0", -1},
      {"0.3.0-beta", "0.2.0", 1},
      {"1.0.0-alpha", "1.0.0-alpha.1", -1},
      {"1.0.0-alpha.1", "1.0.0-alpha.beta", -1},  // numbers below words
      {"1.0.0-beta.2", "1.0.0-beta.11", -1},
      {"1.0.0-rc.1", "1.0.0-beta.11", 1},
      {"0.2.0+build.7", "0.2.0", 0},  // build metadata never counts
      {"0.2.0+a", "0.2.0+b", 0},
      {"18446744073709551615.0.0", "1.0.0", 1},
  };
  // Each pair is compared in the listed order only. For example, "0.10.0" against "0.9.0" gives 1
  // because the middle parts compare as the numbers 10 and 9. The last case, together with the
  // refused text one higher in the next test, fixes the largest accepted part at 2^64−1.
  for (const Case& c : cases) EXPECT_EQ(order(c.a, c.b), c.order) << c.a << " vs " << c.b;
}

TEST(Version, RefusesWhatIsNotASemanticVersion) {
  // Covers a missing part, an extra part, a leading "v", leading zeros in a number part or a
  // numeric pre-release identifier, an empty pre-release or build, an empty identifier between
  // dots, a character outside [0-9A-Za-z-], leading space, a letter in a number part, and a part
  // one past 2^64−1.
  for (const char* text : {"", "1", "1.2", "1.2.3.4", "v1.2.3", "01.2.3", "1.02.3", "1.2.3-", "1.2.3-01", "1.2.3-a..b",
                           "1.2.3+", "1.2.3-a_b", " 1.2.3", "1.2.x", "18446744073709551616.0.0"}) {
    auto v = update::parse_version(text);
    EXPECT_FALSE(v.ok()) << text;
    // The message is read only when parsing failed, so a text that is wrongly accepted gives one
    // failed expectation instead of a read of error() on a success.
    if (!v) {
      EXPECT_NE(v.error().message.find("is not a semantic version"), std::string::npos) << text;
    }
  }
}

// --- the manifest ------------------------------------------------------------------

TEST(Manifest, ReadsVersionNotesDateAndKeepsTheWholeDocument) {
  // The manifest text is passed as a raw string so its key order and the HTML in the notes reach
  // the reader unchanged.
  auto r = update::read_manifest(
      R"({"version":"0.3.0","notes":"Faster <b>lists</b>","pub_date":"2026-12-01T10:00:00Z","url":"u","signature":"s"})");
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r->version, "0.3.0");
  EXPECT_EQ(r->notes, "Faster <b>lists</b>");
  EXPECT_EQ(r->pub_date, "2026-12-01T10:00:00Z");
  // The manifest's own key order, not an alphabetical one.
  EXPECT_EQ(
      r->raw_json,
      R"({"version":"0.3.0","notes":"Faster <b>lists</b>","pub_date":"2026-12-01T10:00:00Z","url":"u","signature":"s"})");
  // A manifest with only `version` is enough; the absent notes and date come back as empty
  // optionals, not as empty strings.
  auto bare = update::read_manifest(R"({"version":"0.3.0"})");
  ASSERT_TRUE(bare.ok());
  EXPECT_FALSE(bare->notes.has_value());
  EXPECT_FALSE(bare->pub_date.has_value());
}

TEST(Manifest, PubDateMustBeAnRfc3339DateTime) {
  // Accepted: lower-case "t" and "z", fractional seconds with a numeric offset, a leap second
  // (second 60), and 29 February in 2000, a century year divisible by 400. The list of refused
  // dates includes 1900, a century year that is not divisible by 400.
  for (const char* good : {"2026-12-01T10:00:00Z", "2026-12-01t10:00:00z", "2026-12-01T10:00:00.123456+01:00",
                           "2024-02-29T23:59:60-05:30", "2000-02-29T00:00:00Z"}) {
    EXPECT_EQ(update::rfc3339_problem(good), std::nullopt) << good;
  }
  struct Case {
    const char* text;
    const char* reason;
  } bad[] = {
      {"yesterday", "expected a date YYYY-MM-DD"},
      {"2026-13-01T10:00:00Z", "month 13 is out of range"},
      {"2026-02-29T10:00:00Z", "day 29 is out of range"},
      {"1900-02-29T10:00:00Z", "day 29 is out of range"},
      {"2026-12-01", "expected \"T\" and a time"},
      {"2026-12-01 10:00:00Z", "expected \"T\" and a time"},
      {"2026-12-01T24:00:00Z", "hour 24 is out of range"},
      {"2026-12-01T10:60:00Z", "minute 60 is out of range"},
      {"2026-12-01T10:00:00", "expected a time zone offset"},
      {"2026-12-01T10:00:00+0100", "expected a time zone offset \"+HH:MM\""},
      {"2026-12-01T10:00:00.Z", "expected digits after the decimal point"},
      {"2026-12-01T10:00:00Z trailing", "unexpected text after the time zone offset"},
  };
  for (const Case& c : bad) {
    // Each bad date is placed inside an otherwise valid manifest. The message must begin with the
    // field prefix, checked by rfind at position 0, and must contain the specific reason somewhere
    // after it.
    auto r = update::read_manifest(std::string(R"({"version":"0.3.0","pub_date":")") + c.text + "\"}");
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error().message.rfind("invalid value for `pub_date`: ", 0), 0u) << r.error().message;
    EXPECT_NE(r.error().message.find(c.reason), std::string::npos) << r.error().message;
  }
}

TEST(Manifest, FaultsAreNamed) {
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {"not json", "the release manifest is not valid JSON"},
      {"[1]", "the release manifest is not a JSON object"},
      {R"({"notes":"x"})", "the release manifest has no `version`"},
      {R"({"version":3})", "invalid type for `version`: expected a string"},
      {R"({"version":"three"})", "invalid value for `version`: \"three\" is not a semantic version"},
      {R"({"version":"0.3.0","notes":5})", "invalid type for `notes`: expected a string"},
      {R"({"version":"0.3.0","pub_date":false})", "invalid type for `pub_date`: expected a string"},
      {std::string(update::kMaxManifestBytes + 1, ' '), "the release manifest is larger than 1 MiB"},
  };
  // Only the start of each message is compared, so the reader may add detail after the listed
  // text. The last case is all spaces, one byte over kMaxManifestBytes, and must be reported as
  // too large rather than as invalid JSON.
  for (const Case& c : cases) {
    auto r = update::read_manifest(c.text);
    ASSERT_FALSE(r.ok()) << c.text.substr(0, 40);
    // substr clamps to the message length, so a message shorter than the expected prefix simply
    // compares unequal.
    EXPECT_EQ(r.error().message.substr(0, c.message.size()), c.message);
  }
}

TEST(Manifest, DeepNestingIsRefusedWithoutRecursingThroughIt) {
  // A server's 16,000 or 100,000 levels once crashed the check at start,
  // on every start while the manifest stayed.
  for (std::size_t levels : {16000u, 100000u}) {
    for (const char* open_close : {"[]", "{}"}) {
      std::string deep;
      // For "[]" each level adds "[". For "{}" each level adds {"a": so every level is an object
      // with one key. The value 1 sits at the bottom, followed by the same number of closing
      // characters.
      for (std::size_t i = 0; i < levels; ++i) deep += open_close[0] == '[' ? "[" : "{\"a\":";
      deep += "1";
      deep += std::string(levels, open_close[1]);
      // The deep value is the value of "extra" inside the top-level object, so the nesting is one
      // level deeper than `levels`. Both sizes must yield the same fixed depth message rather than
      // a stack overflow.
      auto r = update::read_manifest(R"({"version":"0.3.0","extra":)" + deep + "}");
      ASSERT_FALSE(r.ok()) << levels;
      EXPECT_EQ(r.error().message, "the release manifest nests deeper than 16 levels");
    }
  }
  // Brackets inside strings are text, not nesting; a few real levels pass.
  auto r = update::read_manifest(R"({"version":"0.3.0","notes":")" + std::string(1000, '[') +
                                 R"(\"[{","platforms":{"linux-x86_64":{"url":"u","signature":"s","x":[[[1]]]}}})");
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(update::download_for(*r, "linux-x86_64")->url, "u");
}

TEST(Manifest, AnOverlongVersionIsRefused) {
  // 900,000 letters are used so that a reader that copies or scans before checking the length
  // still has to refuse it.
  const std::string version = "1.0.0-" + std::string(900000, 'a');
  auto r = update::read_manifest(R"({"version":")" + version + "\"}");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message, "invalid value for `version`: longer than 64 characters");
  // "1.0.0-" is 6 characters, and 58 letters more make exactly 64, so a version of exactly 64
  // characters is accepted and the limit is inclusive.
  EXPECT_TRUE(update::read_manifest(R"({"version":"1.0.0-)" + std::string(58, 'a') + "\"}").ok());
}

// Found by fuzzing: the parser stopped at a NUL and the text after it
// travelled on to the page inside the offer.
TEST(Manifest, ANulByteAnywhereIsRefused) {
  // Explicit lengths are needed because a std::string built from a char pointer stops at the first
  // NUL. The three texts are 41 bytes (19 for the object, then CR, NUL, space and a second 19-byte
  // object), 20 bytes with a NUL at the end, and 20 bytes with a NUL at the start.
  for (const std::string text :
       {std::string("{\"version\":\"0.3.0\"}\r\0 {\"version\":\"0.3.0\"}", 41),
        std::string("{\"version\":\"0.3.0\"}\0", 20), std::string("\0{\"version\":\"0.3.0\"}", 20)}) {
    auto r = update::read_manifest(text);
    ASSERT_FALSE(r.ok()) << text.size();
    EXPECT_EQ(r.error().message, "the release manifest is not valid JSON");
  }
}

TEST(Manifest, PicksTheDownloadForThisSystem) {
  struct Case {
    const char* platforms;
    const char* url;  // nullptr: no entry
  } cases[] = {
      {R"({"linux-x86_64":{"url":"exact","signature":"s"}})", "exact"},
      {R"({"linux-x86_64-appimage":{"url":"suffixed","signature":"s"}})", "suffixed"},
      // The exact key wins wherever it stands.
      {R"({"linux-x86_64-appimage":{"url":"suffixed","signature":"s"},"linux-x86_64":{"url":"exact","signature":"s"}})",
       "exact"},
      // Among suffixed keys, the manifest's first.
      {R"({"linux-x86_64-tar":{"url":"first","signature":"s"},"linux-x86_64-appimage":{"url":"second","signature":"s"}})",
       "first"},
      {R"({"windows-x86_64":{"url":"w","signature":"s"},"linux-aarch64":{"url":"a","signature":"s"}})", nullptr},
      {R"({"linux-x86_64x":{"url":"x","signature":"s"},"linux-x86_64-":{"url":"y","signature":"s"}})", nullptr},
      {R"({})", nullptr},
  };
  // download_for takes the key equal to the target when there is one. Otherwise it takes the first
  // key in manifest order that is the target followed by "-" and at least one more character.
  // "linux-x86_64x" lacks the dash, and "linux-x86_64-" has nothing after it, so neither matches.
  for (const Case& c : cases) {
    auto r = update::read_manifest(std::string(R"({"version":"0.3.0","platforms":)") + c.platforms + "}");
    ASSERT_TRUE(r.ok()) << r.error().message;
    auto d = update::download_for(*r, "linux-x86_64");
    if (c.url) {
      ASSERT_TRUE(d.ok()) << c.platforms << ": " << d.error().message;
      EXPECT_EQ(d->url, c.url);
    } else {
      ASSERT_FALSE(d.ok()) << c.platforms;
      EXPECT_EQ(d.error().message, "the release manifest has no download for this system (linux-x86_64)");
    }
  }
  // With no `platforms` object, the top-level `url` and `signature` serve as the download for any
  // target.
  auto top = update::read_manifest(R"({"version":"0.3.0","url":"top","signature":"sig"})");
  ASSERT_TRUE(top.ok());
  auto d = update::download_for(*top, "linux-x86_64");
  ASSERT_TRUE(d.ok());
  EXPECT_EQ(d->url, "top");
  EXPECT_EQ(d->signature, "sig");
  // An entry without `signature` is still read as a manifest; the missing field is reported only
  // when that entry is picked for download.
  auto unsigned_entry = update::read_manifest(R"({"version":"0.3.0","platforms":{"linux-x86_64":{"url":"u"}}})");
  EXPECT_EQ(update::download_for(*unsigned_entry, "linux-x86_64").error().message,
            "the release manifest's entry linux-x86_64 has no `signature`");
}

// --- signatures made by minisign ------------------------------------------------------

std::string run_ok(const std::string& program, const std::vector<std::string>& args) {
  // Runs the program with stderr captured. Any failure to start or any non-zero exit throws with
  // the program's stderr, which aborts the current test with that text; on success it returns
  // stdout.
  auto run = platform::run_program({program, args, /*capture_stderr=*/true});
  if (!run) throw std::runtime_error(program + ": " + run.error().message());
  if (run->exit_code != 0) throw std::runtime_error(program + " failed: " + run->err);
  return run->out;
}

std::string base64_encode(const std::string& raw) {
  // Packs up to three bytes into a 24-bit number and emits four 6-bit alphabet indexes, writing
  // "=" where input ran out. For example, "Ma" gives n = 0x4D6100, whose indexes are 19, 22 and 4,
  // so the output is "TWE=".
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < raw.size(); i += 3) {
    unsigned n = static_cast<unsigned char>(raw[i]) << 16;
    if (i + 1 < raw.size()) n |= static_cast<unsigned char>(raw[i + 1]) << 8;
    if (i + 2 < raw.size()) n |= static_cast<unsigned char>(raw[i + 2]);
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    out += i + 1 < raw.size() ? kAlphabet[(n >> 6) & 63] : '=';
    out += i + 2 < raw.size() ? kAlphabet[n & 63] : '=';
  }
  return out;
}

std::string base64_decode(const std::string& text) {
  std::string out;
  unsigned n = 0;
  int bits = 0;
  // Collects six bits per character and emits a byte whenever eight or more are held. Unsigned
  // wraparound drops old high bits, which are never read again because each byte takes only the
  // eight bits just above `bits`.
  for (char c : text) {
    const char* at = std::strchr("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/", c);
    // The check for c == 0 is needed because strchr finds the terminating NUL of the alphabet, so
    // without it a NUL would decode as index 64. Decoding stops at padding or at any character
    // outside the alphabet, such as a newline.
    if (c == '=' || !at || c == 0) break;
    n = (n << 6) | static_cast<unsigned>(at - "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((n >> bits) & 0xff);
    }
  }
  return out;
}

// The second line of a key or signature file: the key or signature itself.
std::string sig_line(const std::string& file_text) {
  // If the text has no newline, find returns npos and npos + 1 wraps to 0, so the whole text is
  // returned.
  auto start = file_text.find('\n') + 1;
  return file_text.substr(start, file_text.find('\n', start) - start);
}

// A minisign key pair made for this run, never stored anywhere else.
struct SigningKey {
  explicit SigningKey(const TempDir& dir, const std::string& name)
      : pub(dir / (name + ".pub")), sec(dir / (name + ".key")) {
    // -G makes a key pair and -W leaves the secret key unencrypted, so signing later needs no
    // password prompt.
    run_ok("minisign", {"-G", "-W", "-p", pub, "-s", sec});
    // base64 -w0 writes the whole key file on one line with no wrapping, which is the form
    // settings().public_key takes.
    setting = run_ok("base64", {"-w0", pub});
  }
  // The signature file's text for `file`, prehashed or in the legacy form.
  std::string sign(const std::string& file, bool legacy = false,
                   const std::string& comment = "quarn test release") const {
    const std::string sig = file + ".minisig";
    std::vector<std::string> args = {"-S", "-s", sec, "-m", file, "-x", sig, "-t", comment};
    // "-l" must come right after "-S" to ask minisign for the legacy, non-prehashed Ed25519
    // signature.
    if (legacy) args.insert(args.begin() + 1, "-l");
    run_ok("minisign", args);
    // The signature file is written next to `file` and read back as text, so a second call for the
    // same file overwrites the first signature file.
    return read_file(sig);
  }
  std::string pub, sec;
  std::string setting;  // base64 of the key file, as the build setting holds it
};

class Signatures : public ::testing::Test {
 protected:
  TempDir dir;
  // Members are built in declaration order, so `dir` exists before both key pairs are generated in
  // it. Each test gets two fresh keys.
  SigningKey key{dir, "release"};
  SigningKey other{dir, "other"};

  update::PublicKey public_key() {
    // The key is parsed from the base64 setting, the same form the updater settings carry.
    auto k = update::parse_public_key(key.setting);
    EXPECT_TRUE(k.ok()) << k.error().message;
    return *k;
  }
};

TEST_F(Signatures, BothAlgorithmsVerifyAndMinisignAgrees) {
  const std::string file = dir / "program";
  // 100,000 bytes make the file larger than a single small buffer, so both the prehashed and the
  // legacy algorithm are exercised on more than a short input.
  write_file(file, std::string(100000, 'q') + "the program");
  for (bool legacy : {false, true}) {
    const std::string sig = key.sign(file, legacy);
    // The algorithm really differs: "Ed" legacy, "ED" prehashed.
    EXPECT_EQ(base64_decode(sig_line(sig)).substr(0, 2), legacy ? "Ed" : "ED");
    auto verified = update::verify_signature(public_key(), sig, read_file(file));
    ASSERT_TRUE(verified.ok()) << (legacy ? "legacy: " : "prehashed: ") << verified.error().message;
    EXPECT_EQ(*verified, "quarn test release") << "the trusted comment comes back";
    // The manifest form: the signature file's text in base64.
    auto b64 = run_ok("base64", {"-w0", file + ".minisig"});
    EXPECT_TRUE(update::verify_signature(public_key(), b64, read_file(file)).ok());
    // minisign's own -V must also accept the signature; run_ok throws if it does not.
    run_ok("minisign", {"-V", "-p", key.pub, "-m", file, "-x", file + ".minisig"});
  }
}

TEST_F(Signatures, KeyTextFormsAreRead) {
  // parse_public_key accepts the raw .pub file text as well as its base64 form, and both give the
  // same key bytes.
  auto from_file = update::parse_public_key(read_file(key.pub));
  ASSERT_TRUE(from_file.ok());
  EXPECT_EQ(from_file->key, public_key().key);
  const std::string text = read_file(key.pub);
  // The comment line names the key id the key line carries.
  EXPECT_NE(text.find(update::key_id_text(public_key().key_id)), std::string::npos)
      << text << " " << update::key_id_text(public_key().key_id);
  for (const char* bad : {"", "not a key", "dW50cnVzdGVkIGNvbW1lbnQ6IHgK" /* a comment line only */}) {
    EXPECT_FALSE(update::parse_public_key(bad).ok()) << bad;
  }
}

TEST_F(Signatures, AnythingButTheSignedFileFromTheKeyFails) {
  const std::string file = dir / "program";
  write_file(file, "the program, version 0.3.0");
  const std::string data = read_file(file);
  const std::string good = key.sign(file);
  const std::string good_legacy = key.sign(file, /*legacy=*/true);
  const std::string foreign = other.sign(file);

  // Checks that the message begins with `start`, so details such as the other key's id may follow.
  auto fails_with = [&](const std::string& signature, const std::string& bytes, const std::string& start) {
    auto verified = update::verify_signature(public_key(), signature, bytes);
    ASSERT_FALSE(verified.ok()) << start;
    EXPECT_EQ(verified.error().message.substr(0, start.size()), start);
  };
  // Another key: a different key id.
  fails_with(foreign, data, "the program was signed with another key (key id ");
  // One changed byte, for each algorithm; a shorter file.
  std::string corrupted = data;
  // Flipping the lowest bit of one byte is the smallest change the signature check must catch.
  corrupted[3] ^= 1;
  fails_with(good, corrupted, "the signature does not match the downloaded program");
  fails_with(good_legacy, corrupted, "the signature does not match the downloaded program");
  fails_with(good, data.substr(0, data.size() - 1), "the signature does not match the downloaded program");
  // The other key's signature relabelled with our key id still fails.
  {
    // The decoded signature line is 74 bytes: a 2-byte algorithm id, an 8-byte key id and a
    // 64-byte signature. The public key line starts with the same 2-byte id and 8-byte key id.
    std::string sig = base64_decode(sig_line(foreign));
    const std::string ours = base64_decode(sig_line(read_file(key.pub)));
    ASSERT_EQ(sig.size(), 74u);
    // The foreign key id is overwritten with ours, so the key id check passes and only the Ed25519
    // check against our key can refuse it.
    sig.replace(2, 8, ours.substr(2, 8));
    std::string relabelled = foreign;
    // The re-encoded line replaces the original line inside the signature file text, leaving the
    // comments as they were.
    relabelled.replace(relabelled.find(sig_line(foreign)), sig_line(foreign).size(), base64_encode(sig));
    fails_with(relabelled, data, "the signature does not match the downloaded program");
  }
  // A changed trusted comment.
  {
    std::string forged = good;
    auto at = forged.find("quarn test release");
    ASSERT_NE(at, std::string::npos);
    // Only the first five characters of the trusted comment change case. The global signature
    // covers the trusted comment, so this must fail with a message distinct from a mismatch on the
    // file.
    forged.replace(at, 5, "QUARN");
    fails_with(forged, data, "the signature's trusted comment does not verify");
  }
  // Malformed signatures.
  fails_with("", data, "the signature is malformed");
  fails_with("garbage", data, "the signature is malformed");
  // Cutting the text before the "trusted comment" line leaves a signature with no trusted comment
  // or global signature.
  fails_with(good.substr(0, good.find("trusted comment")), data, "the signature is malformed");
  {
    std::string short_line = good;
    auto start = short_line.find('\n') + 1;
    // Deleting 8 base64 characters removes 6 bytes, so the decoded line is no longer 74 bytes
    // long.
    short_line.erase(start, 8);
    fails_with(short_line, data, "the signature is malformed");
  }
}

// --- releases served on 127.0.0.1 -----------------------------------------------------

// A tiny HTTP server on loopback: fixed bodies by path, a body cut off
// after half its announced length, and a count of requests.
class ReleaseServer {
 public:
  ReleaseServer() {
    // Counts every request before routing, then returns Unhandled so the request still reaches the
    // matching route. Tests use the count to prove that nothing was fetched.
    server_.set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
      ++requests;
      return httplib::Server::HandlerResponse::Unhandled;
    });
    server_.Get(R"(/cut/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      // The part after "/cut" names a body stored with put. body_of uses operator[], so an unknown
      // path gives an empty body.
      auto body = std::make_shared<std::string>(body_of("/" + req.matches[1].str()));
      res.set_content_provider(body->size(), "application/octet-stream",
                               [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 // The full size is announced but only the first half is written,
                                 // once. For a 200-byte body, the call at offset 0 writes 100
                                 // bytes; the next call comes at offset 100, which is at least
                                 // 100, so it returns false and the client gets fewer bytes than
                                 // announced.
                                 if (offset >= body->size() / 2) return false;  // drops the connection
                                 sink.write(body->data(), body->size() / 2);
                                 return true;
                               });
    });
    // Registered after the /cut route so that route handles those paths first; every other path is
    // looked up under the mutex because put may run on the test thread at the same time.
    server_.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      auto it = bodies_.find(req.path);
      if (it == bodies_.end()) {
        res.status = 404;
        return;
      }
      res.set_content(it->second, "application/octet-stream");
    });
    // Binds to a free port chosen by the system, so parallel runs do not collide.
    port_ = server_.bind_to_any_port("127.0.0.1");
    // Bound and listening already: requests wait in the queue until it serves.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~ReleaseServer() {
    // stop must come before join, because listen_after_bind blocks until the server is stopped.
    server_.stop();
    thread_.join();
  }

  void put(const std::string& path, std::string body) {
    std::lock_guard lock(mutex_);
    bodies_[path] = std::move(body);
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  // Atomic because the server thread increments it while the test thread reads it.
  std::atomic<int> requests{0};

 private:
  std::string body_of(const std::string& path) {
    std::lock_guard lock(mutex_);
    return bodies_[path];
  }
  httplib::Server server_;
  std::mutex mutex_;
  std::map<std::string, std::string> bodies_;
  int port_ = 0;
  std::thread thread_;
};

// Escapes only quote, backslash, newline and tab, which is what signature file text needs to be
// embedded in a manifest: it spans several lines and its trusted comment holds tabs.
std::string json_text(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
  }
  return out + "\"";
}

// A port nobody listens on: bound, then closed.
int closed_port() {
  // Binding with port 0 lets the system pick a free loopback port. getsockname reads the port back
  // before the socket is closed, and since listen is never called, connecting later is expected to
  // be refused.
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

std::string version_text(unsigned major, unsigned minor, unsigned patch) {
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

// The running version, as CMakeLists.txt's project() gives it, and the
// versions around it that releases offer: the next minor version, and one
// below the running version (below 0.0.0 only a pre-release is).
const std::string kRunning(app::kVersion);
// Example: a running 0.2.3 gives next 0.3.0 and below 0.2.2; 0.2.0 gives below 0.1.9; 1.0.0 gives
// below 0.9.9; 0.0.0 gives "0.0.0-0", a pre-release ordered before it.
const std::string kNext = version_text(app::kVersionMajor, app::kVersionMinor + 1, 0);
const std::string kBelow = app::kVersionPatch > 0
                               ? version_text(app::kVersionMajor, app::kVersionMinor, app::kVersionPatch - 1)
                           : app::kVersionMinor > 0 ? version_text(app::kVersionMajor, app::kVersionMinor - 1, 9)
                           : app::kVersionMajor > 0 ? version_text(app::kVersionMajor - 1, 9, 9)
                                                    : kRunning + "-0";

// A program file of this system that says which version it is when run
// (tests/support/release_program.cc), optionally one that cannot start.
std::string program_of(const std::string& version, bool starts = true) {
  // Every version shares the same executable bytes; only the appended marker lines differ, so each
  // version's file content is distinct.
  return read_file(QUARN_TEST_RELEASE) + "\nquarn-test-version=" + version + "\n" +
         (starts ? "" : "quarn-test-start=fails\n");
}

// The trusted comment a release's signature carries.
std::string release_comment(const std::string& file, const std::string& version) {
  // Tab-separated fields with `file:` and `version:`, which the install compares against the
  // download's name and the offered version; the timestamp stays the same on every run.
  return "timestamp:1765700000\tfile:" + file + "\tversion:" + version;
}

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
  // Sorted so the comparisons do not depend on the order in which the directory lists its entries.
  std::sort(names.begin(), names.end());
  return names;
}

class Releases : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(program, program_of(kRunning));
    // Mode 0751 is unusual, so a later check can tell that the installed program kept the old
    // file's mode.
    chmod(program.c_str(), 0751);
    // The release is the next version padded with 200,000 bytes, so /truncated, at 1000 bytes, is
    // a strict prefix far shorter than the whole.
    write_file(release_file, program_of(kNext) + std::string(200000, '#') + "\n");
    server.put("/program", read_file(release_file));
    server.put("/truncated", read_file(release_file).substr(0, 1000));
    good_sig = key.sign(release_file, false, release_comment("program", kNext));
    foreign_sig = other.sign(release_file, false, release_comment("program", kNext));
    std::string corrupted = read_file(release_file);
    // The corrupted copy is served while good_sig still signs the original, so only the content
    // check can refuse it.
    corrupted[5] ^= 0x20;
    server.put("/corrupted", corrupted);
  }

  UpdaterSettings settings(const std::string& manifest_path = "/latest.json") {
    // A fresh settings value per updater, pointing at this fixture's server, key, running version
    // and program path.
    return {.enabled = true,
            .manifest_url = server.url(manifest_path),
            .public_key = key.setting,
            .current_version = kRunning,
            .target = "linux-x86_64",
            .program = program};
  }

  // A manifest offering `version` whose linux-x86_64 program is at `path`.
  std::string manifest(const std::string& version, const std::string& path = "/program",
                       const std::string& signature = "") {
    // Passing an empty signature selects good_sig. json_text makes the multi-line signature file
    // text a valid JSON string.
    return R"({"version":")" + version + R"(","notes":"Notes","pub_date":"2026-12-01T10:00:00Z","platforms":{)" +
           R"("linux-x86_64":{"url":")" + server.url(path) + R"(","signature":)" +
           json_text(signature.empty() ? good_sig : signature) + "}}}";
  }

  // The folder holds the program and nothing else.
  void expect_untouched() {
    // Same bytes as the running program, and no temporary file or previous copy left next to it.
    EXPECT_EQ(read_file(program), program_of(kRunning));
    EXPECT_EQ(names_in(bin), std::vector<std::string>{"quarn"});
  }

  // Serves `bytes` at `path` and answers their signature file's text,
  // signed with `comment`.
  std::string serve_signed(const std::string& path, const std::string& bytes, const std::string& comment) {
    // A new file name for each call, so each signature file is separate and earlier ones are not
    // overwritten.
    const std::string file = dir / ("served" + std::to_string(++served_));
    write_file(file, bytes);
    server.put(path, bytes);
    return key.sign(file, false, comment);
  }
  int served_ = 0;

  TempDir dir;
  TempDir keys;
  // Built in declaration order, after `dir`, so the bin folder exists before `program` is named
  // inside it. `server` is declared last, so it is destroyed first.
  const std::string bin = [this] {
    quarn::testing::make_dirs(dir / "bin");
    return dir / "bin";
  }();
  const std::string program = bin + "/quarn";
  const std::string release_file = dir / "release";
  SigningKey key{keys, "release"};
  SigningKey other{keys, "other"};
  std::string good_sig, foreign_sig;
  ReleaseServer server;
};

TEST_F(Releases, OffersOnlyANewerVersion) {
  struct Case {
    std::string version;
    bool offered;
  } cases[] = {{kNext, true},
               {kRunning, false},
               {kBelow, false},
               {kRunning + "-rc.1", false},
               {kNext + "-beta.1", true},
               {kRunning + "+build.9", false}};
  // A pre-release of the running version sorts below it, and build metadata sorts equal, so
  // neither is offered; a pre-release of the next version is still newer and is offered.
  for (const Case& c : cases) {
    server.put("/latest.json", manifest(c.version));
    update::Updater updater(settings());
    auto offer = updater.check();
    ASSERT_TRUE(offer.ok()) << c.version << ": " << offer.error().message;
    EXPECT_EQ(offer->has_value(), c.offered) << c.version;
    if (*offer) {
      EXPECT_EQ((*offer)->version, c.version);
      EXPECT_EQ((*offer)->current_version, kRunning);
      EXPECT_EQ((*offer)->date, "2026-12-01T10:00:00Z");
      EXPECT_EQ((*offer)->body, "Notes");
    }
  }
}

TEST_F(Releases, TheOfferIsWrittenForThePage) {
  server.put("/latest.json",
             R"({"version":")" + kNext + R"(","url":")" + server.url("/program") + R"(","signature":"s"})");
  update::Updater updater(settings());
  // Each check creates a new offer; the second one written out carries rid 2.
  auto first = updater.check();
  auto second = updater.check();
  ASSERT_TRUE(first.ok() && second.ok());
  std::string json;
  text::JsonWriter out(json);
  write_json(out, *second);
  // A missing notes or date is written as null, and rawJson embeds the manifest as a JSON object,
  // not as a string.
  EXPECT_EQ(json, R"({"rid":2,"currentVersion":")" + kRunning + R"(","version":")" + kNext +
                      R"(","date":null,"body":null,"rawJson":)"
                      R"({"version":")" +
                      kNext + R"(","url":")" + server.url("/program") + R"(","signature":"s"}})");
  std::string none;
  text::JsonWriter none_out(none);
  write_json(none_out, std::optional<update::UpdateOffer>{});
  EXPECT_EQ(none, "null");
}

TEST_F(Releases, CheckFailuresSayWhatWentWrong) {
  server.put("/bad-date.json",
             R"({"version":")" + kNext + R"(","pub_date":"2026-12-01","url":"http://127.0.0.1/x","signature":"s"})");
  server.put("/other-system.json",
             R"({"version":")" + kNext + R"(","platforms":{"windows-x86_64-nsis":{"url":"u","signature":"s"}}})");
  server.put("/suffixed.json", R"({"version":")" + kNext + R"(","platforms":{"linux-x86_64-bin":{"url":")" +
                                   server.url("/program") + R"(","signature":"s"}}})");
  // 2 << 20 is 2 MiB of notes, more than the 1 MiB limit, so the limit applies to the served body
  // and not only to text passed in directly.
  server.put("/big.json", R"({"version":")" + kNext + R"(","notes":")" + std::string(2 << 20, 'x') + "\"}");
  struct Case {
    std::string url;
    std::string start;
  } cases[] = {
      {server.url("/bad-date.json"), "invalid value for `pub_date`: expected \"T\" and a time"},
      {server.url("/other-system.json"), "the release manifest has no download for this system (linux-x86_64)"},
      {server.url("/big.json"), "the release manifest is larger than 1 MiB"},
      {server.url("/missing.json"), "127.0.0.1 answered HTTP 404 for " + server.url("/missing.json")},
      {"http://127.0.0.1:" + std::to_string(closed_port()) + "/latest.json", "couldn't reach 127.0.0.1: "},
      {"http://example.invalid/latest.json", "\"http://example.invalid/latest.json\" is not an HTTPS address"},
      {"ftp://127.0.0.1/latest.json", "\"ftp://127.0.0.1/latest.json\" is not an HTTPS address"},
      {"https://nonexistent.invalid/latest.json", "couldn't reach nonexistent.invalid: "},
  };
  for (const Case& c : cases) {
    auto s = settings();
    s.manifest_url = c.url;
    update::Updater updater(s);
    auto offer = updater.check();
    ASSERT_FALSE(offer.ok()) << c.url;
    EXPECT_EQ(offer.error().message.substr(0, c.start.size()), c.start) << offer.error().message;
  }
  // A suffixed platform key is enough for check to offer the update.
  update::Updater suffixed(settings("/suffixed.json"));
  auto offer = suffixed.check();
  ASSERT_TRUE(offer.ok()) << offer.error().message;
  EXPECT_TRUE(offer->has_value());
}

TEST(Fetch, ATimeLimitEndsASilentServer) {
  // Listening, never answering: the connection is made and nothing comes.
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(fd, 4), 0);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/latest.json";
  // A 1024-byte limit, the too-large message, and a one-second time limit.
  auto body = update::fetch(url, {1024, "too large", /*seconds=*/1});
  close(fd);
  ASSERT_FALSE(body.ok());
  EXPECT_EQ(body.error().message.rfind("127.0.0.1 did not answer in time: ", 0), 0u) << body.error().message;
}

TEST(Fetch, AServerWhoseCertificateTheSystemDoesNotTrustIsRefused) {
  TempDir dir;
  // A self-signed certificate, valid for one day and named for the loopback address, that no
  // system trust store holds.
  run_ok("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1", "-keyout",
                     dir / "key.pem", "-out", dir / "cert.pem"});
  httplib::SSLServer server((dir / "cert.pem").c_str(), (dir / "key.pem").c_str());
  server.Get("/latest.json",
             [](const httplib::Request&, httplib::Response& res) { res.set_content("{}", "application/json"); });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });
  // The certificate's name matches the host, so the refusal can only come from the missing trust
  // in the certificate.
  auto body = update::fetch("https://127.0.0.1:" + std::to_string(port) + "/latest.json", {1024, "too large", 10});
  server.stop();
  serving.join();
  ASSERT_FALSE(body.ok());
  EXPECT_EQ(body.error().message.rfind("the secure connection to 127.0.0.1 failed: ", 0), 0u) << body.error().message;
}

TEST_F(Releases, AVerifiedProgramReplacesTheOldOneKeepingItsMode) {
  for (bool legacy : {false, true}) {
    // Rewritten at the start of each round, because the previous round replaced it with the
    // release.
    write_file(program, program_of(kRunning));
    server.put("/latest.json",
               manifest(kNext, "/program", key.sign(release_file, legacy, release_comment("program", kNext))));
    update::Updater updater(settings());
    auto offer = updater.check();
    ASSERT_TRUE(offer.ok() && offer->has_value()) << (offer ? "no offer" : offer.error().message);
    // The install is chosen by the offer's rid, so it uses the same updater that made the check.
    auto installed = updater.download_and_install((*offer)->rid);
    ASSERT_TRUE(installed.ok()) << installed.error().message;
    EXPECT_EQ(read_file(program), read_file(release_file));
    struct stat st {};
    ASSERT_EQ(stat(program.c_str(), &st), 0);
    // Only the permission bits, including setuid, setgid and sticky, are compared, because st_mode
    // also holds the file type.
    EXPECT_EQ(st.st_mode & 07777, 0751u);
    // No temporary file stays behind; the replaced program stays until the
    // new one has started.
    EXPECT_EQ(names_in(bin), (std::vector<std::string>{"quarn", "quarn.previous"}));
    EXPECT_EQ(read_file(bin + "/quarn.previous"), program_of(kRunning));
    // The installed file runs as the new version.
    EXPECT_EQ(run_ok(program, {}), kNext + "\n");
    // The new program starts, so settling keeps it; forget_previous_program then removes the saved
    // copy.
    auto settled = update::settle_before_restart(program);
    ASSERT_TRUE(settled.ok()) << settled.error().message;
    EXPECT_EQ(read_file(program), read_file(release_file));
    update::forget_previous_program(program);
    EXPECT_EQ(names_in(bin), std::vector<std::string>{"quarn"});
  }
}

TEST_F(Releases, ANewProgramThatCannotStartIsRolledBack) {
  // Signed, whole, of this system's format: only running it shows the fault.
  server.put("/latest.json", manifest(kNext, "/program",
                                      serve_signed("/program", program_of(kNext, /*starts=*/false),
                                                   release_comment("program", kNext))));
  update::Updater updater(settings());
  auto offer = updater.check();
  ASSERT_TRUE(offer.ok() && offer->has_value());
  ASSERT_TRUE(updater.download_and_install((*offer)->rid).ok());
  // The install itself succeeds; the file in place is the one that cannot start.
  EXPECT_EQ(read_file(program), program_of(kNext, false));
  auto settled = update::settle_before_restart(program);
  // Settling restores the saved copy and reports the new program's exit code.
  ASSERT_FALSE(settled.ok());
  EXPECT_EQ(settled.error().message,
            "the new version of Quarn could not start (it ended with code 1); the previous version was put back");
  expect_untouched();
  EXPECT_EQ(run_ok(program, {}), kRunning + "\n");
  // With nothing installed, a restart has nothing to check.
  EXPECT_TRUE(update::settle_before_restart(program).ok());
  expect_untouched();
}

TEST_F(Releases, OnlyAProgramOfThisSystemSignedForThisReleaseIsInstalled) {
  // The running test binary is a real ELF file of more than 4 MiB, so its first 1 MiB lacks parts
  // it loads.
  std::string elf = read_file("/proc/self/exe");
  ASSERT_GT(elf.size(), 4u << 20);
  std::string random(100000, '\0');
  // A fixed seed gives the same bytes on every run.
  std::mt19937 bits(7);
  for (char& c : random) c = static_cast<char>(bits());
  struct Case {
    std::string what;
    std::string bytes;
    std::string comment;
    std::string message;
  } cases[] = {
      {"an empty file", "", release_comment("program", kNext),
       "the download cannot be Quarn's program: it is only 0 bytes long, too short for a program"},
      {"a truncated program", elf.substr(0, 1 << 20), release_comment("program", kNext),
       "the download cannot be Quarn's program: it is cut short: a part it loads is missing"},
      {"random bytes", random, release_comment("program", kNext),
       "the download cannot be Quarn's program: it is not an ELF executable"},
      {"an older release signed as itself", program_of(kBelow), release_comment("program", kBelow),
       "the signature is for version " + kBelow + ", but the release manifest offers " + kNext},
      {"the running release again", program_of(kRunning), release_comment("program", kRunning),
       "the signature is for version " + kRunning + ", but the release manifest offers " + kNext},
      {"another file's signature", program_of(kNext), release_comment("quarn-devhost", kNext),
       "the signature is for the file quarn-devhost, but the download is program"},
      {"a signature that names no release", program_of(kNext), "quarn test release",
       "the signature does not name the release it signs (its trusted comment needs `file:` and `version:`)"},
      {"a version named twice", program_of(kNext), release_comment("program", kNext) + "\tversion:" + kBelow,
       "the signature's trusted comment names its `version:` twice"},
  };
  for (const Case& c : cases) {
    // Every case is signed with the trusted key, so only the format check or the trusted comment
    // check can refuse it.
    server.put("/latest.json", manifest(kNext, "/program", serve_signed("/program", c.bytes, c.comment)));
    update::Updater updater(settings());
    auto offer = updater.check();
    ASSERT_TRUE(offer.ok() && offer->has_value()) << c.what;
    auto installed = updater.download_and_install((*offer)->rid);
    ASSERT_FALSE(installed.ok()) << c.what;
    EXPECT_EQ(installed.error().message, c.message) << c.what;
    expect_untouched();
  }
}

TEST_F(Releases, AFolderOtherUsersMayChangeIsNeverUpdatedIn) {
  server.put("/latest.json", manifest(kNext));
  // Each mode lets someone else write the folder: 0777 and 01777 (sticky) allow everyone, 0775
  // allows the group, and 0757 allows other users.
  for (mode_t mode : {0777, 0775, 01777, 0757}) {
    chmod(bin.c_str(), mode);
    update::Updater updater(settings());
    auto offer = updater.check();
    // The folder is checked before any download; the request count below confirms that nothing was
    // fetched.
    ASSERT_FALSE(offer.ok()) << std::oct << mode;
    EXPECT_EQ(offer.error().message,
              "Quarn is installed in " + bin +
                  ", which other users may change too; it updates itself only in a folder no other user may change");
  }
  EXPECT_EQ(server.requests, 0) << "nothing is fetched";
  chmod(bin.c_str(), 0755);
  update::Updater updater(settings());
  auto offer = updater.check();
  ASSERT_TRUE(offer.ok() && offer->has_value());
  // Made writable for others between the offer and the install.
  chmod(bin.c_str(), 0777);
  EXPECT_FALSE(updater.download_and_install((*offer)->rid).ok());
  chmod(bin.c_str(), 0755);
  expect_untouched();
}

TEST_F(Releases, NothingUnverifiedIsEverInstalled) {
  struct Case {
    std::string path;
    std::string signature;
    std::string start;
  } cases[] = {
      {"/program", foreign_sig, "the program was signed with another key"},
      {"/corrupted", good_sig, "the signature does not match the downloaded program"},
      {"/truncated", good_sig, "the signature does not match the downloaded program"},
      {"/cut/program", good_sig, "the download from 127.0.0.1 failed: "},
      {"/program", "untrusted comment: x\nnot base64 at all\n", "the signature is malformed"},
      {"/gone", good_sig, "127.0.0.1 answered HTTP 404"},
  };
  for (const Case& c : cases) {
    // Each case serves a bad signature or bad bytes at the entry's path; "/gone" was never put, so
    // it answers 404.
    server.put("/latest.json", manifest(kNext, c.path, c.signature));
    update::Updater updater(settings());
    auto offer = updater.check();
    ASSERT_TRUE(offer.ok() && offer->has_value()) << c.path;
    auto installed = updater.download_and_install((*offer)->rid);
    ASSERT_FALSE(installed.ok()) << c.path;
    EXPECT_EQ(installed.error().message.substr(0, c.start.size()), c.start) << installed.error().message;
    expect_untouched();
  }
  update::Updater fresh(settings());
  // A fresh updater has made no check, so any rid, here 7, is unknown.
  EXPECT_EQ(fresh.download_and_install(7).error().message, "no update offer 7; check for updates again");
}

TEST_F(Releases, ACopyTheUserCannotReplaceIsLeftToThePackageManager) {
  server.put("/latest.json", manifest(kNext));
  auto s = settings();
  s.enabled = false;
  // With updates disabled, check refuses before any request is made.
  update::Updater off(s);
  EXPECT_EQ(off.check().error().message, "this copy of Quarn is updated by the system's package manager");

  // A folder the user may not write, as a system install is.
  const int before = server.requests;
  // Without root, run_unprivileged's result is not compared; the read-only folder case after it
  // covers that path.
  std::string message = quarn::testing::run_unprivileged([&] {
    update::Updater updater(settings());
    auto offer = updater.check();
    return offer.ok() ? std::string("offered") : offer.error().message;
  });
  // Root ignores folder permission bits, so only an unprivileged child meets a folder it may not
  // write; without root, a 0555 folder gives the same refusal.
  if (quarn::testing::running_as_root()) {
    EXPECT_EQ(message, "Quarn is installed in " + bin +
                           ", which this user may not change; the system's package manager updates this copy");
    EXPECT_EQ(server.requests, before) << "nothing is fetched";
  }
  chmod(bin.c_str(), 0555);
  if (!quarn::testing::running_as_root()) {
    update::Updater updater(settings());
    EXPECT_NE(updater.check().error().message.find("the system's package manager updates this copy"),
              std::string::npos);
    EXPECT_EQ(server.requests, before);
  }
  chmod(bin.c_str(), 0755);
  expect_untouched();
}

TEST_F(Releases, AnUpdaterWithoutAKeyRefusesToCheck) {
  server.put("/latest.json", manifest(kNext));
  auto s = settings();
  // An empty key is refused before any fetch, and so is base64 text that is not a minisign key.
  s.public_key = "";
  EXPECT_EQ(update::Updater(s).check().error().message, "this build has no public key to verify updates with");
  s.public_key = "bm90IGEga2V5";
  EXPECT_EQ(update::Updater(s).check().error().message, "the updater's public key is not a minisign public key");
  EXPECT_EQ(server.requests, 0);
}

// --- replacing the program file --------------------------------------------------------

TEST(ReplaceFile, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  TempDir dir;
  const std::string file = dir / "quarn";
  write_file(file, "old program");
  // A file size limit makes the write fail part way, as a full disk would.
  std::string result = quarn::testing::run_in_child(
      "a process with a 4 KiB file size limit",
      [] {
        // SIGXFSZ is ignored so a write past the limit fails with EFBIG instead of killing the
        // child.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        return setrlimit(RLIMIT_FSIZE, &limit) == 0;
      },
      [&] {
        // 100,000 bytes exceed the 4096-byte limit, so the write fails part way through.
        auto replaced = platform::replace_file(file, std::string(100000, 'n'));
        return replaced.ok() ? std::string("replaced") : replaced.error().message();
      });
  // Error 27 is the file-too-large error the limit causes.
  EXPECT_EQ(result, "File too large (os error 27)");
  EXPECT_EQ(read_file(file), "old program");
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
  // Only the original name remains: the partial temporary file was removed.
  EXPECT_EQ(names, std::vector<std::string>{"quarn"});
}

TEST(ReplaceFile, AReadOnlyFolderIsRefusedWithNothingChanged) {
  TempDir dir;
  const std::string folder = dir / "bin";
  write_file(folder + "/quarn", "old program");
  chmod(folder.c_str(), 0555);
  std::string result = quarn::testing::run_unprivileged([&] {
    // can_write_folder must report read-only for the 0555 folder, in agreement with the refused
    // replace.
    std::string writable = platform::can_write_folder(folder) ? "writable" : "read-only";
    auto replaced = platform::replace_file(folder + "/quarn", "new program");
    return writable + " " + (replaced.ok() ? std::string("replaced") : replaced.error().message());
  });
  EXPECT_EQ(result, "read-only Permission denied (os error 13)");
  // Write permission is restored before the folder's contents are checked.
  chmod(folder.c_str(), 0755);
  EXPECT_EQ(read_file(folder + "/quarn"), "old program");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

TEST(ReplaceFile, OnlyARegularFileIsReplaced) {
  TempDir dir;
  quarn::testing::make_dirs(dir / "folder");
  // A folder and a missing path are both refused, and the missing path is not created.
  EXPECT_FALSE(platform::replace_file(dir / "folder", "x").ok());
  EXPECT_FALSE(platform::replace_file(dir / "missing", "x").ok());
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

// A copy the package manager updates tells the page so, and the page then
// offers no update check; a self-updating copy says it updates itself.
TEST(UpdaterServices, TellThePageWhetherThisCopyUpdatesItself) {
  for (bool enabled : {true, false}) {
    update::UpdaterSettings s{.enabled = enabled,
                              .manifest_url = "http://127.0.0.1:1/latest.json",
                              .public_key = "",
                              .current_version = "1.0.0",
                              .target = "linux-x86_64",
                              .program = "/nonexistent/quarn"};
    update::Updater updater(s);
    // The callback is a placeholder that returns null; only the updates_itself flag is checked.
    const HostServices services = updater_services(updater, [] { return Reply::value("null"); });
    EXPECT_EQ(services.updates_itself, enabled);
    // bridge_script must carry the same flag into the page script.
    const std::string script = host::bridge_script("/files/", "() => null", services.updates_itself);
    EXPECT_NE(script.find(enabled ? "updatesItself: true," : "updatesItself: false,"), std::string::npos);
  }
}

}  // namespace
}  // namespace quarn
