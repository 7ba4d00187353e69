// SHA-256 digests as lowercase hexadecimal text.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace morva {

// The digest of the text's bytes exactly as given (no salt, no trimming) as
// 64 lowercase hex digits: the saved password digest and the update files' hashes.
std::string sha256_hex(std::string_view text);
std::string sha256_hex(std::span<const unsigned char> bytes);

} // namespace morva
