// The sound-cue manifest: arrays of variant files, aliases in name order, safe
// file names, and preloading each file once.
#include "client/audio/cue_manifest.h"
#include "tests/client/audio/wav_builder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>

namespace morva {
namespace {

// Only the string elements survive, in their order, each prefixed with the root and "/sfx/";
// "a..b.wav" is kept because only a whole ".." component is refused.
TEST(CueManifest, CollectsTheStringElementsAsSoundPaths)
{
    auto elements = nlohmann::json::parse(R"(["a.wav", 3, "b.wav", null, {"x": 1}, "sub/c.wav", "a..b.wav"])");
    EXPECT_EQ(collect_json_strings(elements, "assets"),
        (std::vector<std::string> {"assets/sfx/a.wav", "assets/sfx/b.wav", "assets/sfx/sub/c.wav", "assets/sfx/a..b.wav"}));
}

TEST(CueManifest, NamesLeadingOutOfTheSoundFolderAreSkipped)
{
    // Parent steps anywhere in the name, absolute paths, a bare "..", the empty name and a
    // backslash each reject the element, leaving only the plain name.
    auto elements = nlohmann::json::parse(R"(["../x.wav", "/etc/passwd", "a/../../b.wav", "..", "", "a\\b.wav", "ok.wav"])");
    testing::internal::CaptureStderr();
    // The root itself may climb with ".."; only the element names are checked.
    auto paths = collect_json_strings(elements, "../assets");
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(paths, std::vector<std::string> {"../assets/sfx/ok.wav"});
    EXPECT_NE(log.find("[sound] unsafe file name skipped: ../x.wav\n"), std::string::npos);
}

TEST(CueManifest, NamesGoIntoLogLinesEscaped)
{
    // The JSON escapes become a real newline and a real ESC byte in the parsed names, so the log
    // must carry them as \x0a and \x1b.
    auto elements = nlohmann::json::parse(R"(["../x\n[login] forged.wav", "gone\u001b[2J.wav"])");
    testing::internal::CaptureStderr();
    auto paths = collect_json_strings(elements, "r");
    ASSERT_EQ(paths.size(), 1u);
    // The reader fails every read, so the name that passed the check is logged as a load failure.
    auto preloaded = preload_cue_sounds(CuePaths{{"A1", paths}}, [](const std::string&) {
        return std::optional<std::vector<u8>>();
    });
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[sound] unsafe file name skipped: ../x\\x0a[login] forged.wav\n"), std::string::npos) << log;
    EXPECT_NE(log.find("[sound] failed to load r/sfx/gone\\x1b[2J.wav\n"), std::string::npos) << log;
    // A raw newline before the prefix would start a second, forged log line.
    EXPECT_EQ(log.find("\n[login]"), std::string::npos) << "no line is forged";
    EXPECT_EQ(log.find('\x1b'), std::string::npos);
}

TEST(CueManifest, ArraysDefineCuesAndAliasesCopyCuesThatSortBeforeThem)
{
    // Aliases resolve in key order, so A0, which points to the later B, finds nothing; A2 and A3
    // hold no string and define no cue, so D is dropped too, as are the unknown alias, the
    // non-string alias and values that are neither array nor object.
    const char* text = R"({
        "A1": ["hit1.wav", "hit2.wav", 7],
        "A2": [],
        "A3": [1, 2],
        "B": {"alias": "A1"},
        "C": {"alias": "B"},
        "A0": {"alias": "B"},
        "D": {"alias": "A2"},
        "E": {"alias": "nothing"},
        "F": {"alias": 5},
        "G": "hit1.wav",
        "H": 12,
        "C7": ["match.wav"]
    })";
    // C copies B, which copied A1 earlier in the order.
    CuePaths expected {
        {"A1", {"root/sfx/hit1.wav", "root/sfx/hit2.wav"}},
        {"B", {"root/sfx/hit1.wav", "root/sfx/hit2.wav"}},
        {"C", {"root/sfx/hit1.wav", "root/sfx/hit2.wav"}},
        {"C7", {"root/sfx/match.wav"}},
    };
    EXPECT_EQ(parse_cue_manifest(text, "root"), expected);
}

TEST(CueManifest, AnythingButAJsonObjectDefinesNothing)
{
    // Empty text, plain words, a top-level array or number, a truncated object and a string with
    // an invalid UTF-8 byte each leave the map empty.
    for (const char* text : {"", "not json", "[\"a.wav\"]", "42", "{\"A1\": [\"a.wav\"", "{\"A1\": [\"\xff.wav\"]}"})
        EXPECT_TRUE(parse_cue_manifest(text, "root").empty()) << text;
}

TEST(CueManifest, PreloadsEachFileOnceAndDropsCuesWithoutSounds)
{
    // 1024 mono samples give 2048 bytes of sample data per loaded file, the unit total_bytes
    // counts.
    auto wav = test::wav_file(1, 8000, std::vector<std::int16_t>(1024, 3));
    std::map<std::string, int> reads;
    AssetBytesReader reader = [&](const std::string& path) -> std::optional<std::vector<std::uint8_t>> {
        ++reads[path];
        // Any path containing "missing" fails to read.
        if (path.find("missing") != std::string::npos)
            return std::nullopt;
        return wav;
    };
    CuePaths paths {
        {"A1", {"r/sfx/a.wav", "r/sfx/missing.wav", "r/sfx/b.wav"}},
        {"A2", {"r/sfx/a.wav"}},
        {"A3", {"r/sfx/missing.wav"}},
    };
    testing::internal::CaptureStderr();
    PreloadedCues preloaded = preload_cue_sounds(paths, reader);
    std::string log = testing::internal::GetCapturedStderr();

    // Only a.wav and b.wav load; the failing path is dropped from A1's list.
    EXPECT_EQ(preloaded.files_loaded, 2u);
    EXPECT_EQ(preloaded.total_bytes, 2u * 2048);
    ASSERT_EQ(preloaded.cues.size(), 2u);
    ASSERT_EQ(preloaded.cues.at("A1").size(), 2u);
    ASSERT_EQ(preloaded.cues.at("A2").size(), 1u);
    EXPECT_TRUE(preloaded.cues.at("A1")[0].shares_buffer_with(preloaded.cues.at("A2")[0]));
    // A3 named only a failing file, so it keeps no cue.
    EXPECT_FALSE(preloaded.cues.count("A3"));
    EXPECT_EQ(reads["r/sfx/a.wav"], 1);
    EXPECT_EQ(reads["r/sfx/b.wav"], 1);
    // A file that fails is tried, and reported, again for each cue naming it.
    EXPECT_EQ(reads["r/sfx/missing.wav"], 2);
    std::size_t reports = 0;
    for (std::size_t at = log.find("[sound] failed to load r/sfx/missing.wav\n"); at != std::string::npos;
         at = log.find("[sound] failed to load r/sfx/missing.wav\n", at + 1))
        ++reports;
    EXPECT_EQ(reports, 2u);
}

} // namespace
} // namespace morva
