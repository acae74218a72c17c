/*
 * Backs the signing primitives with libsodium: start-up, detached Ed25519 verification and the
 * unkeyed 64-byte BLAKE2b digest.
 */
#include <sodium.h>

#include "core/update/signing_primitives.h"

namespace quarn::update {

// A size that disagrees with libsodium's stops the build, so no buffer is read or written at the
// wrong length.
static_assert(crypto_sign_BYTES == kEd25519SignatureBytes);
static_assert(crypto_sign_PUBLICKEYBYTES == std::tuple_size_v<Ed25519Key>);
static_assert(crypto_generichash_BYTES_MAX == std::tuple_size_v<Blake2b512>);

// sodium_init gives 1 when the library has already started, so a repeated call still counts as
// ready.
bool signing_primitives_ready() { return sodium_init() >= 0; }

bool ed25519_verifies(const unsigned char* signature, std::string_view message, const Ed25519Key& key) {
  return crypto_sign_verify_detached(signature, reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                                     key.data()) == 0;
}

Blake2b512 blake2b_512(std::string_view data) {
  Blake2b512 digest;
  // A null key of length zero makes the digest unkeyed.
  crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                     nullptr, 0);
  return digest;
}

}  // namespace quarn::update
