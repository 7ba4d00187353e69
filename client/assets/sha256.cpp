// SHA-256 through OpenSSL's libcrypto.
#include "client/assets/sha256.h"
#include "client/core/log.h"

#include <openssl/evp.h>

#include <cstdlib>

namespace morva {

namespace {

// Only a broken crypto library gets here; an empty or wrong digest would
// silently lock the player out or accept a bad update.
[[noreturn]] void crypto_unavailable()
{
    log_line("[client] SHA-256 unavailable in libcrypto");
    std::abort();
}

// Turns a 32-byte digest into 64 lowercase hex digits, high nibble first, so the byte 0xA7 becomes
// "a7".
std::string hex_of(const unsigned char* digest)
{
    static constexpr char HEX[] = "0123456789abcdef";
    // The string is sized to its final 64 characters up front and then filled in place.
    std::string out(64, '0');
    for (unsigned int i = 0; i < 32; ++i) {
        out[2 * i] = HEX[digest[i] >> 4];
        out[2 * i + 1] = HEX[digest[i] & 0x0F];
    }
    return out;
}

} // namespace

std::string sha256_hex(std::span<const unsigned char> bytes)
{
    // The one-shot form goes through the stream, so both forms share the same checks and abort on
    // the same failures.
    Sha256Stream stream;
    stream.update(bytes);
    return stream.finish_hex();
}

std::string sha256_hex(std::string_view text)
{
    // The characters' bytes are read as unsigned as they are, with no encoding step, so the digest
    // matches hashing the same bytes through the span form.
    return sha256_hex(std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}

Sha256Stream::Sha256Stream()
    : m_context(EVP_MD_CTX_new())
{
    // A null context or a failed init aborts, so every stream that exists is ready to take bytes.
    if (!m_context || EVP_DigestInit_ex(m_context, EVP_sha256(), nullptr) != 1)
        crypto_unavailable();
}

Sha256Stream::~Sha256Stream() { EVP_MD_CTX_free(m_context); }

void Sha256Stream::update(std::span<const unsigned char> bytes)
{
    if (EVP_DigestUpdate(m_context, bytes.data(), bytes.size()) != 1)
        crypto_unavailable();
}

std::string Sha256Stream::finish_hex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The buffer is large enough for any digest, and the length check ensures hex_of reads exactly
    // the 32 bytes that were written.
    if (EVP_DigestFinal_ex(m_context, digest, &length) != 1 || length != 32)
        crypto_unavailable();
    return hex_of(digest);
}

} // namespace morva
