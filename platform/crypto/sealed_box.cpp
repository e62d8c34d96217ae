/*
 * Seals bytes with AES-256-GCM and opens them again, both sides deriving the key through deriveKey
 * from the caller's material and the salt in the header. seal fills the header first, because the
 * salt feeds the derivation and the whole header is authenticated along with the data. open checks
 * size, magic and version before any cryptography, and hands out plaintext only after the tag has
 * been verified. Failures come back as a SealResult with a message and no bytes.
 */
#include "platform/crypto/sealed_box.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace platform::crypto {

namespace {

constexpr std::array<std::uint8_t, 4> kMagic = {'V', 'L', 'S', 'B'};
// The version byte lies inside the authenticated header, so changing it in sealed data makes
// opening fail.
constexpr std::uint8_t kVersion = 2;
// Version 1 took its key material from a short suffix of the key text; it is refused.
constexpr std::uint8_t kOldVersion = 1;
// The salt and nonce sizes must add up with the magic and version byte to kSealedHeaderSize: 4 + 1
// + 16 + 12 = 33.
constexpr std::size_t kSaltSize = 16;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kKeySize = 32;
// Mixed into every derived key, so changing this text makes existing sealed data impossible to
// open.
constexpr std::string_view kInfo = "velombar sealed resource v2";

// A derived key that wipes itself.
struct Key {
  std::array<std::uint8_t, kKeySize> bytes{};
  // OPENSSL_cleanse is used because a plain memset just before destruction may be optimised away.
  ~Key() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

struct PkeyCtxFree {
  void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// Fills key by HKDF-SHA256 and returns false if any OpenSSL step fails. The same material and salt
// give the same key, which is what lets open repeat the work of seal.
bool deriveKey(std::span<const std::uint8_t> keyMaterial, std::span<const std::uint8_t> salt,
               Key& key) {
  std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr));
  if (!ctx || EVP_PKEY_derive_init(ctx.get()) <= 0) return false;
  // OpenSSL refuses empty key material, so the material is always preceded by one fixed
  // byte: every input, empty included, stays distinct.
  std::vector<std::uint8_t> ikm;
  // Reserving the full size means that the inserts below do not reallocate and leave an unwiped
  // copy of the material on the heap.
  ikm.reserve(keyMaterial.size() + 1);
  ikm.push_back(0x01);
  ikm.insert(ikm.end(), keyMaterial.begin(), keyMaterial.end());
  // Declared after ikm, so it is destroyed first and wipes the buffer while it still exists, on
  // every return path.
  struct Wipe {
    std::vector<std::uint8_t>& bytes;
    ~Wipe() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
  } wipe{ikm};
  // Passes the wanted size in and receives the size produced, which must still be 32.
  std::size_t length = key.bytes.size();
  return EVP_PKEY_CTX_set_hkdf_md(ctx.get(), EVP_sha256()) > 0 &&
         EVP_PKEY_CTX_set1_hkdf_salt(ctx.get(), salt.data(), static_cast<int>(salt.size())) > 0 &&
         EVP_PKEY_CTX_set1_hkdf_key(ctx.get(), ikm.data(), static_cast<int>(ikm.size())) > 0 &&
         EVP_PKEY_CTX_add1_hkdf_info(ctx.get(),
                                     reinterpret_cast<const unsigned char*>(kInfo.data()),
                                     static_cast<int>(kInfo.size())) > 0 &&
         EVP_PKEY_derive(ctx.get(), key.bytes.data(), &length) > 0 && length == key.bytes.size();
}

SealResult failure(std::string message) {
  return SealResult{{}, std::move(message)};
}

}  // namespace

SealResult seal(std::span<const std::uint8_t> plain, std::span<const std::uint8_t> keyMaterial) {
  // Allocated at its final size, so the pointers into it below stay valid. 10 bytes of plaintext
  // give 33 + 10 + 16 = 59.
  std::vector<std::uint8_t> out(kSealedHeaderSize + plain.size() + kSealedTagSize);
  std::copy(kMagic.begin(), kMagic.end(), out.begin());
  out[4] = kVersion;
  std::uint8_t* salt = out.data() + 5;
  std::uint8_t* nonce = salt + kSaltSize;
  // Salt and nonce are adjacent, so one call fills all 28 bytes. Fresh values for each seal matter
  // because GCM breaks down when a key and nonce pair is reused.
  if (RAND_bytes(salt, static_cast<int>(kSaltSize + kNonceSize)) != 1)
    return failure("no random bytes available");

  Key key;
  if (!deriveKey(keyMaterial, {salt, kSaltSize}, key)) return failure("key derivation failed");

  std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
  int written = 0;
  std::uint8_t* cipherText = out.data() + kSealedHeaderSize;
  // The order is fixed: key and nonce, then the header as additional data (null output), then the
  // plaintext, and the tag only after the final call. The nonce length is not set because 12 bytes
  // is the GCM default.
  bool ok =
      ctx &&
      EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.bytes.data(), nonce) == 1 &&
      EVP_EncryptUpdate(ctx.get(), nullptr, &written, out.data(),
                        static_cast<int>(kSealedHeaderSize)) == 1 &&
      EVP_EncryptUpdate(ctx.get(), cipherText, &written, plain.data(),
                        static_cast<int>(plain.size())) == 1 &&
      EVP_EncryptFinal_ex(ctx.get(), cipherText + written, &written) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kSealedTagSize),
                          cipherText + plain.size()) == 1;
  if (!ok) return failure("encryption failed");
  return SealResult{std::move(out), {}};
}

SealResult open(std::span<const std::uint8_t> sealed, std::span<const std::uint8_t> keyMaterial) {
  // Also keeps the cipherSize subtraction below from wrapping around. Exactly 49 bytes passes and
  // means an empty ciphertext.
  if (sealed.size() < kSealedHeaderSize + kSealedTagSize) return failure("sealed data too short");
  if (!std::equal(kMagic.begin(), kMagic.end(), sealed.begin()))
    return failure("not a sealed resource");
  if (sealed[4] == kOldVersion) return failure(std::string(kOldFormatMessage));
  if (sealed[4] != kVersion) return failure("unknown sealed resource version");
  const std::uint8_t* salt = sealed.data() + 5;
  const std::uint8_t* nonce = salt + kSaltSize;
  std::size_t cipherSize = sealed.size() - kSealedHeaderSize - kSealedTagSize;
  const std::uint8_t* cipherText = sealed.data() + kSealedHeaderSize;
  std::array<std::uint8_t, kSealedTagSize> tag{};
  std::copy_n(cipherText + cipherSize, tag.size(), tag.begin());

  Key key;
  if (!deriveKey(keyMaterial, {salt, kSaltSize}, key)) return failure("key derivation failed");

  std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
  std::vector<std::uint8_t> plain(cipherSize);
  int written = 0;
  // The header is fed in as additional data exactly as in seal, and the expected tag has to be set
  // before the final call compares it.
  bool ok =
      ctx &&
      EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.bytes.data(), nonce) == 1 &&
      EVP_DecryptUpdate(ctx.get(), nullptr, &written, sealed.data(),
                        static_cast<int>(kSealedHeaderSize)) == 1 &&
      EVP_DecryptUpdate(ctx.get(), plain.data(), &written, cipherText,
                        static_cast<int>(cipherSize)) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(tag.size()),
                          tag.data()) == 1;
  int tail = 0;
  // Until this call succeeds, plain holds unverified output. On failure it is wiped and dropped,
  // and wrong key material gives the same message as altered data.
  if (!ok || EVP_DecryptFinal_ex(ctx.get(), plain.data() + written, &tail) != 1) {
    OPENSSL_cleanse(plain.data(), plain.size());
    return failure("authentication failed");
  }
  return SealResult{std::move(plain), {}};
}

}  // namespace platform::crypto
