// The update server's manifest: key tables, readers and the check of every listed path.
#include "client/data/update_manifest.h"

#include "client/core/escape.h"
#include "client/core/relative_path.h"

#include <array>

namespace morva {

namespace {

// A listed path is checked as it is read, so an unsafe one refuses the whole
// document before the installer could write or request anything.
JsonResult<std::string> read_manifest_path(JsonCursor& cursor)
{
    const JsonEvent& event = cursor.peek();
    auto path = read_json_string(cursor);
    if (!path)
        return path;
    if (auto reason = unsafe_relative_path(*path))
        return unexpected(cursor.error_at(event, "unsafe file path \"" + escape_text(*path) + "\": "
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

} // namespace morva
