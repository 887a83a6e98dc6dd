#include "platform/Crypto.h"

#include <gtest/gtest.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <string_view>

namespace fu {
namespace {

using platform::aes256EcbDecrypt;
using platform::aes256EcbEncrypt;
using platform::md5;

Bytes fromHex(std::string_view hex) {
    auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    Bytes bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
    return bytes;
}

Bytes digestBytes(ByteView data) {
    const std::optional<platform::Md5Digest> digest = md5(data);
    return digest ? Bytes(digest->begin(), digest->end()) : Bytes{};
}

TEST(CryptoMd5, MatchesTheRfc1321TestSuite) {
    EXPECT_EQ(digestBytes(asBytes("")), fromHex("d41d8cd98f00b204e9800998ecf8427e"));
    // Longer than one 64-byte block.
    EXPECT_EQ(digestBytes(asBytes("123456789012345678901234567890123456789012345678901234567890"
                                  "12345678901234567890")),
              fromHex("57edf4a22be3c955ac49da2e2107b67a"));
}

// FIPS-197, C.3 (AES-256).
const Bytes kKey = fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
const Bytes kPlain = fromHex("00112233445566778899aabbccddeeff");
const Bytes kCipher = fromHex("8ea2b7ca516745bfeafc49904b496089");

TEST(CryptoAes256Ecb, EncryptsThePublishedBlockAndAddsAFullPaddingBlock) {
    const std::optional<Bytes> cipher = aes256EcbEncrypt(kKey, kPlain);
    ASSERT_TRUE(cipher);
    ASSERT_EQ(cipher->size(), 32u);
    EXPECT_EQ(Bytes(cipher->begin(), cipher->begin() + 16), kCipher);
    EXPECT_EQ(aes256EcbDecrypt(kKey, *cipher), kPlain);
}

// Encrypting one full block yields its raw ECB block first; alone, that block decrypts to the
// chosen last bytes as if they were padding.
Bytes rawBlockEndingWith(std::initializer_list<uint8_t> tail) {
    Bytes block(16, 0x41);
    std::copy(tail.begin(), tail.end(), block.end() - static_cast<ptrdiff_t>(tail.size()));
    const std::optional<Bytes> cipher = aes256EcbEncrypt(kKey, block);
    return cipher ? Bytes(cipher->begin(), cipher->begin() + 16) : Bytes{};
}

TEST(CryptoAes256Ecb, RefusesKeysThatAreNot32Bytes) {
    EXPECT_EQ(aes256EcbEncrypt(Bytes(16, 0x5A), kPlain), std::nullopt);
    EXPECT_EQ(aes256EcbDecrypt(Bytes(33, 0x5A), kCipher), std::nullopt);
    Bytes block = kCipher;
    EXPECT_EQ(platform::aes256EcbDecryptInPlace(Bytes(16, 0x5A), block), std::nullopt);
}

// Copying and in place, the text must come out as it went in, for every padding length and
// across many blocks, and refusals must be the same.
TEST(CryptoAes256Ecb, BothDecryptionsGiveTheTextBackForEveryPaddingLengthAndRefuseAlike) {
    for (size_t length : {size_t{0}, size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{4099}}) {
        Bytes plain(length);
        for (size_t i = 0; i < length; ++i)
            plain[i] = static_cast<uint8_t>(i * 37 + 11);
        const std::optional<Bytes> cipher = aes256EcbEncrypt(kKey, plain);
        ASSERT_TRUE(cipher);
        EXPECT_EQ(cipher->size(), (length / 16 + 1) * 16) << "padding always adds a byte";
        EXPECT_EQ(aes256EcbDecrypt(kKey, *cipher), plain) << length << " bytes";
        Bytes text = *cipher;
        const std::optional<size_t> plainLength = platform::aes256EcbDecryptInPlace(kKey, text);
        ASSERT_EQ(plainLength, length) << length << " bytes";
        EXPECT_EQ(Bytes(text.begin(), text.begin() + static_cast<ptrdiff_t>(length)), plain)
            << length << " bytes";
    }
    // Bad padding, a length that is no whole number of blocks, nothing; and, as a control, the
    // same construction with valid padding.
    EXPECT_EQ(aes256EcbDecrypt(kKey, rawBlockEndingWith({0x02, 0x02})), Bytes(14, 0x41));
    for (Bytes refused :
         {rawBlockEndingWith({0x00}), rawBlockEndingWith({0x02, 0x03}), Bytes(17, 0), Bytes{}}) {
        EXPECT_EQ(aes256EcbDecrypt(kKey, refused), std::nullopt);
        EXPECT_EQ(platform::aes256EcbDecryptInPlace(kKey, refused), std::nullopt);
    }
}

TEST(CryptoSha256, MatchesFips180Examples) {
    const auto abc = platform::sha256(asBytes("abc"));
    ASSERT_TRUE(abc);
    EXPECT_EQ(Bytes(abc->begin(), abc->end()),
              fromHex("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    const auto empty = platform::sha256({});
    ASSERT_TRUE(empty);
    EXPECT_EQ(Bytes(empty->begin(), empty->end()),
              fromHex("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
}

// RFC 8032, 7.1, TEST 1 (the empty message).
const Bytes kEdPrivate =
    fromHex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");
const Bytes kEdPublic = fromHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
const Bytes kEdSignature =
    fromHex("e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bac"
            "c61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b");

TEST(CryptoEd25519, ReproducesThePublishedVector) {
    EXPECT_EQ(platform::ed25519PublicKey(kEdPrivate), kEdPublic);
    EXPECT_EQ(platform::ed25519Sign(kEdPrivate, {}), kEdSignature);
    EXPECT_TRUE(platform::ed25519Verify(kEdPublic, {}, kEdSignature));
}

TEST(CryptoEd25519, VerifyRefusesAnyChange) {
    const ByteView text = asBytes("a definition's bytes");
    const Bytes message(text.begin(), text.end());
    const auto key = platform::generateEd25519PrivateKey();
    ASSERT_TRUE(key);
    ASSERT_EQ(key->size(), platform::kEd25519KeySize);
    const auto publicKey = platform::ed25519PublicKey(*key);
    const auto signature = platform::ed25519Sign(*key, message);
    ASSERT_TRUE(publicKey && signature);
    ASSERT_TRUE(platform::ed25519Verify(*publicKey, message, *signature));

    Bytes otherMessage = message;
    otherMessage.back() ^= 1;
    EXPECT_FALSE(platform::ed25519Verify(*publicKey, otherMessage, *signature));
    Bytes otherSignature = *signature;
    otherSignature[10] ^= 0x40;
    EXPECT_FALSE(platform::ed25519Verify(*publicKey, message, otherSignature));
    EXPECT_FALSE(platform::ed25519Verify(kEdPublic, message, *signature)) << "another key";
    EXPECT_FALSE(platform::ed25519Verify(*publicKey, message, ByteView(*signature).first(63)));
    EXPECT_NE(platform::generateEd25519PrivateKey(), key) << "keys are random";
}

TEST(CryptoEd25519, RefusesKeysOfAnotherSize) {
    EXPECT_EQ(platform::ed25519PublicKey(Bytes(31, 1)), std::nullopt);
    EXPECT_EQ(platform::ed25519Sign(Bytes(33, 1), {}), std::nullopt);
    EXPECT_FALSE(platform::ed25519Verify(Bytes(31, 1), {}, kEdSignature));
    EXPECT_EQ(platform::ed25519PrivateKeyPem(Bytes(16, 1)), std::nullopt);
}

TEST(CryptoEd25519, PemRoundTripsAndKeepsPrivateAndPublicApart) {
    const auto privatePem = platform::ed25519PrivateKeyPem(kEdPrivate);
    const auto publicPem = platform::ed25519PublicKeyPem(kEdPublic);
    ASSERT_TRUE(privatePem && publicPem);
    EXPECT_NE(privatePem->find("-----BEGIN PRIVATE KEY-----"), std::string::npos);
    EXPECT_NE(publicPem->find("-----BEGIN PUBLIC KEY-----"), std::string::npos);
    EXPECT_EQ(platform::ed25519PrivateKeyFromPem(*privatePem), kEdPrivate);
    EXPECT_EQ(platform::ed25519PublicKeyFromPem("# a note before the key\n" + *publicPem),
              kEdPublic);
    EXPECT_EQ(platform::ed25519PublicKeyFromPem(*privatePem), std::nullopt);
    EXPECT_EQ(platform::ed25519PrivateKeyFromPem(*publicPem), std::nullopt);
    EXPECT_EQ(platform::ed25519PublicKeyFromPem(publicPem->substr(0, publicPem->size() / 2)),
              std::nullopt);
}

// What OpenSSL's own PEM reader makes of a text: the raw Ed25519 public key, or nothing.
std::optional<Bytes> openSslEd25519PublicKey(const std::string& pem) {
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    EVP_PKEY* key = bio ? PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr) : nullptr;
    std::optional<Bytes> raw;
    size_t length = platform::kEd25519KeySize;
    Bytes bytes(length);
    if (key && EVP_PKEY_get_id(key) == EVP_PKEY_ED25519 &&
        EVP_PKEY_get_raw_public_key(key, bytes.data(), &length) == 1 && length == bytes.size())
        raw = bytes;
    EVP_PKEY_free(key);
    BIO_free(bio);
    ERR_clear_error();
    return raw;
}

TEST(CryptoEd25519, APublicKeyReadsAsOpenSslReadsItInEveryLayout) {
    const auto pem = platform::ed25519PublicKeyPem(kEdPublic);
    ASSERT_TRUE(pem);
    const std::string begin = "-----BEGIN PUBLIC KEY-----", end = "-----END PUBLIC KEY-----";
    const size_t bodyAt = pem->find('\n') + 1;
    const std::string body = pem->substr(bodyAt, pem->find(end) - bodyAt - 1);
    ASSERT_EQ(body.size(), 60u);
    // An X25519 public key made by `openssl genpkey -algorithm X25519 | openssl pkey -pubout`:
    // the same 32 key bytes, but a key for key agreement, not for signatures.
    const std::string x25519 = "MCowBQYDK2VuAyEADVAMFgGQot7BBQ+dV0k/iTRDg3+liVTd+w3dCG0c1Uc=";
    std::string damaged = body;
    damaged[20] = '*';

    const std::vector<std::pair<std::string, std::string>> accepted = {
        {"as written", *pem},
        {"CRLF lines", begin + "\r\n" + body + "\r\n" + end + "\r\n"},
        {"the body over two lines",
         begin + "\n" + body.substr(0, 30) + "\n" + body.substr(30) + "\n" + end + "\n"},
        {"text around it", "a note\n" + *pem + "more text\n"},
        {"no newline at the end", begin + "\n" + body + "\n" + end},
        {"a second block after it", *pem + begin + "\n" + x25519 + "\n" + end + "\n"},
    };
    for (const auto& [layout, text] : accepted) {
        EXPECT_EQ(platform::ed25519PublicKeyFromPem(text), kEdPublic) << layout;
        EXPECT_EQ(platform::ed25519PublicKeyFromPem(text), openSslEd25519PublicKey(text)) << layout;
    }
    const std::vector<std::pair<std::string, std::string>> others = {
        {"a marker inside a line", "note " + *pem},
        {"a character outside base64", begin + "\n" + damaged + "\n" + end + "\n"},
        {"a short body", begin + "\n" + body.substr(4) + "\n" + end + "\n"},
        {"a body too long", begin + "\n" + body + "AAAA\n" + end + "\n"},
        {"an X25519 key first", begin + "\n" + x25519 + "\n" + end + "\n" + *pem},
        {"no end marker", begin + "\n" + body + "\n"},
    };
    for (const auto& [layout, text] : others)
        EXPECT_EQ(platform::ed25519PublicKeyFromPem(text), openSslEd25519PublicKey(text)) << layout;
    EXPECT_EQ(platform::ed25519PublicKeyFromPem(begin + "\n" + x25519 + "\n" + end + "\n"),
              std::nullopt)
        << "a key of another algorithm";
}

} // namespace
} // namespace fu
