// sha256_hex against the standard test vectors.
#include "client/assets/sha256.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

// The 56-byte string leaves no room for padding and length in its block, so it forces an extra
// block. The million 'a's span many blocks. The two password cases differ only in the case of one
// letter.
TEST(Sha256Hex, MatchesTheStandardVectors)
{
    struct Case {
        std::string text;
        const char* digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {"password", "5e8d4429dcf0d91fefd5339ec971b1781d339b12122d5eebe1fdfa6b2e1a61e7"},
        {"Password", "e7c647312b375cf0c61d00d0a260025463bdc502f3cd417dcd6f47b92d497ef4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sha256_hex(c.text), c.digest) << c.text.substr(0, 60);
}

} // namespace
} // namespace morva
