#include <gcrypt.h>

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>

#include "core/update/signing_primitives.h"

namespace quarn::update {
namespace {

// Each libgcrypt handle ends with its own release call.
template <auto release>
struct Released {
  template <class T>
  void operator()(T* handle) const {
    release(handle);
  }
};
using Mpi = std::unique_ptr<std::remove_pointer_t<gcry_mpi_t>, Released<gcry_mpi_release>>;
using Point = std::unique_ptr<std::remove_pointer_t<gcry_mpi_point_t>, Released<gcry_mpi_point_release>>;
using Context = std::unique_ptr<std::remove_pointer_t<gcry_ctx_t>, Released<gcry_ctx_release>>;
using Digest = std::unique_ptr<std::remove_pointer_t<gcry_md_hd_t>, Released<gcry_md_close>>;

// Ed25519's little-endian number, as an integer.
Mpi little_endian(const unsigned char* bytes, std::size_t length) {
  std::basic_string<unsigned char> big(bytes, length);
  std::reverse(big.begin(), big.end());
  gcry_mpi_t mpi = nullptr;
  if (gcry_mpi_scan(&mpi, GCRYMPI_FMT_USG, big.data(), big.size(), nullptr) != 0) return nullptr;
  return Mpi(mpi);
}

// A point in Ed25519's 32-byte encoding; nothing when it is none.
Point decoded(const unsigned char* encoding, gcry_ctx_t curve) {
  Point point(gcry_mpi_point_new(0));
  Mpi value(gcry_mpi_set_opaque_copy(nullptr, encoding, 256));
  if (!point || !value || gcry_mpi_ec_decode_point(point.get(), value.get(), curve) != 0) return nullptr;
  return point;
}

// Whether two points are the same, both valid.
bool same_point(gcry_mpi_point_t a, gcry_mpi_point_t b, gcry_ctx_t curve) {
  Mpi ax(gcry_mpi_new(0)), ay(gcry_mpi_new(0)), bx(gcry_mpi_new(0)), by(gcry_mpi_new(0));
  if (gcry_mpi_ec_get_affine(ax.get(), ay.get(), a, curve) != 0 ||
      gcry_mpi_ec_get_affine(bx.get(), by.get(), b, curve) != 0) {
    return false;
  }
  return gcry_mpi_cmp(ax.get(), bx.get()) == 0 && gcry_mpi_cmp(ay.get(), by.get()) == 0;
}

// Ed25519's check on libgcrypt's curve arithmetic rather than its
// S-expression verify, whose values hold less than 64 KiB (a legacy
// signature covers the whole file) and which stops the process outright on
// some inputs (an empty message): with k = SHA-512(R || A || M) read
// little-endian, [S]B must be R + [k]A, S below the group's order.
bool equation_holds(const unsigned char* signature, std::string_view message, const Ed25519Key& key) {
  gcry_ctx_t raw_curve = nullptr;
  if (gcry_mpi_ec_new(&raw_curve, nullptr, "Ed25519") != 0) return false;
  Context curve(raw_curve);
  Point a = decoded(key.data(), curve.get());
  Point r = decoded(signature, curve.get());
  Point base(gcry_mpi_ec_get_point("g", curve.get(), 1));
  Mpi order(gcry_mpi_ec_get_mpi("n", curve.get(), 1));
  Mpi s = little_endian(signature + 32, 32);
  if (!a || !r || !base || !order || !s || gcry_mpi_cmp(s.get(), order.get()) >= 0) return false;

  gcry_md_hd_t raw_digest = nullptr;
  if (gcry_md_open(&raw_digest, GCRY_MD_SHA512, 0) != 0) return false;
  Digest digest(raw_digest);
  gcry_md_write(digest.get(), signature, 32);
  gcry_md_write(digest.get(), key.data(), key.size());
  gcry_md_write(digest.get(), message.data(), message.size());
  Mpi k = little_endian(gcry_md_read(digest.get(), GCRY_MD_SHA512), 64);
  if (!k) return false;
  gcry_mpi_mod(k.get(), k.get(), order.get());

  Point left(gcry_mpi_point_new(0)), ka(gcry_mpi_point_new(0)), right(gcry_mpi_point_new(0));
  gcry_mpi_ec_mul(left.get(), s.get(), base.get(), curve.get());
  gcry_mpi_ec_mul(ka.get(), k.get(), a.get(), curve.get());
  gcry_mpi_ec_add(right.get(), r.get(), ka.get(), curve.get());
  return same_point(left.get(), right.get(), curve.get());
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
  return signing_primitives_ready() && equation_holds(signature, message, key);
}

Blake2b512 blake2b_512(std::string_view data) {
  Blake2b512 digest{};
  if (signing_primitives_ready()) gcry_md_hash_buffer(GCRY_MD_BLAKE2B_512, digest.data(), data.data(), data.size());
  return digest;
}

}  // namespace quarn::update
