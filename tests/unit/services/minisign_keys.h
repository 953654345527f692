/*
 * Creates a minisign key pair in memory and writes its public key and signatures in the text forms
 * a verifier reads. The constructor draws the keys and a random key id once, and both publicKey()
 * and sign() embed that id, so results of one object belong together and those of two objects do
 * not. Each result is base64 around a whole file whose binary lines are base64 already.
 */
#pragma once
// Throw-away minisign key pairs for the tests, made at run time; no private key is kept anywhere.

#include <sodium.h>

#include <array>
#include <string>
#include <string_view>

#include "shell/services/updater.h"

namespace sv::services::testing {

class TestSigner {
 public:
  TestSigner() {
    // sodium_init() returns 1 when it has already run, so only a negative value is a failure.
    if (sodium_init() < 0) std::abort();
    crypto_sign_keypair(pk_.data(), sk_.data());
    randombytes_buf(id_.data(), id_.size());
  }

  // The key in the context's form: base64 of the two-line public-key file.
  std::string publicKey() const {
    // The binary line is 2 + 8 + 32 = 42 bytes: tag, key id, key.
    std::string raw = "Ed";
    raw.append(reinterpret_cast<const char*>(id_.data()), id_.size());
    raw.append(reinterpret_cast<const char*>(pk_.data()), pk_.size());
    const std::string file =
        "untrusted comment: minisign public key: " + hexId() + "\n" + base64Encode(raw) + "\n";
    return base64Encode(file);
  }

  // A signature in the release document's form; prehashed ("ED") as minisign makes by default.
  std::string sign(std::string_view data, bool prehashed = true) const {
    std::string message(data);
    if (prehashed) {
      // `data` still views the caller's bytes, so `message` can be reused for the 64-byte hash.
      message.assign(crypto_generichash_BYTES_MAX, '\0');
      crypto_generichash(reinterpret_cast<unsigned char*>(message.data()), message.size(),
                         reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr, 0);
    }
    std::array<unsigned char, 64> sig{};
    crypto_sign_detached(sig.data(), nullptr, reinterpret_cast<const unsigned char*>(message.data()),
                         message.size(), sk_.data());
    std::string line = prehashed ? "ED" : "Ed";
    line.append(reinterpret_cast<const char*>(id_.data()), id_.size());
    line.append(reinterpret_cast<const char*>(sig.data()), sig.size());

    const std::string trusted = "timestamp:1700000000\tfile:sottovox";
    // The second signature covers the 64 raw signature bytes followed by the comment's text,
    // without its "trusted comment: " label.
    std::string global(reinterpret_cast<const char*>(sig.data()), sig.size());
    global += trusted;
    std::array<unsigned char, 64> globalSig{};
    crypto_sign_detached(globalSig.data(), nullptr, reinterpret_cast<const unsigned char*>(global.data()),
                         global.size(), sk_.data());
    const std::string file =
        "untrusted comment: signature from minisign secret key\n" + base64Encode(line) +
        "\ntrusted comment: " + trusted + "\n" +
        base64Encode(std::string(reinterpret_cast<const char*>(globalSig.data()), globalSig.size())) + "\n";
    return base64Encode(file);
  }

 private:
  std::string hexId() const {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    // Runs from the last byte to the first, so an id of 01 02 ... 08 prints as 08 07 ... 01;
    // testing before the decrement keeps the unsigned index from wrapping.
    for (size_t i = id_.size(); i-- > 0;) out += {digits[id_[i] >> 4], digits[id_[i] & 15]};
    return out;
  }

  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> pk_{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> sk_{};
  std::array<unsigned char, 8> id_{};
};

}  // namespace sv::services::testing
