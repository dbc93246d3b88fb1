#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace corvanta {

// A token that does not verify or decode. Its message is empty on purpose: callers decide
// what the user sees, and nothing about the key or the token leaks through it.
class InvalidToken : public std::runtime_error {
public:
    InvalidToken()
        : std::runtime_error("") {}
};

// The Fernet token format (version 0x80): AES-128-CBC with PKCS#7 padding, authenticated
// with HMAC-SHA256, on OpenSSL's libcrypto.
class Fernet {
public:
    // key: 44 characters of URL-safe base64 decoding to 32 bytes; throws
    // std::invalid_argument otherwise.
    explicit Fernet(std::string_view key);

    // A fresh random key, as 44 characters of URL-safe base64.
    static std::string generateKey();

    // A token for the text, made now with a fresh random IV.
    std::string encrypt(std::string_view plaintext) const;

    // A token with a given time and IV (16 bytes); for known-answer tests.
    std::string encryptAt(std::string_view plaintext, std::uint64_t unixTime,
                          std::string_view iv) const;

    // The text inside a token; throws InvalidToken when it does not verify. No age limit.
    std::string decrypt(std::string_view token) const;

private:
    std::string signingKey_;    // 16 bytes
    std::string encryptionKey_; // 16 bytes
};

} // namespace corvanta
