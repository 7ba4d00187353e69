// A stand-in for libasound's five playback calls: records every call, returns
// scripted results, and lets a test act on each written period.
#pragma once

#include "client/audio/mixer.h"
#include "client/platform/alsa_functions.h"

#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace morva::test {

struct FakeAlsa {
    std::mutex mutex;
    int open_result = 0;
    int params_result = 0;
    // Blocks inside the open until it returns true; lets a test hold the device "busy".
    std::function<void()> during_open;
    // Called after each period is recorded, with its 1-based number; its result
    // is what the write returns.
    std::function<long(std::size_t)> on_write;
    std::vector<std::string> calls;
    std::vector<MixPeriod> periods;

    static FakeAlsa*& current()
    {
        static FakeAlsa* fake = nullptr;
        return fake;
    }

    void record(std::string call)
    {
        std::lock_guard lock(mutex);
        calls.push_back(std::move(call));
    }
    std::vector<std::string> calls_so_far()
    {
        std::lock_guard lock(mutex);
        return calls;
    }

    static int open(PcmHandle* handle, const char* name, int stream, int mode)
    {
        FakeAlsa& fake = *current();
        if (fake.during_open)
            fake.during_open();
        fake.record("open " + std::string(name) + " " + std::to_string(stream) + " " + std::to_string(mode));
        *handle = &fake;
        return fake.open_result;
    }
    static int set_params(PcmHandle handle, int format, int access, unsigned channels, unsigned rate,
        int soft_resample, unsigned latency_us)
    {
        FakeAlsa& fake = *static_cast<FakeAlsa*>(handle);
        fake.record("set_params " + std::to_string(format) + " " + std::to_string(access) + " "
            + std::to_string(channels) + " " + std::to_string(rate) + " " + std::to_string(soft_resample) + " "
            + std::to_string(latency_us));
        return fake.params_result;
    }
    static long writei(PcmHandle handle, const void* buffer, unsigned long frames)
    {
        FakeAlsa& fake = *static_cast<FakeAlsa*>(handle);
        std::size_t number;
        {
            std::lock_guard lock(fake.mutex);
            MixPeriod period {};
            std::memcpy(period.data(), buffer, std::min<std::size_t>(frames * 2, period.size()));
            fake.periods.push_back(period);
            number = fake.periods.size();
        }
        return fake.on_write ? fake.on_write(number) : static_cast<long>(frames);
    }
    static int close(PcmHandle handle)
    {
        static_cast<FakeAlsa*>(handle)->record("close");
        return 0;
    }
    static int recover(PcmHandle handle, int error, int silent)
    {
        static_cast<FakeAlsa*>(handle)->record("recover " + std::to_string(error) + " " + std::to_string(silent));
        return 0;
    }

    static AlsaFunctions functions()
    {
        return {&FakeAlsa::open, &FakeAlsa::set_params, &FakeAlsa::writei, &FakeAlsa::close, &FakeAlsa::recover};
    }
};

// Installs a fresh fake for the life of one test.
class ScopedFakeAlsa {
public:
    ScopedFakeAlsa() { FakeAlsa::current() = &fake; }
    ~ScopedFakeAlsa() { FakeAlsa::current() = nullptr; }
    FakeAlsa fake;
};

} // namespace morva::test
