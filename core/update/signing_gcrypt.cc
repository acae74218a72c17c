#include <gcrypt.h>

#include <climits>
#include <memory>
#include <mutex>

#include "core/update/signing_primitives.h"

namespace quarn::update {
namespace {

struct SexpFree {
  void operator()(gcry_sexp_t sexp) const { gcry_sexp_release(sexp); }
};
using Sexp = std::unique_ptr<std::remove_pointer_t<gcry_sexp_t>, SexpFree>;

Sexp built(const char* format, auto... args) {
  gcry_sexp_t sexp = nullptr;
  if (gcry_sexp_build(&sexp, nullptr, format, args...) != 0) return nullptr;
  return Sexp(sexp);
}

}  // namespace

bool signing_primitives_ready() {
  // libgcrypt must be started once before any use; only public keys pass
  // through it, so it needs no secure memory.
  static const bool ready = [] {
    if (!gcry_check_version(GCRYPT_VERSION)) return false;
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    return true;
  }();
  return ready;
}

bool ed25519_verifies(const unsigned char* signature, std::string_view message, const Ed25519Key& key) {
  // Its S-expressions count lengths in an int.
  if (!signing_primitives_ready() || message.size() > INT_MAX) return false;
  const int half = kEd25519SignatureBytes / 2;
  Sexp public_key =
      built("(public-key (ecc (curve Ed25519) (flags eddsa) (q %b)))", static_cast<int>(key.size()), key.data());
  Sexp signed_value = built("(sig-val (eddsa (r %b) (s %b)))", half, signature, half, signature + half);
  Sexp data =
      built("(data (flags eddsa) (hash-algo sha512) (value %b))", static_cast<int>(message.size()), message.data());
  if (!public_key || !signed_value || !data) return false;
  return gcry_pk_verify(signed_value.get(), data.get(), public_key.get()) == 0;
}

Blake2b512 blake2b_512(std::string_view data) {
  Blake2b512 digest{};
  if (signing_primitives_ready()) gcry_md_hash_buffer(GCRY_MD_BLAKE2B_512, digest.data(), data.data(), data.size());
  return digest;
}

}  // namespace quarn::update
