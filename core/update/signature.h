// minisign signatures: the legacy algorithm ("Ed", Ed25519 over the file
// itself) and the prehashed one ("ED", Ed25519 over the file's BLAKE2b-512
// digest), read and checked here on the primitives of signing_primitives.h.
// A signature counts only when it names the public key's id, its signature
// verifies, and so does its trusted comment.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/base/result.h"

namespace quarn::update {

struct PublicKey {
  std::array<unsigned char, 8> key_id;
  std::array<unsigned char, 32> key;
};

// The updater's key setting: the base64 encoding of the public key file's
// two lines (the comment naming the key id, then the key line). The file's
// text itself and its bare key line are read as well.
Expected<PublicKey> parse_public_key(std::string_view setting);

// Checks `data` against a signature file's text (or that text in base64, as
// release manifests often carry it); answers the trusted comment, which the
// signature covers too.
Expected<std::string> verify_signature(const PublicKey& key, std::string_view signature, std::string_view data);

// What a release's trusted comment says it signs. The comment is fields
// separated by tabs, each `name:value`, as minisign writes its own
// ("timestamp:1765700000\tfile:quarn\tversion:0.3.0"): `file` names the
// released file (the last part of its download address) and `version` its
// version. Other fields are allowed and ignored.
struct SignedRelease {
  std::string file;
  std::string version;
};

// The release a trusted comment names; fails when it lacks either field.
Expected<SignedRelease> signed_release(std::string_view trusted_comment);

// The key id as minisign prints it: a hexadecimal number, upper case.
std::string key_id_text(const std::array<unsigned char, 8>& key_id);

}  // namespace quarn::update
