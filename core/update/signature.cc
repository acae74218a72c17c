/*
 * Reads minisign public keys and signature files, each given as its own text or as base64 of that
 * text, and checks downloaded data against them. file_text brings either form to the plain text
 * and lines_of splits it. parse_public_key takes the key from the second line. verify_signature
 * checks the key id, then the Ed25519 signature over the data or its BLAKE2b-512 digest, then the
 * trusted comment's own signature, and answers that comment for signed_release to split into
 * fields. Both checking functions refuse to work until signing_primitives_ready answers true.
 */
#include "core/update/signature.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/text/base64.h"
#include "core/text/trim.h"
#include "core/update/signing_primitives.h"

namespace quarn::update {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

std::optional<std::string> from_base64(std::string_view text) { return text::base64_decoded(text, " \t\r\n"); }

// Splits on '\n' and drops a trailing '\r', so CRLF files read the same; a final newline adds no
// empty line, and empty text gives no lines at all.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// A signature file's or key file's text: as it is, or decoded from base64.
std::optional<std::string> file_text(std::string_view given) {
  // Text that does not start with the untrusted comment, as it is or once decoded, is nothing
  // here, and parse_public_key then reads the setting as a bare key line.
  std::string_view trimmed = text::trim(given);
  if (trimmed.starts_with(kUntrusted)) return std::string(trimmed);
  auto decoded = from_base64(trimmed);
  if (decoded && std::string_view(*decoded).starts_with(kUntrusted)) return decoded;
  return std::nullopt;
}

Expected<PublicKey> key_from_line(std::string_view line) {
  auto bytes = from_base64(text::trim(line));
  // 42 bytes: the two-byte algorithm tag, which for keys is only "Ed", then the 8-byte key id,
  // then the 32-byte Ed25519 key.
  if (!bytes || bytes->size() != 2 + 8 + 32 || bytes->compare(0, 2, "Ed") != 0) {
    return Error{"the updater's public key is not a minisign public key"};
  }
  PublicKey key;
  std::copy_n(bytes->begin() + 2, 8, key.key_id.begin());
  std::copy_n(bytes->begin() + 10, 32, key.key.begin());
  return key;
}

bool verifies(std::string_view signature, std::string_view message, const PublicKey& key) {
  // The length is checked first because ed25519_verifies takes a bare pointer and reads a full
  // signature from it.
  return signature.size() == kEd25519SignatureBytes &&
         ed25519_verifies(reinterpret_cast<const unsigned char*>(signature.data()), message, key.key);
}

}  // namespace

std::string key_id_text(const std::array<unsigned char, 8>& key_id) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  // Stored little-endian; minisign prints it as a number.
  for (auto it = key_id.rbegin(); it != key_id.rend(); ++it) {
    // The high nibble comes first; key id bytes {0x01, 0, 0, 0, 0, 0, 0, 0x0A} read back to front
    // give "0A00000000000001", and trimming the leading zeros gives "A00000000000001".
    text += kHex[*it >> 4];
    text += kHex[*it & 15];
  }
  // A number: no leading zeros.
  const auto first = text.find_first_not_of('0');
  // An all-zero id would trim to nothing, so it prints as "0".
  return first == std::string::npos ? "0" : text.substr(first);
}

Expected<PublicKey> parse_public_key(std::string_view setting) {
  if (!signing_primitives_ready()) return Error{"the signature checker could not start"};
  if (auto text = file_text(setting)) {
    auto lines = lines_of(*text);
    if (lines.size() < 2) return Error{"the updater's public key has no key line"};
    return key_from_line(lines[1]);
  }
  return key_from_line(setting);
}

Expected<std::string> verify_signature(const PublicKey& key, std::string_view signature, std::string_view data) {
  if (!signing_primitives_ready()) return Error{"the signature checker could not start"};
  auto text = file_text(signature);
  if (!text) return Error{"the signature is malformed: it is not a minisign signature file"};
  auto lines = lines_of(*text);
  // Four lines: the untrusted comment, the signature line, the trusted comment and the trusted
  // comment's signature.
  if (lines.size() < 4 || !lines[2].starts_with(kTrusted)) {
    return Error{"the signature is malformed: it needs a signature line, a trusted comment and its signature"};
  }
  auto sig = from_base64(text::trim(lines[1]));
  // 2 + 8 + 64 = 74 bytes: the algorithm tag, the key id and the signature.
  if (!sig || sig->size() != 2 + 8 + kEd25519SignatureBytes) {
    return Error{"the signature is malformed: its signature line has the wrong length"};
  }
  const std::string algorithm = sig->substr(0, 2);
  if (algorithm != "Ed" && algorithm != "ED") {
    return Error{"the signature is malformed: unknown algorithm \"" + algorithm + "\""};
  }
  std::array<unsigned char, 8> key_id;
  std::copy_n(sig->begin() + 2, 8, key_id.begin());
  if (key_id != key.key_id) {
    return Error{"the program was signed with another key (key id " + key_id_text(key_id) + ", expected " +
                 key_id_text(key.key_id) + ")"};
  }
  const std::string_view signature_bytes = std::string_view(*sig).substr(10);

  Blake2b512 digest;
  std::string_view message = data;
  // "ED" signs the 64-byte BLAKE2b-512 digest, so the digest takes the place of the data; "Ed"
  // signs the data itself.
  if (algorithm == "ED") {
    digest = blake2b_512(data);
    message = std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size());
  }
  if (!verifies(signature_bytes, message, key)) {
    return Error{"the signature does not match the downloaded program"};
  }

  // The trusted comment is signed together with the signature itself.
  auto global = from_base64(text::trim(lines[3]));
  if (!global || global->size() != kEd25519SignatureBytes) {
    return Error{"the signature is malformed: the trusted comment's signature has the wrong length"};
  }
  // The global signature covers the 64 signature bytes followed by the comment's text after its
  // "trusted comment: " prefix.
  std::string signed_comment(sig->data() + 10, kEd25519SignatureBytes);
  signed_comment += lines[2].substr(kTrusted.size());
  if (!verifies(*global, signed_comment, key)) {
    return Error{"the signature's trusted comment does not verify"};
  }
  return std::string(lines[2].substr(kTrusted.size()));
}

Expected<SignedRelease> signed_release(std::string_view comment) {
  std::optional<std::string> file, version;
  // "<=" visits the empty field after a trailing tab; an empty comment is one empty field, and the
  // loop ends once `at` passes the size.
  for (std::size_t at = 0; at <= comment.size();) {
    std::size_t tab = comment.find('\t', at);
    if (tab == std::string_view::npos) tab = comment.size();
    const std::string_view field = comment.substr(at, tab - at);
    for (auto [name, value] : {std::pair{std::string_view("file:"), &file}, {"version:", &version}}) {
      if (!field.starts_with(name)) continue;
      // A second `file:` or `version:` field is refused rather than letting it replace the first.
      if (*value) return Error{"the signature's trusted comment names its `" + std::string(name) + "` twice"};
      *value = std::string(field.substr(name.size()));
    }
    at = tab + 1;
  }
  if (!file || !version) {
    return Error{"the signature does not name the release it signs (its trusted comment needs `file:` and `version:`)"};
  }
  return SignedRelease{std::move(*file), std::move(*version)};
}

}  // namespace quarn::update
