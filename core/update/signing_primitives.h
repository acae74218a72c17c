// The two primitives minisign signatures rest on, from the system's crypto
// library (libsodium on Linux, libgcrypt on Windows; the build picks the
// file). Everything about minisign's formats and rules is in signature.cc.
#pragma once

#include <array>
#include <string_view>

namespace quarn::update {

inline constexpr std::size_t kEd25519SignatureBytes = 64;
using Ed25519Key = std::array<unsigned char, 32>;
using Blake2b512 = std::array<unsigned char, 64>;

// The library has started; false when it cannot (nothing verifies then).
bool signing_primitives_ready();

// Whether `signature` (kEd25519SignatureBytes) is `key`'s Ed25519 signature
// of `message`.
bool ed25519_verifies(const unsigned char* signature, std::string_view message, const Ed25519Key& key);

// The unkeyed BLAKE2b digest of `data`, 64 bytes long.
Blake2b512 blake2b_512(std::string_view data);

}  // namespace quarn::update
