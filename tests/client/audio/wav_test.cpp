// Loading WAV files as 8000 Hz mono: resampling, channel averaging, the chunk
// walk with sizes and pad bytes, and every way a file is refused.
#include "client/audio/wav.h"
#include "tests/client/audio/wav_builder.h"

#include <gtest/gtest.h>

namespace morva {
namespace {

using test::data_chunk;
using test::fmt_chunk;
using test::riff_file;
using test::wav_file;
using test::WavChunk;

// Reads whole 16-bit samples by byte offset; a trailing odd byte is left out because the loop
// needs two bytes past at.
std::vector<std::int16_t> samples_of(const Sound& sound)
{
    std::vector<std::int16_t> samples;
    for (std::size_t at = 0; at + 2 <= sound.size_bytes(); at += 2)
        samples.push_back(sound.sample_at(at));
    return samples;
}

// Decodes with the log captured; returns the samples or none.
std::optional<std::vector<std::int16_t>> decode(const std::vector<std::uint8_t>& file, std::string* log = nullptr)
{
    testing::internal::CaptureStderr();
    // The path given only appears in log lines, which several tests match word for word.
    auto sound = decode_wav(file, "sfx/test.wav");
    std::string captured = testing::internal::GetCapturedStderr();
    if (log)
        *log = captured;
    // A refused file gives nullopt; an accepted one gives a vector, even for an empty sound.
    if (!sound)
        return std::nullopt;
    return samples_of(*sound);
}

TEST(Wav, Resamples22050HzToTheNearestEarlierSourceSample)
{
    std::vector<std::int16_t> source(22050);
    // Each source sample equals its index minus 11025, so picking the wrong source index shows up
    // as a wrong value.
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<std::int16_t>(static_cast<int>(i) - 11025);
    std::string log;
    auto out = decode(wav_file(1, 22050, source), &log);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->size(), 8000u);
    for (std::size_t i = 0; i < out->size(); ++i)
        ASSERT_EQ((*out)[i], source[i * 22050 / 8000]) << "output sample " << i;
    // 8000 output samples are 16000 bytes, and the log reports 15KB, consistent with dividing by
    // 1024 and rounding down.
    EXPECT_EQ(log, "[audio] loading sfx/test.wav (22050Hz 1ch) → 8000Hz mono …\n[audio] ready: 15KB\n");
}

TEST(Wav, UpsamplesByRepeatingTheEarlierSample)
{
    // At half the target rate, each source index i·4000/8000 comes up twice.
    auto out = decode(wav_file(1, 4000, {10, 20, 30}));
    EXPECT_EQ(out, (std::vector<std::int16_t> {10, 10, 20, 20, 30, 30}));
}

TEST(Wav, StereoFramesAverageRoundingTowardsMinusInfinity)
{
    struct Case {
        std::int16_t left, right, expected;
    };
    // Rounding down: −3 averages to −1.5 and gives −2, 3 gives 1, and 32767 with −32768 sums to −1
    // and gives −1. The two equal extremes show the sum is taken without 16-bit overflow.
    const Case cases[] = {
        {-3, 0, -2}, {3, 0, 1}, {-1, 0, -1}, {1, 2, 1}, {32767, 32767, 32767}, {-32768, -32768, -32768},
        {32767, -32768, -1},
    };
    std::vector<std::int16_t> interleaved;
    std::vector<std::int16_t> expected;
    for (const Case& c : cases) {
        interleaved.push_back(c.left);
        interleaved.push_back(c.right);
        expected.push_back(c.expected);
    }
    EXPECT_EQ(decode(wav_file(2, 8000, interleaved)), expected);
}

TEST(Wav, MoreThanTwoChannelsAverageTheFirstTwo)
{
    // The third channel is ignored: (4+8)/2 = 6 and (−6−2)/2 = −4, and the 1000s never show.
    EXPECT_EQ(decode(wav_file(3, 8000, {4, 8, 1000, -6, -2, 1000})), (std::vector<std::int16_t> {6, -4}));
}

TEST(Wav, EightBitFilesAreRefusedWithAMessage)
{
    WavChunk data {"data", std::vector<std::uint8_t>(100, 0x80), std::nullopt};
    std::string log;
    // Refused with a log line naming the bit depth, unlike the silent refusals further down.
    EXPECT_FALSE(decode(riff_file({fmt_chunk(1, 8000, 8), data}), &log));
    EXPECT_EQ(log, "[audio] sfx/test.wav: need 16-bit WAV (got 8-bit)\n");
}

TEST(Wav, ChunksAfterTheDataAreNotPlayed)
{
    // A chunk after the data must be skipped, not read as more samples.
    WavChunk list {"LIST", std::vector<std::uint8_t>(26, 0x55), std::nullopt};
    EXPECT_EQ(decode(riff_file({fmt_chunk(1, 8000, 16), data_chunk({1, 2, 3, 4}), list})),
        (std::vector<std::int16_t> {1, 2, 3, 4}));
}

TEST(Wav, OddChunksAreFollowedByTheirPadByte)
{
    // The three-byte body is followed by a pad byte, so the walk must step over it both before and
    // after fmt to find the data.
    WavChunk junk {"junk", {9, 9, 9}, std::nullopt};
    EXPECT_EQ(decode(riff_file({junk, fmt_chunk(1, 8000, 16), junk, data_chunk({-7, 7})})),
        (std::vector<std::int16_t> {-7, 7}));
}

TEST(Wav, ADataChunkClaimingMoreThanTheFileIsCutAtTheEnd)
{
    WavChunk data = data_chunk({5, 6, 7});
    // The claimed size is far beyond the file; the samples stop at the file's end and the file is
    // not refused.
    data.claimed_size = 1'000'000;
    EXPECT_EQ(decode(riff_file({fmt_chunk(1, 8000, 16), data})), (std::vector<std::int16_t> {5, 6, 7}));
}

TEST(Wav, MalformedFilesGiveNothingSilently)
{
    auto good = wav_file(1, 8000, std::vector<std::int16_t>(20, 1));
    auto bad_riff = good;
    bad_riff[0] = 'X';
    auto bad_wave = good;
    // Byte 8 is the first byte of "WAVE", after "RIFF" and the four-byte size.
    bad_wave[8] = 'X';
    // A size reaching far past the file refuses the whole file, unlike an oversized data chunk,
    // which is cut.
    WavChunk huge {"junk", {1, 2}, 0xFFFFFFFFu};
    WavChunk cut_fmt = fmt_chunk(1, 8000, 16);
    // Only four bytes of the format body exist while sixteen are claimed.
    cut_fmt.body.resize(4);
    cut_fmt.claimed_size = 16;
    // Filler lengthens files that would otherwise fall under 44 bytes, so those are refused for
    // their own flaw.
    WavChunk filler {"junk", std::vector<std::uint8_t>(40, 0), std::nullopt};
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
    };
    const Case cases[] = {
        {"shorter than 44 bytes", std::vector<std::uint8_t>(good.begin(), good.begin() + 43)},
        {"no RIFF", bad_riff},
        {"no WAVE", bad_wave},
        {"data before fmt and no data after", riff_file({data_chunk(std::vector<std::int16_t>(20, 1)), fmt_chunk(1, 8000, 16)})},
        {"no data chunk at all", riff_file({fmt_chunk(1, 8000, 16), filler})},
        {"a chunk size reaching past the end", riff_file({fmt_chunk(1, 8000, 16), huge, filler})},
        {"a format chunk cut off by the end", riff_file({filler, cut_fmt})},
        {"a format with no channels", riff_file({fmt_chunk(0, 8000, 16), data_chunk(std::vector<std::int16_t>(20, 1))})},
    };
    for (const Case& c : cases) {
        std::string log;
        EXPECT_FALSE(decode(c.file, &log)) << c.name;
        // Malformed files log nothing at all, so the captured text must be empty.
        EXPECT_EQ(log, "") << c.name;
    }
}

TEST(Wav, ADataChunkBeforeFmtIsSkippedForALaterOne)
{
    // The early data chunk is passed over because no format precedes it; the one after fmt becomes
    // the sound.
    EXPECT_EQ(decode(riff_file({data_chunk({9, 9, 9, 9, 9, 9, 9, 9, 9, 9}), fmt_chunk(1, 8000, 16), data_chunk({1, 2})})),
        (std::vector<std::int16_t> {1, 2}));
}

TEST(Wav, SampleRatesTooLowToResampleAreRefused)
{
    std::string log;
    EXPECT_FALSE(decode(wav_file(1, 999, std::vector<std::int16_t>(100, 1)), &log));
    EXPECT_EQ(log, "[audio] sfx/test.wav: sample rate 999Hz too low\n");
    auto lowest = decode(wav_file(1, MIN_WAV_SAMPLE_RATE, std::vector<std::int16_t>(100, 1)));
    ASSERT_TRUE(lowest);
    // 100 samples at the lowest accepted rate come out as 800 at 8000 Hz, consistent with that
    // rate being 1000 Hz.
    EXPECT_EQ(lowest->size(), 800u);
}

TEST(Wav, AnEmptyDataChunkGivesAnEmptySound)
{
    // An empty data chunk is accepted and gives a sound with no samples.
    auto out = decode(riff_file({fmt_chunk(1, 8000, 16), data_chunk({}), WavChunk {"junk", std::vector<std::uint8_t>(8, 0), std::nullopt}}));
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->empty());
}

TEST(Wav, LoadReadsThroughTheGivenReader)
{
    auto file = wav_file(1, 8000, {100, -100});
    // The reader serves the file for one path only and nullopt for every other.
    AssetBytesReader reader = [&](const std::string& path) -> std::optional<std::vector<std::uint8_t>> {
        if (path == "assets/sfx/hit.wav")
            return file;
        return std::nullopt;
    };
    testing::internal::CaptureStderr();
    auto sound = load_wav("assets/sfx/hit.wav", reader);
    auto missing = load_wav("assets/sfx/miss.wav", reader);
    std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(sound);
    EXPECT_EQ(samples_of(*sound), (std::vector<std::int16_t> {100, -100}));
    EXPECT_FALSE(missing);
    // The missing file is reported by its path; find is used because other log lines share the
    // capture.
    EXPECT_NE(log.find("[audio] cannot read assets/sfx/miss.wav\n"), std::string::npos);
}

} // namespace
} // namespace morva
