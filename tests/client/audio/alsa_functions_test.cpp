// Finding libasound's playback calls at run time: the first library that opens
// decides, and a library without them leaves audio off.
#include "client/platform/alsa_functions.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace morva {
namespace {

TEST(AlsaFunctions, NoLibraryMeansNoTable)
{
    const char* paths[] = {"/nonexistent/libasound.so.2", "/nonexistent/other/libasound.so.2"};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(load_alsa_functions_from(paths));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[audio] libasound not found\n");
}

TEST(AlsaFunctions, TheFirstLibraryThatOpensDecidesEvenWithoutTheCalls)
{
    // The C library opens but has no snd_pcm_open; the search stops there.
    const char* paths[] = {"/nonexistent/libasound.so.2", "libc.so.6", "libasound.so.2"};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(load_alsa_functions_from(paths));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[audio] libasound has no snd_pcm_open\n");
}

TEST(AlsaFunctions, FindsAllFiveCallsInAnInstalledLibasound)
{
    if (!::dlopen("libasound.so.2", RTLD_LAZY))
        GTEST_SKIP() << "libasound is not installed here";
    const char* paths[] = {"libasound.so.2"};
    auto functions = load_alsa_functions_from(paths);
    ASSERT_TRUE(functions);
    EXPECT_TRUE(functions->pcm_open && functions->pcm_set_params && functions->pcm_writei && functions->pcm_close
        && functions->pcm_recover);
}

TEST(AlsaFunctions, SearchesTheHandheldsPlacesFirst)
{
    ASSERT_EQ(std::size(LIBASOUND_PATHS), 4u);
    EXPECT_STREQ(LIBASOUND_PATHS[0], "/customer/lib/libasound.so.2");
    EXPECT_STREQ(LIBASOUND_PATHS[1], "/mnt/SDCARD/miyoo/lib/libasound.so.2");
    EXPECT_STREQ(LIBASOUND_PATHS[2], "/usr/lib/libasound.so.2");
    EXPECT_STREQ(LIBASOUND_PATHS[3], "libasound.so.2");
}

} // namespace
} // namespace morva
