/*
 * Checks Fernet encryption and decryption against a published vector, against tokens built by hand
 * and against Python's cryptography package. The helpers encode, sign and encrypt directly on
 * OpenSSL, so a mistake in the class under test cannot hide by being repeated here. Damaged tokens
 * come from two sources: a good token with bytes changed or cut, which the MAC or the parsing must
 * stop, and a RawToken signed correctly over a wrong field, which gets past the MAC and reaches
 * the later checks.
 */
#include "database/Fernet.h"

#include "database/StoreContext.h"
#include "support/CaptureStdout.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

namespace corvanta {
namespace {

// Published Fernet test vector.
constexpr const char* vectorKey = "cw_0x689RpI-jtRR7oE8h_eQsKImvJapLeSbXpwF4e4=";
constexpr std::uint64_t vectorTime = 499162800;
constexpr const char* vectorToken =
    "gAAAAAAdwJ6wAAECAwQFBgcICQoLDA0ODy021cpGVWKZ_eEwCGM4BLLF_5CV9dOPmr"
    "huVUPgJobwOz7JcbmrR64jVmpU4IwqDA==";

// Gives the bytes 0 to 15 in order. The vector holds only for this IV, since another IV gives
// another token for the same text and time.
std::string vectorIv() {
    std::string iv(16, '\0');
    for (int i = 0; i < 16; ++i)
        iv[i] = static_cast<char>(i);
    return iv;
}

// An independent codec for building tokens by hand, on OpenSSL's standard base64.
std::string encodeUrlSafe(const std::string& bytes) {
    // Three bytes become four characters, with a last short group filled up by '='. The extra byte
    // is for the NUL that EVP_EncodeBlock writes but does not count: 32 bytes need 4 * 11 + 1 =
    // 45, and the result is cut back to 44.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()),
                                  static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    std::replace(out.begin(), out.end(), '+', '-');
    std::replace(out.begin(), out.end(), '/', '_');
    return out;
}

// Takes padded base64 whose length is a multiple of four, in the URL-safe alphabet, and maps it
// back to the standard one that OpenSSL reads.
std::string decodeUrlSafe(std::string text) {
    std::replace(text.begin(), text.end(), '-', '+');
    std::replace(text.begin(), text.end(), '_', '/');
    std::string out(text.size(), '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    // EVP_DecodeBlock counts three bytes for every four characters, padding included, so one byte
    // is taken off for each '='. A key of 44 characters with one '=' gives 33 - 1 = 32 bytes.
    out.resize(static_cast<std::size_t>(n) - std::count(text.begin(), text.end(), '='));
    return out;
}

// The raw fields of a token, signed afresh so that only the field under test is wrong.
struct RawToken {
    // The defaults make a sound header. Ciphertext put into the token must be encrypted with this
    // same IV, or its first block decrypts to other bytes than the test meant.
    unsigned char version = 0x80;
    std::string timestamp = std::string(8, '\0');
    std::string iv = std::string(16, 'i');
    std::string ciphertext;

    std::string signedWith(const std::string& key) const {
        // The key decodes to 32 bytes: the first 16 sign, and the last 16 encrypt, as
        // encryptUnpadded takes them.
        const std::string signingKey = decodeUrlSafe(key).substr(0, 16);
        // The MAC covers everything before it, in the order of the token: 1 + 8 + 16 = 25 header
        // bytes and then the ciphertext.
        std::string body = std::string(1, static_cast<char>(version)) + timestamp + iv + ciphertext;
        unsigned char mac[32];
        unsigned int macLength = 0;
        HMAC(EVP_sha256(), signingKey.data(), 16,
             reinterpret_cast<const unsigned char*>(body.data()), body.size(), mac, &macLength);
        return encodeUrlSafe(body + std::string(reinterpret_cast<char*>(mac), macLength));
    }
};

// AES-128-CBC of whole blocks without padding, to build a token whose padding is wrong.
std::string encryptUnpadded(const std::string& key, const std::string& iv,
                            const std::string& data) {
    const std::string encryptionKey = decodeUrlSafe(key).substr(16);
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        &EVP_CIPHER_CTX_free);
    std::string out(data.size() + 16, '\0');
    int n = 0;
    int m = 0;
    EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr,
                       reinterpret_cast<const unsigned char*>(encryptionKey.data()),
                       reinterpret_cast<const unsigned char*>(iv.data()));
    // With padding off, the data must be whole blocks of 16 bytes. The caller writes the padding
    // bytes itself, and the final call adds nothing to them.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n,
                      reinterpret_cast<const unsigned char*>(data.data()),
                      static_cast<int>(data.size()));
    EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + n, &m);
    out.resize(static_cast<std::size_t>(n + m));
    return out;
}

std::uint64_t timestampOf(const std::string& token) {
    const std::string raw = decodeUrlSafe(token);
    std::uint64_t t = 0;
    // Bytes 1 to 8 hold the time with the highest byte first; byte 0 is the version. The cast to
    // unsigned char keeps a byte of 0x80 or more from being widened as a negative number.
    for (int i = 1; i <= 8; ++i)
        t = t << 8 | static_cast<unsigned char>(raw[i]);
    return t;
}

TEST(Fernet, MatchesThePublishedVector) {
    const Fernet fernet(vectorKey);
    EXPECT_EQ(fernet.encryptAt("hello", vectorTime, vectorIv()), vectorToken);
    EXPECT_EQ(fernet.decrypt(vectorToken), "hello");
}

TEST(Fernet, RoundTripsTextsOfEveryLengthWithTheDocumentedTokenLength) {
    const Fernet fernet(Fernet::generateKey());
    // Padding always adds 1 to 16 bytes, so 15 bytes of text encrypt to 16 and 16 bytes to 32.
    // With 25 header and 32 MAC bytes that makes 73 and 89 bytes, or 100 and 120 characters.
    // Lengths count bytes, not letters: the accented text has 18 bytes and so needs two blocks.
    const struct {
        std::string text;
        std::size_t tokenLength;
    } cases[] = {
        {"", 100},
        {"A", 100},
        {"P051234567X", 100},
        {std::string(15, 'x'), 100},
        {std::string(16, 'x'), 120},
        {std::string(31, 'x'), 120},
        {std::string(32, 'x'), 140},
        {"Ünïcödé €✓", 120},
        {std::string("nul\0byte", 8), 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto token = fernet.encrypt(c.text);
        EXPECT_EQ(token.size(), c.tokenLength);
        EXPECT_EQ(fernet.decrypt(token), c.text);
    }
}

TEST(Fernet, GivesAFreshTokenStampedWithTheTimeOnEveryCall) {
    const Fernet fernet(Fernet::generateKey());
    // The clock is read before and after, so the stamp is checked against a range and a second
    // that ticks over in between does no harm.
    const auto before = static_cast<std::uint64_t>(std::time(nullptr));
    const auto first = fernet.encrypt("same text");
    const auto second = fernet.encrypt("same text");
    const auto after = static_cast<std::uint64_t>(std::time(nullptr));

    EXPECT_NE(first, second);
    EXPECT_EQ(fernet.decrypt(first), "same text");
    EXPECT_EQ(fernet.decrypt(second), "same text");
    EXPECT_GE(timestampOf(first), before);
    EXPECT_LE(timestampOf(first), after);
}

TEST(Fernet, AppliesNoAgeLimit) {
    const Fernet fernet(vectorKey);
    // The first and the largest possible times are included, so a check of age or of a time in the
    // future would show here.
    for (std::uint64_t t : {std::uint64_t{0}, std::uint64_t{vectorTime}, ~std::uint64_t{0}})
        EXPECT_EQ(fernet.decrypt(fernet.encryptAt("old", t, vectorIv())), "old") << t;
}

TEST(Fernet, GeneratesDistinctWellFormedKeys) {
    const auto a = Fernet::generateKey();
    const auto b = Fernet::generateKey();
    EXPECT_NE(a, b);
    for (const auto& key : {a, b}) {
        EXPECT_THAT(key, ::testing::MatchesRegex("[A-Za-z0-9_-]{43}="));
        EXPECT_EQ(decodeUrlSafe(key).size(), 32u);
        EXPECT_NO_THROW(Fernet{key});
    }
}

TEST(Fernet, RejectsKeysThatAreNotThirtyTwoUrlSafeBytes) {
    const std::string good = vectorKey;
    const std::string standardAlphabet = "cw/0x689RpI+jtRR7oE8h/eQsKImvJapLeSbXpwF4e4=";
    // Length alone does not settle it: 31, 32 and 33 bytes all encode to 44 characters and differ
    // only in their padding. The key in the standard alphabet holds the same 32 bytes as the good
    // one and is still refused.
    for (const std::string& key :
         {std::string(), good.substr(0, 43), good + "\n", " " + good, standardAlphabet,
          std::string("AAAA"), encodeUrlSafe(std::string(31, 'k')),
          encodeUrlSafe(std::string(33, 'k')), std::string(44, '=')}) {
        SCOPED_TRACE(key);
        EXPECT_THROW(Fernet{key}, std::invalid_argument);
    }
}

// The token is a function, so it is built inside the loop, under the trace that names its case.
struct DamageCase {
    const char* name;
    std::function<std::string()> token;
};

TEST(Fernet, RejectsEveryDamagedTokenWithAnEmptyMessage) {
    const Fernet fernet(vectorKey);
    const std::string good = vectorToken;
    const std::string iv(16, 'i');
    // Flips one bit of the decoded token and encodes it again, so the text stays valid base64 of
    // the same length and only the content is wrong.
    const auto flipByte = [](std::string token, std::size_t at) {
        std::string raw = decodeUrlSafe(token);
        raw[at] = static_cast<char>(raw[at] ^ 0x01);
        return encodeUrlSafe(raw);
    };
    const DamageCase cases[] = {
        {"wrong MAC",
         [&] {
             return flipByte(good, decodeUrlSafe(good).size() - 1);
         }},
        {"changed ciphertext",
         [&] {
             // The ciphertext starts at byte 25, so byte 30 lies in its first block.
             return flipByte(good, 30);
         }},
        {"changed timestamp",
         [&] {
             return flipByte(good, 8);
         }},
        {"made with another key",
         [] {
             return Fernet(Fernet::generateKey()).encrypt("hello");
         }},
        {"truncated",
         [&] {
             // Four characters fewer is still well-formed base64: 72 bytes instead of 73, which
             // leaves the MAC one byte short.
             return good.substr(0, good.size() - 4);
         }},
        {"header only",
         [&] {
             return encodeUrlSafe(decodeUrlSafe(good).substr(0, 25));
         }},
        {"padding missing",
         [&] {
             // The 73 bytes end in a group of one byte, written with two '='; without them the
             // length is 98, no multiple of four.
             return good.substr(0, good.size() - 2);
         }},
        {"not base64",
         [] {
             return std::string("not a token at all!!");
         }},
        {"standard base64 alphabet",
         [&] {
             std::string t = good;
             std::replace(t.begin(), t.end(), '_', '/');
             return t;
         }},
        {"empty",
         [] {
             return std::string();
         }},
        {"wrong version byte",
         [&] {
             RawToken raw;
             raw.version = 0x81;
             // The ciphertext is properly padded and the MAC is right, so the version byte is the
             // only reason to refuse this token.
             raw.ciphertext = encryptUnpadded(vectorKey, iv, std::string(15, 'a') + "\x01");
             return raw.signedWith(vectorKey);
         }},
        {"ciphertext not a multiple of 16",
         [&] {
             RawToken raw;
             raw.ciphertext = std::string(17, 'c');
             return raw.signedWith(vectorKey);
         }},
        {"no ciphertext",
         [] {
             return RawToken().signedWith(vectorKey);
         }},
        {"padding byte zero",
         [&] {
             RawToken raw;
             raw.ciphertext = encryptUnpadded(vectorKey, iv, std::string(16, '\0'));
             return raw.signedWith(vectorKey);
         }},
        {"padding longer than a block",
         [&] {
             RawToken raw;
             // 0x11 is 17, one more than the 16 bytes that padding can fill.
             raw.ciphertext = encryptUnpadded(vectorKey, iv, std::string(16, '\x11'));
             return raw.signedWith(vectorKey);
         }},
        {"padding bytes that disagree",
         [&] {
             RawToken raw;
             // The last byte claims two bytes of padding, but the one before it is 1 and not 2.
             raw.ciphertext = encryptUnpadded(vectorKey, iv, std::string(14, 'a') + "\x01\x02");
             return raw.signedWith(vectorKey);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Only InvalidToken is caught, so an exception of another type fails the test as well.
            // The empty message keeps the failures alike, whichever check refused the token.
            fernet.decrypt(c.token());
            ADD_FAILURE() << "decrypted a damaged token";
        } catch (const InvalidToken& e) {
            EXPECT_STREQ(e.what(), "");
        }
    }
}

TEST(Fernet, HandBuiltTokensDecryptWhenNothingIsWrong) {
    // Guards the damage table above: its tokens differ from a good one in one field only.
    const std::string iv(16, 'i');
    RawToken raw;
    raw.ciphertext = encryptUnpadded(vectorKey, iv, std::string(15, 'a') + "\x01");
    EXPECT_EQ(Fernet(vectorKey).decrypt(raw.signedWith(vectorKey)), std::string(15, 'a'));
}

// Another Fernet implementation, Python's cryptography package, run from a script file.
class PythonFernet {
public:
    static bool available() {
        return std::system("python3 -c 'import cryptography.fernet' >/dev/null 2>&1") == 0;
    }

    // The stream is a temporary that closes at the end of the statement, so the script is complete
    // on disk before run() starts it.
    explicit PythonFernet(const testing::TempDir& dir)
        : script_(dir / "fernet_interop.py") {
        std::ofstream(script_) << "import sys\n"
                                  "from cryptography.fernet import Fernet\n"
                                  "f = Fernet(open(sys.argv[1], 'rb').read())\n"
                                  "print(f.decrypt(sys.argv[2].encode()).decode('utf-8'))\n"
                                  "print(f.encrypt(sys.argv[3].encode('utf-8')).decode())\n";
    }

    // Decrypts `token` and encrypts `text` with the key file; the two output lines.
    std::vector<std::string> run(const std::filesystem::path& keyFile, const std::string& token,
                                 const std::string& text) const {
        // The arguments stand in single quotes for the shell, so none may contain one. The text
        // must also be a single line, since the output is told apart by lines.
        const std::string command = "python3 '" + script_.string() + "' '" + keyFile.string() +
                                    "' '" + token + "' '" + text + "'";
        std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
        std::vector<std::string> lines;
        // A pipe that does not open gives no lines, and a script that fails gives fewer than two;
        // the caller's count check catches both.
        if (!pipe)
            return lines;
        std::string output;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe.get()))
            output += buffer;
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

private:
    std::filesystem::path script_;
};

TEST(Fernet, InteroperatesWithPythonCryptographyBothWays) {
    if (!PythonFernet::available())
        GTEST_SKIP() << "python3 with the cryptography package is not installed";
    testing::TempDir dir;
    // A pointer, because the context is set up inside the block that captures stdout but used
    // after it.
    const StoreContext* context = nullptr;
    {
        testing::CaptureStdout quiet;
        context = &StoreContext::setUp(dir.path());
    }
    const std::string pin = "P051234567X Ünïcödé";
    const std::string back = "made in Python €";

    // One run covers both directions: the first line is our token as Python read it, the second is
    // a token Python made with the same key file.
    const auto lines =
        PythonFernet(dir).run(context->keyFile(), context->cipher().encrypt(pin), back);

    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], pin);
    EXPECT_EQ(context->cipher().decrypt(lines[1]), back);
}

} // namespace
} // namespace corvanta
