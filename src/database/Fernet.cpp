/*
 * Turns text into Fernet tokens and back. A token is base64 text over a version byte, an 8-byte
 * time, a 16-byte IV, the AES ciphertext and a 32-byte MAC of all that precedes it. The
 * constructor splits the key into a signing and an encryption half, which the other methods only
 * read. encrypt picks the time and IV and leaves the assembly to encryptAt; decrypt checks the
 * layout, then the MAC, and only then deciphers.
 */
#include "database/Fernet.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>

namespace corvanta {

namespace {

constexpr unsigned char versionByte = 0x80;
constexpr std::size_t keyHalfSize = 16;
constexpr std::size_t timestampSize = 8;
constexpr std::size_t ivSize = 16;
constexpr std::size_t macSize = 32;
constexpr std::size_t blockSize = 16;
// 1 + 8 + 16 = 25, the offset at which the ciphertext starts in a decoded token.
constexpr std::size_t headerSize = 1 + timestampSize + ivSize;

constexpr std::string_view alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// ERR_get_error removes the oldest entry from OpenSSL's error queue, so a stale entry left there
// would be reported in place of the real reason.
[[noreturn]] void throwOpenSslError(const char* what) {
    std::array<char, 256> reason{};
    ERR_error_string_n(ERR_get_error(), reason.data(), reason.size());
    throw std::runtime_error(std::string(what) + ": " + reason.data());
}

std::string base64UrlEncode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t j = 0; j < 3; ++j)
            group = group << 8 | (j < n ? static_cast<unsigned char>(bytes[i + j]) : 0u);
        // With n bytes in the group, n + 1 characters carry data and the rest are "=": one byte
        // gives two characters and "==", two give three and "=".
        for (std::size_t j = 0; j < 4; ++j)
            out += j <= n ? alphabet[(group >> (18 - 6 * j)) & 0x3f] : '=';
    }
    return out;
}

// Strict URL-safe base64 with "=" padding; nullopt for anything else.
std::optional<std::string> base64UrlDecode(std::string_view text) {
    if (text.size() % 4 != 0)
        return std::nullopt;
    // At most two "=" at the end count as padding; a third, or one further in, is looked up in the
    // alphabet below and rejected.
    std::size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=')
        ++padding;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t group = 0;
    const std::size_t dataChars = text.size() - padding;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t sextet = 0;
        if (i < dataChars) {
            const auto found = alphabet.find(text[i]);
            if (found == std::string_view::npos)
                return std::nullopt;
            sextet = static_cast<std::uint32_t>(found);
        }
        group = group << 6 | sextet;
        if (i % 4 == 3) {
            for (int shift = 16; shift >= 0; shift -= 8)
                out += static_cast<char>((group >> shift) & 0xff);
            group = 0;
        }
    }
    // Each padding character was read as a zero sextet and left one surplus byte: "QQ==" fills
    // three bytes, of which only the first, "A", is kept.
    out.resize(out.size() - padding);
    return out;
}

std::string randomBytes(std::size_t count) {
    std::string bytes(count, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1)
        throwOpenSslError("RAND_bytes");
    return bytes;
}

std::string hmacSha256(std::string_view key, std::string_view data) {
    std::array<unsigned char, macSize> mac{};
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(data.data()), data.size(), mac.data(),
              &length))
        throwOpenSslError("HMAC");
    return std::string(reinterpret_cast<const char*>(mac.data()), length);
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The returned owner frees the context on every path, including when a later step throws.
CipherContext newCipherContext() {
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        throwOpenSslError("EVP_CIPHER_CTX_new");
    return ctx;
}

const unsigned char* bytesOf(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

unsigned char* bytesOf(std::string& s) {
    return reinterpret_cast<unsigned char*>(s.data());
}

// AES-128-CBC with PKCS#7 padding.
std::string aesEncrypt(std::string_view key, std::string_view iv, std::string_view plaintext) {
    auto ctx = newCipherContext();
    // Padding adds 1 to 16 bytes, so one extra block is enough: 5 bytes of text become 16 of
    // ciphertext, and 16 become 32.
    std::string out(plaintext.size() + blockSize, '\0');
    int written = 0;
    int finalWritten = 0;
    // The init call is told no lengths and reads 16 bytes each from key and iv; the constructor
    // and the check in encryptAt see to both sizes.
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, bytesOf(key), bytesOf(iv)) != 1 ||
        EVP_EncryptUpdate(ctx.get(), bytesOf(out), &written, bytesOf(plaintext),
                          static_cast<int>(plaintext.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), bytesOf(out) + written, &finalWritten) != 1)
        throwOpenSslError("AES-128-CBC encryption");
    out.resize(static_cast<std::size_t>(written) + static_cast<std::size_t>(finalWritten));
    return out;
}

// nullopt when the padding is wrong.
std::optional<std::string> aesDecrypt(std::string_view key, std::string_view iv,
                                      std::string_view ciphertext) {
    auto ctx = newCipherContext();
    // EVP_DecryptUpdate may need up to a block more room than its input; the real length is set
    // after the final step.
    std::string out(ciphertext.size() + blockSize, '\0');
    int written = 0;
    int finalWritten = 0;
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, bytesOf(key), bytesOf(iv)) != 1 ||
        EVP_DecryptUpdate(ctx.get(), bytesOf(out), &written, bytesOf(ciphertext),
                          static_cast<int>(ciphertext.size())) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), bytesOf(out) + written, &finalWritten) != 1) {
        // Empties the error queue, so that a later throwOpenSslError does not report this failure
        // as its own.
        ERR_clear_error();
        return std::nullopt;
    }
    out.resize(static_cast<std::size_t>(written) + static_cast<std::size_t>(finalWritten));
    return out;
}

// Puts the lowest byte last: 0x0102 becomes six zero bytes, then 01 and 02.
std::string bigEndian64(std::uint64_t value) {
    std::string out(timestampSize, '\0');
    for (std::size_t i = 0; i < timestampSize; ++i)
        out[timestampSize - 1 - i] = static_cast<char>((value >> (8 * i)) & 0xff);
    return out;
}

} // namespace

Fernet::Fernet(std::string_view key) {
    const auto decoded = base64UrlDecode(key);
    if (!decoded || decoded->size() != 2 * keyHalfSize)
        throw std::invalid_argument("Fernet key must be 32 url-safe base64-encoded bytes.");
    // The order of the halves is part of the format: swapped, they would fail to verify the tokens
    // already stored.
    signingKey_ = decoded->substr(0, keyHalfSize);
    encryptionKey_ = decoded->substr(keyHalfSize);
}

std::string Fernet::generateKey() {
    return base64UrlEncode(randomBytes(2 * keyHalfSize));
}

std::string Fernet::encrypt(std::string_view plaintext) const {
    const auto now = static_cast<std::uint64_t>(std::time(nullptr));
    // Each call draws a new IV, so encrypting the same text twice gives different tokens.
    return encryptAt(plaintext, now, randomBytes(ivSize));
}

std::string Fernet::encryptAt(std::string_view plaintext, std::uint64_t unixTime,
                              std::string_view iv) const {
    if (iv.size() != ivSize)
        throw std::invalid_argument("Fernet IV must be 16 bytes.");
    std::string token;
    token += static_cast<char>(versionByte);
    token += bigEndian64(unixTime);
    token += iv;
    token += aesEncrypt(encryptionKey_, iv, plaintext);
    // Has to come last: the MAC covers the raw bytes of everything appended so far, the version
    // and time included.
    token += hmacSha256(signingKey_, token);
    return base64UrlEncode(token);
}

std::string Fernet::decrypt(std::string_view token) const {
    const auto data = base64UrlDecode(token);
    // The shortest token is 25 + 16 + 32 = 73 bytes, as even empty text is padded to one block.
    // The size test must stay ahead of front() and of the unsigned subtraction, which would wrap
    // around on shorter data.
    if (!data || data->size() < headerSize + blockSize + macSize ||
        static_cast<unsigned char>(data->front()) != versionByte ||
        (data->size() - headerSize - macSize) % blockSize != 0)
        throw InvalidToken();
    // The views taken from here on point into data, which must stay unchanged until the text is
    // deciphered.
    const std::string_view bytes(*data);
    const auto signedPart = bytes.substr(0, bytes.size() - macSize);
    const auto expected = hmacSha256(signingKey_, signedPart);
    // CRYPTO_memcmp takes the same time wherever the bytes differ, so timing does not tell how
    // much of a MAC matched.
    if (CRYPTO_memcmp(expected.data(), bytes.data() + signedPart.size(), macSize) != 0)
        throw InvalidToken();
    const auto iv = bytes.substr(1 + timestampSize, ivSize);
    const auto ciphertext = signedPart.substr(headerSize);
    auto plaintext = aesDecrypt(encryptionKey_, iv, ciphertext);
    // A failed decipherment gives the same exception as a wrong MAC, so callers cannot tell them
    // apart.
    if (!plaintext)
        throw InvalidToken();
    // Moves the text out of the optional instead of copying it.
    return *std::move(plaintext);
}

} // namespace corvanta
