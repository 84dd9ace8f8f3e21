/*
 * Checks AES encryption and decryption of byte buffers by CryptoHelper: round trips, a published
 * test vector, refused keys, damaged cipher texts and exchange of files with the openssl program.
 * The tests treat a result as an optional, so they assert that it is present before reading it.
 * Failure cases open a captured log around the call and expect one error line. Cipher texts with
 * wrong padding can't come from the encryptor, so a small OpenSSL helper builds them with padding
 * turned off.
 */
#include "script/hotfix/crypto_helper.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/log.h"
#include "tests/support/hex_text.h"

namespace rovane::script {

namespace {

using script::CryptoHelper;
using Bytes = CryptoHelper::Bytes;

// The three key sizes AES accepts, 16, 24 and 32 bytes. The text is plain ASCII, so characters and
// bytes count the same here.
const std::string KEY16 = "0123456789abcdef";
const std::string KEY24 = "0123456789abcdefGHIJKLMN";
const std::string KEY32 = "0123456789abcdef0123456789ABCDEF";

// Repeatable test data: the product is cut to eight bits, so the values run 11, 48, 85 and at
// index 7 wrap from 270 to 14. Because 37 is odd, 256 successive bytes are distinct and no two
// neighbouring blocks look alike.
Bytes Sequence(size_t length) {
    Bytes bytes(length);
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    return bytes;
}

std::string Hex(std::string_view bytes) {
    return rovane::test_support::HexText(bytes, '\0');
}

// One block encrypted without padding, to build cipher texts whose padding is wrong.
Bytes EncryptBlockWithoutPadding(const std::string& key, const Bytes& block) {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                            EVP_CIPHER_CTX_free);
    // The cipher is fixed to AES-128 and reads 16 bytes from the key pointer without a length, so
    // callers must pass a 16 byte key.
    EVP_EncryptInit_ex(context.get(), EVP_aes_128_ecb(), nullptr,
                       reinterpret_cast<const unsigned char*>(key.data()), nullptr);
    // With padding off, the final call adds nothing and the input must be whole 16 byte blocks.
    // The caller's own last bytes then end up where the decryptor looks for padding.
    EVP_CIPHER_CTX_set_padding(context.get(), 0);
    Bytes out(block.size() + 16);
    int written = 0, last = 0;
    EVP_EncryptUpdate(context.get(), out.data(), &written, block.data(), static_cast<int>(block.size()));
    EVP_EncryptFinal_ex(context.get(), out.data() + written, &last);
    out.resize(static_cast<size_t>(written + last));
    return out;
}

TEST(CryptoHelperTest, RoundTripsEveryKeySizeAndLength) {
    for (const auto& key : {KEY16, KEY24, KEY32}) {
        for (size_t length : {0u, 1u, 15u, 16u, 17u, 1000u}) {
            SCOPED_TRACE(key.size());
            SCOPED_TRACE(length);
            base::CapturedLog log;
            Bytes plain = Sequence(length);
            auto cipher = CryptoHelper::AesEncrypt(plain, key);
            ASSERT_TRUE(cipher.has_value());
            // Padding always adds 1 to 16 bytes: lengths 0 and 15 give 16, lengths 16 and 17 give
            // 32, and 1000 gives 63 blocks, or 1008 bytes.
            EXPECT_EQ(cipher->size(), (length / 16 + 1) * 16);
            auto back = CryptoHelper::AesDecrypt(*cipher, key);
            ASSERT_TRUE(back.has_value());
            EXPECT_EQ(*back, plain);
            EXPECT_TRUE(log.AllLines().empty());
        }
    }
}

TEST(CryptoHelperTest, MatchesTheStandardAes128TestVector) {
    // FIPS-197 appendix C.1; the key bytes 00..0f are valid UTF-8 text.
    std::string key;
    // The first key byte is zero, so the key is appended byte by byte; a plain C string would end
    // before it began.
    for (int i = 0; i < 16; ++i) key += static_cast<char>(i);
    Bytes plain = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                   0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
    auto cipher = CryptoHelper::AesEncrypt(plain, key);
    ASSERT_TRUE(cipher.has_value());
    ASSERT_EQ(cipher->size(), 32u);
    EXPECT_EQ(Hex(std::string_view(reinterpret_cast<const char*>(cipher->data()), 16)),
              "69c4e0d86a7b0430d8cdb78070b4c55a");
    // The second block is a whole block of padding, encrypted on its own.
    EXPECT_EQ(Bytes(cipher->begin() + 16, cipher->end()), EncryptBlockWithoutPadding(key, Bytes(16, 16)));
}

TEST(CryptoHelperTest, KeyLengthCountsUtf8BytesNotCharacters) {
    std::string eightUmlauts;
    for (int i = 0; i < 8; ++i) eightUmlauts += "\xc3\xa4";          // 8 characters, 16 bytes
    std::string sixteenUmlauts = eightUmlauts + eightUmlauts;        // 16 characters, 32 bytes
    std::string fifteenPlusOne = std::string(14, 'k') + "\xc3\xa4";  // 15 characters, 16 bytes
    std::string sixteenWithOne = std::string(15, 'k') + "\xc3\xa4";  // 16 characters, 17 bytes
    EXPECT_TRUE(CryptoHelper::IsValidKey(eightUmlauts));
    EXPECT_TRUE(CryptoHelper::IsValidKey(sixteenUmlauts));
    EXPECT_TRUE(CryptoHelper::IsValidKey(fifteenPlusOne));
    // Sixteen characters but 17 bytes: a check that counted characters would let this key through.
    EXPECT_FALSE(CryptoHelper::IsValidKey(sixteenWithOne));
    base::CapturedLog log;
    auto cipher = CryptoHelper::AesEncrypt(std::string_view("data"), eightUmlauts);
    ASSERT_TRUE(cipher.has_value());
    EXPECT_EQ(CryptoHelper::AesDecrypt(*cipher, eightUmlauts), Bytes({'d', 'a', 't', 'a'}));
}

TEST(CryptoHelperTest, WrongKeyLengthGivesAbsentAndOneErrorLineWithoutTheKey) {
    struct Case {
        std::string key;
        bool decrypt;
    };
    // Lengths 15 and 17 sit on either side of the smallest valid size and are tried in both
    // directions; 0 and 64 cover the far ends.
    const Case cases[] = {
        {"0123456789abcde", false},
        {"0123456789abcdefg", false},
        {"0123456789abcde", true},
        {"0123456789abcdefg", true},
        {"", false},
        {std::string(64, 'z'), true},
    };
    // The cipher text for the decrypt cases is valid, so the key length is the only thing that can
    // make them fail.
    auto cipher = CryptoHelper::AesEncrypt(Sequence(40), KEY16);
    ASSERT_TRUE(cipher.has_value());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.size());
        base::CapturedLog log;
        auto result = c.decrypt ? CryptoHelper::AesDecrypt(*cipher, c.key)
                                : CryptoHelper::AesEncrypt(Sequence(40), c.key);
        EXPECT_FALSE(result.has_value());
        auto lines = log.AllLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(log.Lines(base::LogLevel::Error).size(), 1u);
        EXPECT_EQ(lines[0].rfind("[Rovane Error] AES key must be", 0), 0u) << lines[0];
        // An empty string is found at position 0 of any text, so the search for the key only makes
        // sense when there is one.
        if (!c.key.empty()) {
            EXPECT_EQ(lines[0].find(c.key), std::string::npos);
        }
    }
}

TEST(CryptoHelperTest, DamagedCipherTextFailsWithOneErrorLine) {
    auto good = CryptoHelper::AesEncrypt(Sequence(20), KEY16);
    ASSERT_TRUE(good.has_value());
    // Twenty bytes encrypt to 32; dropping one leaves 31, which is not a whole number of blocks.
    Bytes truncated(good->begin(), good->end() - 1);
    Bytes badPadZero = Sequence(16);
    badPadZero[15] = 0;
    Bytes badPadTooLong = Sequence(16);
    // A padding byte may be 1 to 16, so 17 would reach back beyond the block, just as 0 above
    // would claim no padding at all.
    badPadTooLong[15] = 17;
    Bytes badPadMixed = Sequence(16);
    // The last byte claims three padding bytes, but they read 3, 2, 3. A check of the first and
    // last alone would miss the middle one.
    badPadMixed[13] = 3;
    badPadMixed[14] = 2;
    badPadMixed[15] = 3;
    struct Case {
        const char* name;
        Bytes cipher;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", {}, "no cipher text"},
        {"not whole blocks", truncated, "not a multiple of the AES block size"},
        {"padding byte zero", EncryptBlockWithoutPadding(KEY16, badPadZero), "padding is invalid"},
        {"padding longer than a block", EncryptBlockWithoutPadding(KEY16, badPadTooLong),
         "padding is invalid"},
        {"padding bytes differ", EncryptBlockWithoutPadding(KEY16, badPadMixed), "padding is invalid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        base::CapturedLog log;
        EXPECT_FALSE(CryptoHelper::AesDecrypt(c.cipher, KEY16).has_value());
        auto lines = log.Lines(base::LogLevel::Error);
        ASSERT_EQ(lines.size(), 1u);
        // Counting the lines of every level as well shows that the error is not accompanied by a
        // warning or an info line.
        EXPECT_EQ(log.AllLines().size(), 1u);
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
    }
}

TEST(CryptoHelperTest, InteroperatesWithTheOpenSslCommandLine) {
    base::TemporaryFolder folder("crypto");
    // The length is given because the text holds a zero byte at index 3, where a C string would
    // stop. Sixty bytes leave 12 in the last block, so four bytes of padding are needed.
    std::string plainText("MZ\x90\x00 an assembly image with a tail that is not block aligned", 60);
    ASSERT_EQ(plainText[3], '\0');
    base::WriteFileAtomic(folder / "plain", plainText);
    std::string hexKey = Hex(KEY16);

    std::string encrypt = "openssl enc -aes-128-ecb -K " + hexKey + " -in '" + (folder / "plain") +
                          "' -out '" + (folder / "by-openssl") + "'";
    // The command runs through the shell, hence the quotes around the paths, and needs an openssl
    // program on the search path; a nonzero status ends the test before its output is read.
    ASSERT_EQ(std::system(encrypt.c_str()), 0);
    auto cipher = base::ReadFile(folder / "by-openssl");
    ASSERT_TRUE(cipher.has_value());
    auto plain = CryptoHelper::AesDecrypt(*cipher, KEY16);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(std::string(plain->begin(), plain->end()), plainText);

    auto ours = CryptoHelper::AesEncrypt(plainText, KEY16);
    ASSERT_TRUE(ours.has_value());
    base::WriteFileAtomic(folder / "by-us", std::string(ours->begin(), ours->end()));
    std::string decrypt = "openssl enc -d -aes-128-ecb -K " + hexKey + " -in '" + (folder / "by-us") +
                          "' -out '" + (folder / "back") + "'";
    ASSERT_EQ(std::system(decrypt.c_str()), 0);
    EXPECT_EQ(base::ReadFile(folder / "back"), plainText);
}

}  // namespace

}  // namespace rovane::script
