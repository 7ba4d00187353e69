// SHA-256 digests as lowercase hexadecimal text.
#pragma once

#include <span>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace morva {

// The digest of the text's bytes exactly as given (no salt, no trimming) as
// 64 lowercase hex digits: the saved password digest and the update files' hashes.
std::string sha256_hex(std::string_view text);
std::string sha256_hex(std::span<const unsigned char> bytes);

// The same digest over bytes that come in pieces, so a large file or a
// download is hashed in fixed blocks instead of held whole.
class Sha256Stream {
public:
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream&) = delete;
    Sha256Stream& operator=(const Sha256Stream&) = delete;

    void update(std::span<const unsigned char> bytes);
    // The digest of everything given so far; the stream is done after this.
    std::string finish_hex();

private:
    evp_md_ctx_st* m_context;
};

} // namespace morva
