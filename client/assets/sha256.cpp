// SHA-256 through OpenSSL's libcrypto.
#include "client/assets/sha256.h"

#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>

namespace morva {

std::string sha256_hex(std::span<const unsigned char> bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1 || length != 32) {
        // Only a broken crypto library gets here; an empty or wrong digest
        // would silently lock the player out or accept a bad update.
        std::fprintf(stderr, "[client] SHA-256 unavailable in libcrypto\n");
        std::abort();
    }
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out(64, '0');
    for (unsigned int i = 0; i < 32; ++i) {
        out[2 * i] = HEX[digest[i] >> 4];
        out[2 * i + 1] = HEX[digest[i] & 0x0F];
    }
    return out;
}

std::string sha256_hex(std::string_view text)
{
    return sha256_hex(std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}

} // namespace morva
