// The update server's manifest: key tables, readers and the check of every listed path.
#include "client/data/update_manifest.h"

#include <array>

namespace morva {

namespace {

constexpr FieldRule REQUIRED = FieldRule::Required;

// A listed path is checked as it is read, so an unsafe one refuses the whole
// document before the installer could write or request anything.
JsonResult<std::string> read_manifest_path(JsonCursor& cursor)
{
    const JsonEvent& event = cursor.peek();
    auto path = read_json_string(cursor);
    if (!path)
        return path;
    if (auto reason = unsafe_manifest_path(*path))
        return unexpected(cursor.error_at(event, "unsafe file path \"" + printable_json_text(*path) + "\": "
                                                     + std::string(*reason)));
    return path;
}

constexpr std::array MANIFEST_FIELDS{
    json_field<&Manifest::version, read_json_string>("version", REQUIRED),
    json_field<&Manifest::min_client_version, read_json_string>("min_client_version", REQUIRED),
};

constexpr std::array FULL_MANIFEST_FIELDS{
    json_field<&FullManifest::version, read_json_string>("version", REQUIRED),
    json_field<&FullManifest::min_client_version, read_json_string>("min_client_version", REQUIRED),
    json_field<&FullManifest::files, read_json_list<visit_manifest_file>>("files", REQUIRED),
};

constexpr std::array MANIFEST_FILE_FIELDS{
    json_field<&ManifestFile::path, read_manifest_path>("path", REQUIRED),
    json_field<&ManifestFile::hash, read_json_string>("hash", REQUIRED),
    json_field<&ManifestFile::size, read_json_u64>("size", REQUIRED),
};

} // namespace

JsonResult<Manifest> parse_manifest(std::string_view text)
{
    return parse_json_document<visit_manifest>(text);
}

JsonResult<FullManifest> parse_full_manifest(std::string_view text)
{
    return parse_json_document<visit_full_manifest>(text);
}

JsonResult<Manifest> visit_manifest(JsonCursor& cursor)
{
    return read_json_record<Manifest>(cursor, "Manifest", MANIFEST_FIELDS);
}

JsonResult<FullManifest> visit_full_manifest(JsonCursor& cursor)
{
    return read_json_record<FullManifest>(cursor, "FullManifest", FULL_MANIFEST_FIELDS);
}

JsonResult<ManifestFile> visit_manifest_file(JsonCursor& cursor)
{
    return read_json_record<ManifestFile>(cursor, "ManifestFile", MANIFEST_FILE_FIELDS);
}

std::optional<std::string_view> unsafe_manifest_path(std::string_view path)
{
    if (path.empty())
        return "empty path";
    if (path.front() == '/')
        return "absolute path";
    for (char c : path) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '\\')
            return "backslash in path";
        if (byte < 0x20 || byte == 0x7f)
            return "control character in path";
    }
    std::size_t start = 0;
    for (;;) {
        std::size_t slash = path.find('/', start);
        std::string_view component = path.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (component == "..")
            return "\"..\" in path";
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    return std::nullopt;
}

} // namespace morva
