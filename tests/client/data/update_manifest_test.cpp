// The update manifests: head and full readers, integer sizes, and refusal of unsafe file paths.
#include "client/data/update_manifest.h"

#include <gtest/gtest.h>

#include <string>

namespace morva {
namespace {

// A 64-character hex text shared by every entry; the readers only require a string, as the entry
// with hash "ab" below shows.
constexpr const char* HASH = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";

// Path and size are pasted into the JSON unquoted or unescaped as given, so a size can be any JSON
// token and a path can carry JSON escapes.
std::string file_entry(const std::string& path, const std::string& size = "4")
{
    return R"({"path": ")" + path + R"(", "hash": ")" + HASH + R"(", "size": )" + size + "}";
}

std::string full_document(const std::string& files)
{
    // The files text goes between the brackets as it is, so an empty text gives an empty list.
    return R"({"version": "0.5.566", "min_client_version": "0.5.560", "files": [)" + files + "]}";
}

TEST(UpdateManifest, AFullDocumentReadsAsBothShapes)
{
    // The second size is the largest u64 and the third is zero; both ends of the range must read.
    std::string text = full_document(file_entry("morva") + ", " + file_entry("assets/art.pak", "18446744073709551615")
                                     + ", " + file_entry("assets/maps/hub.json", "0"));

    // The head reader keeps only the two version strings from the same text that the full reader
    // reads.
    auto head = parse_manifest(text);
    ASSERT_TRUE(head) << head.error().text();
    EXPECT_EQ(*head, (Manifest{"0.5.566", "0.5.560"}));

    auto full = parse_full_manifest(text);
    ASSERT_TRUE(full) << full.error().text();
    EXPECT_EQ(full->version, "0.5.566");
    EXPECT_EQ(full->min_client_version, "0.5.560");
    ASSERT_EQ(full->files.size(), 3u);
    EXPECT_EQ(full->files[0], (ManifestFile{"morva", HASH, 4}));
    EXPECT_EQ(full->files[1].size, 18446744073709551615ull);
    EXPECT_EQ(full->files[2].path, "assets/maps/hub.json");
    EXPECT_EQ(full->files[2].size, 0u);
}

TEST(UpdateManifest, DocumentsThatRead)
{
    // A manifest that lists no files is accepted.
    auto empty = parse_full_manifest(full_document(""));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->files.empty());

    // Keys in any order, extra keys skipped at every level, whatever they hold.
    auto extra = parse_full_manifest(
        R"({"files": [{"mode": 493, "size": 2, "hash": "ab", "path": "a/b.txt", "x": {"y": [1]}}],
            "min_client_version": "0.1.0", "channel": "stable", "version": "0.2.0"})");
    ASSERT_TRUE(extra) << extra.error().text();
    EXPECT_EQ(extra->files[0], (ManifestFile{"a/b.txt", "ab", 2}));

    // The head reader does not look into files, so even a broken list is skipped unread.
    auto head = parse_manifest(R"({"version": "1", "files": [{"path": "/etc/passwd", "size": -1}, 7], "min_client_version": "0"})");
    ASSERT_TRUE(head) << head.error().text();
    EXPECT_EQ(*head, (Manifest{"1", "0"}));

    // The array form, all values present.
    auto array_head = parse_manifest(R"(["1.0.0", "0.9.0"])");
    ASSERT_TRUE(array_head);
    EXPECT_EQ(*array_head, (Manifest{"1.0.0", "0.9.0"}));
    auto array_full = parse_full_manifest(R"(["1.0.0", "0.9.0", [["a.txt", "ff", 1]]])");
    ASSERT_TRUE(array_full);
    EXPECT_EQ(array_full->files.at(0), (ManifestFile{"a.txt", "ff", 1}));
}

TEST(UpdateManifest, DocumentsThatAreRefused)
{
    struct Case {
        std::string text;
        // Every case is expected to fail the full reader; only the head reader's outcome varies.
        std::string head_reason; // empty: the head reader reads it
        std::string full_reason;
    };
    // The cases show several rules. 1e3 counts as floating point though its value is whole. One
    // past the u64 maximum is refused as a floating-point type, not as out of range. In the array
    // form the head reader refuses a third value as one too many.
    const Case cases[] = {
        {R"({"version": "0.5.566", "files": []})", "missing field `min_client_version`",
         "missing field `min_client_version`"},
        {R"({"min_client_version": "0.5.566"})", "missing field `version`", "missing field `version`"},
        {R"({"version": "1", "min_client_version": "1"})", "", "missing field `files`"},
        {R"({"version": null, "min_client_version": "1", "files": []})", "invalid type: null, expected a string",
         "invalid type: null, expected a string"},
        {R"({"version": 1, "min_client_version": "1", "files": []})", "invalid type: integer `1`, expected a string",
         "invalid type: integer `1`, expected a string"},
        {R"({"version": "1", "version": "1", "min_client_version": "1", "files": []})", "duplicate field `version`",
         "duplicate field `version`"},
        {R"({"version": "1", "min_client_version": "1", "files": null})", "", "invalid type: null, expected a sequence"},
        {full_document(file_entry("a", "-1")), "", "invalid value: integer `-1`, expected u64"},
        {full_document(file_entry("a", "12.5")), "", "invalid type: floating point `12.5`, expected u64"},
        {full_document(file_entry("a", "1e3")), "", "invalid type: floating point `1e3`, expected u64"},
        {full_document(file_entry("a", "18446744073709551616")), "",
         "invalid type: floating point `18446744073709551616`, expected u64"},
        {full_document(file_entry("a", "\"4\"")), "", "invalid type: string \"4\", expected u64"},
        {full_document(R"("morva")"), "", "invalid type: string \"morva\", expected struct ManifestFile"},
        {full_document(R"({"path": "a", "hash": "b"})"), "", "missing field `size`"},
        {full_document(R"({"path": "a", "size": 1, "hash": null})"), "", "invalid type: null, expected a string"},
        {full_document(R"({"path": "a", "path": "a", "hash": "b", "size": 1})"), "", "duplicate field `path`"},
        {"\"0.5.566\"", "invalid type: string \"0.5.566\", expected struct Manifest",
         "invalid type: string \"0.5.566\", expected struct FullManifest"},
        {R"(["1.0.0"])", "invalid length 1, expected struct Manifest with 2 elements",
         "invalid length 1, expected struct FullManifest with 3 elements"},
        {R"(["1.0.0", "0.9.0"])", "", "invalid length 2, expected struct FullManifest with 3 elements"},
        // In the array form the head reader cannot skip the list: it has no key to skip by.
        {R"(["1", "0", [["a.txt", "ff"]]])", "too many values, expected struct Manifest with 2 elements",
         "invalid length 2, expected struct ManifestFile with 3 elements"},
    };
    for (const Case& c : cases) {
        auto head = parse_manifest(c.text);
        if (c.head_reason.empty()) {
            // The streamed message, with its error() call, is only evaluated when the check fails,
            // that is, when head is an error.
            EXPECT_TRUE(head) << c.text << ": " << head.error().text();
        } else {
            ASSERT_FALSE(head) << c.text;
            EXPECT_EQ(head.error().reason, c.head_reason) << c.text;
        }
        auto full = parse_full_manifest(c.text);
        // ASSERT makes sure full is an error before its reason is read.
        ASSERT_FALSE(full) << c.text;
        EXPECT_EQ(full.error().reason, c.full_reason) << c.text;
    }

    // An empty text, an unclosed object, two documents, trailing text after a complete one, and
    // markup are all refused by both readers.
    for (const char* broken : {"", "{", "{} {}", R"({"version": "1", "min_client_version": "1"} x)", "<html>"}) {
        EXPECT_FALSE(parse_manifest(broken)) << broken;
        EXPECT_FALSE(parse_full_manifest(broken)) << broken;
    }
}

TEST(UpdateManifest, UnsafePathsAreRefusedAtReading)
{
    // The rule itself is tested with every case in the core tests; here the
    // reader applies it to each listed path and quotes the path safely.
    struct Case {
        std::string path_json; // as written inside the JSON string
        const char* reason;    // nothing when the path is safe
    };
    // A space is also refused, under the reason "byte outside printable ASCII".
    const Case cases[] = {
        {"morva", nullptr},
        {"assets/maps/hub.json", nullptr},
        {"../morva", "\"..\" in path"},
        {"/etc/passwd", "absolute path"},
        {"assets\\\\art.pak", "backslash in path"},
        {"a\\r\\nHost: evil", "control character in path"},
        {"a\\u0000b", "control character in path"},
        {"assets/sfx/door open.wav", "byte outside printable ASCII"},
        {"data//c.txt", "empty path component"},
    };
    for (const Case& c : cases) {
        // The safe entry comes first, so a refusal has to come from the entry under test.
        std::string text = full_document(file_entry("ok.txt") + ", " + file_entry(c.path_json));
        auto full = parse_full_manifest(text);
        if (!c.reason) {
            EXPECT_TRUE(full) << c.path_json << ": " << full.error().text();
            continue;
        }
        ASSERT_FALSE(full) << c.path_json;
        // The reason must carry both the common prefix and the text of the specific rule.
        EXPECT_NE(full.error().reason.find("unsafe file path"), std::string::npos) << full.error().reason;
        EXPECT_NE(full.error().reason.find(c.reason), std::string::npos) << full.error().reason;
        // Control characters never reach the error text, which ends up in a log line.
        for (char ch : full.error().reason)
            EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << c.path_json;
        // The head alone does not look at the files.
        EXPECT_TRUE(parse_manifest(text));
    }
}

} // namespace
} // namespace morva
