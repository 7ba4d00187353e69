// The update server's "/manifest.json": the current and minimum client versions and the file list.
#pragma once

#include "client/data/strict_json.h"
#include "model/record.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morva {

// The head alone: what the update check needs. A files key is skipped unread.
struct Manifest {
    std::string version;            // dotted, like the client's own "0.5.565"
    std::string min_client_version; // a client below it must update
    bool operator==(const Manifest&) const = default;
};

struct ManifestFile {
    // Relative to the working directory, and requested from the update server as
    // "/{path}". Only relative paths that stay below the working directory and
    // fit an HTTP request line are accepted (see unsafe_relative_path).
    std::string path;
    std::string hash; // SHA-256 of the bytes, 64 lowercase hex digits, compared as text
    u64 size = 0;     // bytes
    bool operator==(const ManifestFile&) const = default;
};

// The head and every file of the current version: what the installer needs.
struct FullManifest {
    std::string version;
    std::string min_client_version;
    std::vector<ManifestFile> files; // in document order
    bool operator==(const FullManifest&) const = default;
};

// Each reads the whole document: exactly one record with only white space around it.
JsonResult<Manifest> parse_manifest(std::string_view text);
JsonResult<FullManifest> parse_full_manifest(std::string_view text);

JsonResult<Manifest> visit_manifest(JsonCursor& cursor);
JsonResult<FullManifest> visit_full_manifest(JsonCursor& cursor);
JsonResult<ManifestFile> visit_manifest_file(JsonCursor& cursor);


} // namespace morva
