// The asset store: indexes the pack files once and serves assets to every thread.
#include "client/assets/assets_pak.h"
#include "client/core/log.h"
#include "client/core/escape.h"
#include "model/ints.h"

#include "client/assets/asset_scramble.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <limits>
#include <mutex>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morva {

namespace {

// Used by both refusals in read_entry: an entry larger than MAX_ASSET_BYTES and an allocation that
// fails. The entry name comes from the pack file, so it passes through escape_text before it
// reaches the log.
void log_too_large(const std::string& pack_name, std::string_view entry_name)
{
    log_line("[pak] " + pack_name + ": entry " + escape_text(entry_name) + " too large to load");
}

// The size of a regular file behind fd, or nothing for anything else (a
// directory, a pipe or a device must never be read as a pack or an asset).
std::optional<u64> regular_file_size(int fd)
{
    struct stat info {};
    // fstat works on the open descriptor, so the file tested is the one that will be read. A
    // negative st_size is refused so that the cast to u64 below cannot wrap.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0)
        return std::nullopt;
    return static_cast<u64>(info.st_size);
}

UniqueFd open_for_reading(const std::string& path)
{
    // Non-blocking so that a FIFO in place of a file cannot stall start-up;
    // it is refused by the regular-file test right after.
    return UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
}

// Reads exactly size bytes from offset, looping because pread may return fewer bytes than asked.
// An error other than EINTR, or end of file (0) before size is reached, gives false, so a file
// shorter than expected fails instead of leaving a partly filled buffer.
bool pread_exact(int fd, u8* out, std::size_t size, u64 offset)
{
    while (size > 0) {
        // Checked on every pass because offset grows. An offset beyond off_t's range would turn
        // negative in the cast, so it fails here instead.
        if (offset > static_cast<u64>(std::numeric_limits<off_t>::max()))
            return false;
        ssize_t got = ::pread(fd, out, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        out += got;
        size -= static_cast<std::size_t>(got);
        offset += static_cast<u64>(got);
    }
    return true;
}

// Sequential reads through a buffer, so an index of thousands of small fields
// costs a handful of system calls.
class BufferedPakReader {
public:
    // Does not own fd. In AssetStore::open the pack's UniqueFd outlives the reader.
    explicit BufferedPakReader(int fd) : m_fd(fd) {}

    // Copies from the buffer and refills it with one read call whenever it is drained. Fifty
    // 10-byte fields cost one read for the whole 64 KiB. It returns false if the file ends first,
    // and bytes already taken are not put back.
    bool read_exact(std::span<u8> out)
    {
        std::size_t done = 0;
        while (done < out.size()) {
            if (m_begin == m_end && !refill())
                return false;
            std::size_t take = std::min(out.size() - done, m_end - m_begin);
            std::copy_n(m_buffer.begin() + static_cast<std::ptrdiff_t>(m_begin), take,
                        out.begin() + static_cast<std::ptrdiff_t>(done));
            m_begin += take;
            done += take;
        }
        return true;
    }

private:
    // Replaces the buffer's content with the next chunk of the file. End of file (0) and any error
    // except EINTR give false, which read_exact passes up.
    bool refill()
    {
        for (;;) {
            ssize_t got = ::read(m_fd, m_buffer.data(), m_buffer.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            m_begin = 0;
            m_end = static_cast<std::size_t>(got);
            return true;
        }
    }

    int m_fd;
    // m_begin..m_end is the unread part. It starts empty, so the first read_exact refills at once.
    std::vector<u8> m_buffer = std::vector<u8>(65536);
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
};

// Only init_asset_store takes this lock. Readers never lock; they just load g_store.
std::mutex g_init_mutex;
std::atomic<const AssetStore*> g_store{nullptr};

} // namespace

std::string_view asset_lookup_name(std::string_view path, std::string_view root)
{
    if (root.empty() || !path.starts_with(root))
        return path;
    std::string_view rest = path.substr(root.size());
    // A remainder that does not start with '/' is kept only when root itself ends with '/'. Root
    // "assets/" with "assets/a.png" gives "a.png", while root "assets" with "assetsx/a.png" fails
    // here and keeps the full path.
    if (!rest.empty() && rest.front() != '/' && root.back() != '/')
        return path;
    while (!rest.empty() && rest.front() == '/')
        rest.remove_prefix(1);
    // The result is a view into path, so it lives only as long as the caller's text. A path equal
    // to root gives an empty name.
    return rest;
}

std::optional<std::vector<u8>> read_loose_file(const std::string& path, u64 max_bytes)
{
    UniqueFd fd = open_for_reading(path);
    if (!fd)
        return std::nullopt;
    auto size = regular_file_size(fd.get());
    if (!size)
        return std::nullopt;
    // The second test keeps the size_t cast below exact on targets where size_t is narrower than
    // 64 bits.
    if (*size > max_bytes || *size > std::numeric_limits<std::size_t>::max()) {
        log_line("[pak] " + path + ": too large to load");
        return std::nullopt;
    }
    try {
        std::vector<u8> bytes(static_cast<std::size_t>(*size));
        // A file that shrank after fstat makes pread reach end of file early, and the whole read
        // then gives nothing.
        if (!pread_exact(fd.get(), bytes.data(), bytes.size(), 0))
            return std::nullopt;
        return bytes;
    } catch (const std::bad_alloc&) {
        log_line("[pak] " + path + ": too large to load");
        return std::nullopt;
    }
}

AssetStore AssetStore::open(std::string root)
{
    AssetStore store;
    store.m_root = std::move(root);
    // Packs are read in PAK_FILE_NAMES order, and insert_or_assign below lets a later pack's entry
    // replace an earlier one with the same name.
    for (std::string_view pak_name : PAK_FILE_NAMES) {
        std::string path = store.m_root + "/" + std::string(pak_name);
        UniqueFd fd = open_for_reading(path);
        if (!fd)
            continue;
        auto size = regular_file_size(fd.get());
        if (!size)
            continue;

        BufferedPakReader reader(fd.get());
        // The pack number given is m_packs.size() before this pack is added. That is the slot
        // push_back fills below only on success, so skipped packs leave no gap and read_entry's
        // pak_index lookup lines up.
        auto index = read_pak_index([&](std::span<u8> out) { return reader.read_exact(out); }, *size,
                                    static_cast<u32>(store.m_packs.size()));
        if (!index) {
            if (index.error() == PakIndexFailure::BadHeader)
                log_line("[pak] " + std::string(pak_name) + ": bad header — skipped");
            // A broken entry list drops the whole pack without a message.
            continue;
        }
        for (const std::string& name : index->refused)
            log_line("[pak] " + std::string(pak_name) + ": entry " + escape_text(name)
                     + " lies past the end of the file — skipped");
        for (NamedPakEntry& named : index->entries)
            store.m_index.insert_or_assign(std::move(named.name), named.entry);
        // The descriptor moves into the store and stays open for the positioned reads in
        // read_entry.
        store.m_packs.push_back({std::string(pak_name), std::move(fd)});
    }

    if (store.m_packs.empty())
        log_line("[pak] no paks found — loose-file mode (dev)");
    else
        log_line("[pak] " + std::to_string(store.m_index.size()) + " entries across "
                 + std::to_string(store.m_packs.size()) + " pak(s)");
    return store;
}

std::optional<PakEntry> AssetStore::find(std::string_view name) const
{
    auto it = m_index.find(std::string(name));
    if (it == m_index.end())
        return std::nullopt;
    return it->second;
}

std::optional<std::vector<u8>> AssetStore::read(std::string_view path) const
{
    // Once an indexed entry is found, its failed read gives nothing; it never falls back to a
    // loose file. With no pack or an empty index, every path is read as a loose file.
    if (!m_packs.empty() && !m_index.empty()) {
        std::string_view name = asset_lookup_name(path, m_root);
        if (auto entry = find(name))
            return read_entry(*entry, name);
    }
    // Uses the path exactly as given, not the lookup name.
    return read_loose_file(std::string(path));
}

std::optional<std::vector<u8>> AssetStore::read_entry(const PakEntry& entry, std::string_view name) const
{
    // Refuses an entry whose pack number this store does not hold.
    if (entry.pak_index >= m_packs.size())
        return std::nullopt;
    const Pack& pack = m_packs[entry.pak_index];
    if (entry.size > MAX_ASSET_BYTES || entry.size > std::numeric_limits<std::size_t>::max()) {
        log_too_large(pack.name, name);
        return std::nullopt;
    }
    try {
        std::vector<u8> bytes(static_cast<std::size_t>(entry.size));
        // The pack may have been cut short since start-up; a short read gives nothing.
        if (!pread_exact(pack.fd.get(), bytes.data(), bytes.size(), entry.offset))
            return std::nullopt;
        // The key depends on the lookup name's length, so this must be the same name the pack
        // writer used, not the caller's full path.
        unscramble_asset(bytes, name);
        return bytes;
    } catch (const std::bad_alloc&) {
        log_too_large(pack.name, name);
        return std::nullopt;
    }
}

void init_asset_store(std::string_view dir)
{
    AssetStore fresh = AssetStore::open(std::string(dir));
    std::lock_guard lock(g_init_mutex);
    // Tested under the lock so that two racing calls cannot both install a store. Each caller
    // opens its packs outside the lock, and only the first store is kept.
    if (g_store.load(std::memory_order_acquire))
        return; // the fresh store goes away here and closes its packs
    // Lives until the process ends: detached threads may read assets during exit.
    g_store.store(new AssetStore(std::move(fresh)), std::memory_order_release);
}

// The acquire load pairs with the release store in init_asset_store, so a reader that gets a
// pointer sees the fully built store.
const AssetStore* asset_store() { return g_store.load(std::memory_order_acquire); }

std::optional<std::vector<u8>> read_asset_bytes(std::string_view path)
{
    if (const AssetStore* store = asset_store())
        return store->read(path);
    return read_loose_file(std::string(path));
}

} // namespace morva
