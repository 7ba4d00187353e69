// Reading key events from an evdev-style descriptor: whole platform-sized
// records, the key table, and the environment override of the device path.
#include "client/input/input_device.h"
#include "client/platform/evdev.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <linux/input.h>
#include <unistd.h>
#include <vector>

namespace morva {
namespace {

using B = Button;

// A non-blocking pipe standing in for the device: the test writes records the
// way the kernel would and the poll reads them back.
class FakeDevice {
public:
    // Both ends are non-blocking, so a poll of an empty pipe returns at once instead of waiting.
    FakeDevice()
    {
        int fds[2];
        EXPECT_EQ(::pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
        m_read = UniqueFd(fds[0]);
        m_write = UniqueFd(fds[1]);
    }

    void send(std::uint16_t type, std::uint16_t code, std::int32_t value)
    {
        struct input_event event {};
        // Any fixed timestamp serves; the expected RawInput values carry none.
        event.time.tv_sec = 1234;
        event.time.tv_usec = 5678;
        event.type = type;
        event.code = code;
        event.value = value;
        // The full size is asserted because a partial record would end the poll early.
        ASSERT_EQ(::write(m_write.get(), &event, sizeof(event)), static_cast<ssize_t>(sizeof(event)));
    }
    void key(std::uint16_t code, std::int32_t value) { send(EV_KEY, code, value); }
    // Writes raw bytes with no record framing, to send less than a whole record.
    void send_bytes(const void* data, std::size_t size)
    {
        ASSERT_EQ(::write(m_write.get(), data, size), static_cast<ssize_t>(size));
    }
    int fd() const { return m_read.get(); }

private:
    UniqueFd m_read;
    UniqueFd m_write;
};

TEST(InputDevice, RecordsAreThePlatformsOwnInputEventSize)
{
    EXPECT_EQ(evdev_record_size(), sizeof(struct input_event));
    // With 8-byte pointers timeval takes 16 bytes, plus 2+2+4 for type, code and value, giving 24;
    // with 4-byte pointers it is 8+8, giving 16.
    EXPECT_EQ(evdev_record_size(), sizeof(void*) == 8 ? 24u : 16u);
}

TEST(InputDevice, EveryKeyCodeOfTheTableMapsToItsButton)
{
    struct Case {
        std::uint16_t code;
        Button button;
    };
    // Codes 1 and 139 both map to Menu, so the round trip below goes from button to code and back,
    // which holds even when two codes share a button.
    const Case cases[] = {{103, B::Up}, {108, B::Down}, {105, B::Left}, {106, B::Right}, {57, B::A}, {29, B::B},
        {42, B::X}, {56, B::Y}, {18, B::L1}, {20, B::R1}, {15, B::L2}, {14, B::R2}, {28, B::Start},
        {97, B::Select}, {1, B::Menu}, {139, B::Menu}};
    FakeDevice device;
    std::vector<RawInput> expected;
    for (const Case& c : cases) {
        // A value of 1 is a press; every record is written before a single poll, which must return
        // them in table order.
        device.key(c.code, 1);
        expected.push_back(RawInput::pressed(c.button));
    }
    EXPECT_EQ(poll_input_events(device.fd()), expected);
    // Codes 0 and 2 are not in the table and map to no button.
    EXPECT_FALSE(button_for_key_code(0));
    EXPECT_FALSE(button_for_key_code(2));
}

TEST(InputDevice, EveryButtonHasAKeyCodeThatMapsBackToIt)
{
    // Covers every id below BUTTON_COUNT, so any button whose code does not map back to it fails
    // here.
    for (u8 id = 0; id < BUTTON_COUNT; ++id) {
        const Button button = static_cast<Button>(id);
        EXPECT_EQ(button_for_key_code(key_code_for_button(button)), button) << button;
    }
}

TEST(InputDevice, KeepsPressesAndReleasesInOrderAndSkipsTheRest)
{
    FakeDevice device;
    // Sync records, absolute-axis records and the value-2 repeat are dropped; only key values 1
    // and 0 come out, in the order written.
    device.send(EV_SYN, SYN_REPORT, 0);
    device.key(57, 1);
    device.send(EV_ABS, 0, 1);
    device.key(57, 2); // auto-repeat
    device.key(29, 1);
    device.send(EV_SYN, SYN_REPORT, 0);
    device.key(57, 0);
    device.key(29, 0);
    EXPECT_EQ(poll_input_events(device.fd()),
        (std::vector<RawInput>{RawInput::pressed(B::A), RawInput::pressed(B::B), RawInput::released(B::A),
            RawInput::released(B::B)}));
    // Drained: the next poll finds nothing and does not block.
    EXPECT_TRUE(poll_input_events(device.fd()).empty());
}

TEST(InputDevice, UnknownKeysAreLoggedOnPressOnly)
{
    FakeDevice device;
    // Press, repeat and release of the unknown code 250 come first, then a known press: only the
    // press of 250 is logged, and Start still comes through.
    device.key(250, 1);
    device.key(250, 2);
    device.key(250, 0);
    device.key(28, 1);
    testing::internal::CaptureStderr();
    auto events = poll_input_events(device.fd());
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(events, std::vector<RawInput>{RawInput::pressed(B::Start)});
    EXPECT_EQ(log, "[input] unknown key press: code=250\n");
}

TEST(InputDevice, AnUnknownKeyIsLoggedOncePerKey)
{
    FakeDevice device;
    // The same log is passed to both polls, so a code already logged stays quiet in the second
    // poll.
    UnknownKeyLog unknown;
    // Five presses each of 251 and 252 log one line per code, in the order each was first seen.
    for (int i = 0; i < 5; ++i) {
        device.key(251, 1);
        device.key(252, 1);
    }
    testing::internal::CaptureStderr();
    EXPECT_TRUE(poll_input_events(device.fd(), unknown).empty());
    device.key(251, 1);
    EXPECT_TRUE(poll_input_events(device.fd(), unknown).empty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[input] unknown key press: code=251\n[input] unknown key press: code=252\n");
}

TEST(InputDevice, AFloodIsReadAFixedNumberOfRecordsPerFrameAndNothingIsLost)
{
    FakeDevice device;
    // This is 44 records more than one poll reads, so the second poll must collect exactly the
    // rest.
    const std::size_t total = MAX_INPUT_RECORDS_PER_FRAME + 44;
    for (std::size_t i = 0; i < total; ++i)
        device.key(KEY_UP, i % 2 == 0 ? 1 : 0);
    std::size_t read = 0;
    auto first = poll_input_events(device.fd());
    EXPECT_EQ(first.size(), MAX_INPUT_RECORDS_PER_FRAME);
    read += first.size();
    auto second = poll_input_events(device.fd());
    EXPECT_EQ(second.size(), 44u);
    read += second.size();
    EXPECT_EQ(read, total);
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second.back(), RawInput::released(B::Up));
}

TEST(InputDevice, AShortRecordEndsThePoll)
{
    FakeDevice device;
    device.key(103, 1);
    // Ten bytes is less than one record, so the poll stops after the whole record before it and
    // returns only that press.
    const char partial[10] = {};
    device.send_bytes(partial, sizeof(partial));
    EXPECT_EQ(poll_input_events(device.fd()), std::vector<RawInput>{RawInput::pressed(B::Up)});
}

TEST(InputDevice, NoDeviceGivesEmptyLists)
{
    // -1 stands for no device, and the poll returns an empty list.
    EXPECT_TRUE(poll_input_events(-1).empty());
}

// Restores MORVA_INPUT_DEV however the test ends.
class InputDeviceEnvironment : public testing::Test {
protected:
    void SetUp() override
    {
        // The value is saved only if the variable is set; TearDown then restores it or unsets it,
        // so no test's setenv reaches the next test.
        if (const char* old = std::getenv("MORVA_INPUT_DEV"))
            m_saved = old;
    }
    void TearDown() override
    {
        if (m_saved)
            ::setenv("MORVA_INPUT_DEV", m_saved->c_str(), 1);
        else
            ::unsetenv("MORVA_INPUT_DEV");
    }

private:
    std::optional<std::string> m_saved;
};

TEST_F(InputDeviceEnvironment, OpensThePathNamedByTheEnvironment)
{
    // A regular file holding one record stands in for the device: a press of code 106, which the
    // poll maps to Right.
    auto dir = test::make_temp_dir("morva-input-");
    auto path = dir / "event7";
    {
        UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT, 0600));
        ASSERT_TRUE(file.valid());
        struct input_event event {};
        event.type = EV_KEY;
        event.code = 106;
        event.value = 1;
        ASSERT_EQ(::write(file.get(), &event, sizeof(event)), static_cast<ssize_t>(sizeof(event)));
    }
    ::setenv("MORVA_INPUT_DEV", path.c_str(), 1);
    testing::internal::CaptureStderr();
    UniqueFd fd = open_input_device();
    std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(fd.valid());
    EXPECT_EQ(log, "[input] reading from " + path.string() + "\n");
    EXPECT_EQ(poll_input_events(fd.get()), std::vector<RawInput>{RawInput::pressed(B::Right)});
    std::filesystem::remove_all(dir);
}

TEST_F(InputDeviceEnvironment, AMissingDeviceTurnsInputOffWithTwoLines)
{
    ::setenv("MORVA_INPUT_DEV", "/nonexistent/morva/event0", 1);
    testing::internal::CaptureStderr();
    UniqueFd fd = open_input_device();
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(fd.valid());
    // A failed open leaves -1, the value the poll treats as no device.
    EXPECT_EQ(fd.get(), -1);
    EXPECT_EQ(log,
        "[input] could not open /nonexistent/morva/event0: No such file or directory\n"
        "[input] set MORVA_INPUT_DEV to override the device path\n");
}

TEST_F(InputDeviceEnvironment, AValueThatIsNotTextFallsBackToTheDefaultDevice)
{
    ::setenv("MORVA_INPUT_DEV", "/tmp/\xff\xfe", 1);
    testing::internal::CaptureStderr();
    UniqueFd fd = open_input_device();
    std::string log = testing::internal::GetCapturedStderr();
    // A value that is not text makes the open use the default path; whether that opens depends on
    // the machine, so both outcomes are accepted as long as each names /dev/input/event0.
    if (fd.valid())
        EXPECT_EQ(log, "[input] reading from /dev/input/event0\n");
    else
        EXPECT_EQ(log.rfind("[input] could not open /dev/input/event0: ", 0), 0u) << log;
}

} // namespace
} // namespace morva
