// The result records the start-up services and the installer share with the
// shell: each service thread writes its own record under its mutex, the shell
// copies it briefly once a frame where a screen shows it.
#pragma once

#include "model/ints.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace morva {

// A value shared by reference between one service thread and the shell, guarded
// by its own mutex. Copies of the handle refer to the same value.
//
// A service thread that dies while holding the lock ends the whole process here
// (there is no unwinding across threads), so a record is never left half
// written and needs no "poisoned" state.
template <class T>
class SharedRecord {
public:
    SharedRecord() : m_cell(std::make_shared<Cell>()) {}
    explicit SharedRecord(T initial) : m_cell(std::make_shared<Cell>(std::move(initial))) {}

    // A copy of the current value, taken under the lock.
    T read() const
    {
        std::lock_guard lock(m_cell->mutex);
        return m_cell->value;
    }

    void write(T value)
    {
        std::lock_guard lock(m_cell->mutex);
        m_cell->value = std::move(value);
    }

    // Changes the value in place under the lock; `change` must not block.
    template <class F>
    void update(F&& change)
    {
        std::lock_guard lock(m_cell->mutex);
        std::forward<F>(change)(m_cell->value);
    }

private:
    struct Cell {
        Cell() = default;
        explicit Cell(T initial) : value(std::move(initial)) {}
        std::mutex mutex;
        T value{};
    };
    std::shared_ptr<Cell> m_cell;
};

// What the update check has learnt about this client's version.
struct UpdateCheck {
    enum State : u8 { NotYetKnown = 0, UpToDate = 1, UpdateAvailable = 2, UpdateRequired = 3 };
    u8 state = NotYetKnown;
    // Filled for UpdateAvailable and UpdateRequired.
    std::string offered_version;
    std::string changelog;
};

// Where the update check is: 0 checking, 1 finished (it has a manifest), 2 failed
// (no manifest after all attempts).
struct UpdateCheckPhase {
    enum Phase : u8 { Checking = 0, Finished = 1, Failed = 2 };
    u8 phase = Checking;
};

// The pre-flight ping of the configured game server.
struct PreflightPending {};
struct PreflightOnline {
    u64 milliseconds = 0; // from the start of the ping to the established connection
};
struct PreflightOffline {};
using PreflightResult = std::variant<PreflightPending, PreflightOnline, PreflightOffline>;

// The game server's announced shutdown, from the status poll.
struct ShutdownStatus {
    enum State : u8 { NotYetKnown = 0, Running = 1, ShuttingDown = 2 };
    u8 state = NotYetKnown;
    u32 seconds_left = 0; // meaningful for ShuttingDown
};

// Progress of an update install; a fresh record is made for every install.
struct InstallChecking {};
struct InstallWorking {
    std::string current_file;
    u32 files_to_fetch = 0;
    u32 current_index = 0;
};
struct InstallDone {
    u32 files_changed = 0;
};
struct InstallFailed {
    std::string message;
};
using InstallState = std::variant<InstallChecking, InstallWorking, InstallDone, InstallFailed>;

// The records the shell keeps for the life of the process. The install record
// exists only once an install has started; the shell replaces it, never writes it.
struct ServiceRecords {
    SharedRecord<UpdateCheck> update_check;
    SharedRecord<UpdateCheckPhase> update_phase;
    SharedRecord<PreflightResult> preflight;
    SharedRecord<ShutdownStatus> shutdown_status;
    std::optional<SharedRecord<InstallState>> install;
};

} // namespace morva
