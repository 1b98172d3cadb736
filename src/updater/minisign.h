// Minisign public keys and signatures (Ed25519, BLAKE2b-512 for prehashed
// signatures). A package is trusted only when its signature and the global
// signature over the trusted comment both verify with the built-in key.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "updater/update_result.h"

namespace pelko::updater {

struct MinisignPublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct MinisignSignature {
  bool prehashed = false;  // "ED": the signature covers the BLAKE2b-512 hash of the file
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};  // over signature || trusted comment
};

// Standard base64 with padding; nothing else accepted.
std::optional<std::string> decode_base64(std::string_view text);

// The two-line public-key file ("untrusted comment: …", then the key line).
Outcome<MinisignPublicKey> parse_public_key_file(std::string_view text);
// The built-in form of the key: the public-key file, base64-encoded.
Outcome<MinisignPublicKey> parse_public_key_setting(std::string_view base64_of_file);

// The four-line signature file.
Outcome<MinisignSignature> parse_signature_file(std::string_view text);

// Checks the file's bytes against a signature file's text.
StepOutcome verify_minisign(const MinisignPublicKey& key, std::string_view signature_file,
                            std::span<const std::uint8_t> data);

}  // namespace pelko::updater
