// minisign text on anything a manifest or a build setting could hold: the
// input read as a public key, as a signature file (plain and as the
// manifest's base64 form) checked against a fixed key, and as a trusted
// comment naming a release. No input signs anything for a key it does
// not hold, so nothing may verify.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/update/signature.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)quarn::update::parse_public_key(text);

  // A key whose id is "QUARNKEY" and whose key bytes are fixed: a signature
  // input may name the id, but cannot be signed by it.
  quarn::update::PublicKey key{};
  const std::string_view id = "QUARNKEY";
  for (std::size_t i = 0; i < key.key_id.size(); ++i) key.key_id[i] = static_cast<unsigned char>(id[i]);
  for (std::size_t i = 0; i < key.key.size(); ++i) key.key[i] = static_cast<unsigned char>(i * 7 + 1);
  if (quarn::update::verify_signature(key, text, "the program")) __builtin_trap();

  (void)quarn::update::signed_release(text);
  return 0;
}
