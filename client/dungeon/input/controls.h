// The records the run's input keeps between frames: the pause menu, the pulsed
// action flags, and the ring of sent inputs that reconciliation replays.
#pragma once

#include "client/core/clock.h"
#include "model/ints.h"
#include "model/records/item.h"

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

namespace morva {

// The in-run menu. The frozen frame is the picture as it was when the menu
// opened, so a screenshot shows the game without the menu over it.
struct PauseMenu {
    bool open = false;
    u32 cursor = 0; // 0 SCREENSHOT, 1 GRID, 2 HITBOX, 3 LOG OUT or LEAVE CHAMBER, 4 CANCEL
    std::optional<std::vector<u8>> frozen_frame; // the back buffer's bytes
    // Start closed the menu: the gesture that same press reports later (its
    // Tap on release, or its Hold) must not open the menu again.
    bool start_press_closed = false;
};
inline constexpr u32 PAUSE_MENU_ENTRIES = 5;

// Every layer of the run's picture, in the order they are drawn: each one is
// drawn over all those before it, and only the one on top takes presses. The
// world (with the HUD, the prompts and the play keys) is always open at the
// bottom. The spawn menu, the inventory, the crucible panel, the drop dialog
// and the RECONNECTING picture cover the whole screen, so nothing under them
// shows; the delete confirmation is a box drawn over any of them.
enum class RunLayer : u8 {
    World,
    QuickPicker,   // drawn in the HUD's quick slots
    PauseMenu,
    NotesPanel,    // the lesson notes cover the screen, the bounty journal does not
    LootPanel,
    SummonPanel,
    QuickChat,
    SpawnMenu,
    Inventory,
    CruciblePanel,
    DropDialog,    // drawn over the inventory screen it was raised from
    DeleteConfirm, // drawn over whichever full-screen picture is below it
    Reconnecting,  // the frozen picture with the countdown
};
inline constexpr std::size_t RUN_LAYER_COUNT = static_cast<std::size_t>(RunLayer::Reconnecting) + 1;

// The stack being dropped from the run's bag and how much of it.
struct DropDialog {
    Item item;      // a copy of the bag entry
    u32 amount = 1; // 1..item.amount
};

// A triggered action goes out in several datagrams in a row, so one lost
// datagram does not lose the action.
struct PulsedAction {
    bool active = false;
    u8 hold = 0; // datagrams left

    void trigger(u8 datagrams)
    {
        active = true;
        hold = datagrams;
    }
    // After a datagram: one fewer to go, and off once none are left.
    void decay()
    {
        if (hold > 0)
            --hold;
        if (hold == 0)
            active = false;
    }
};

// Every action the input datagram can carry, in the bits of its two bytes.
struct RunActions {
    PulsedAction light;        // byte 0 bit 0, 3 datagrams
    PulsedAction ability;      // byte 0 bit 1, 4 datagrams
    PulsedAction heavy;        // byte 0 bit 3, 3 datagrams
    PulsedAction charge;       // byte 1 bit 0
    PulsedAction echo_step;    // byte 1 bit 1
    PulsedAction void_shift;   // byte 1 bit 2
    PulsedAction tome;         // byte 1 bit 3
    bool health_potion = false; // byte 0 bit 2, exactly one datagram
    bool food = false;          // byte 0 bit 6, exactly one datagram
    bool stamina_potion = false; // byte 0 bit 7, exactly one datagram
};
inline constexpr u8 LIGHT_ATTACK_DATAGRAMS = 3;
inline constexpr u8 ABILITY_DATAGRAMS = 4;
inline constexpr u8 PULSE_DATAGRAMS = 3;

inline constexpr u8 ACTION_LIGHT = 0x01;
inline constexpr u8 ACTION_ABILITY = 0x02;
inline constexpr u8 ACTION_HEALTH = 0x04;
inline constexpr u8 ACTION_HEAVY = 0x08;
inline constexpr u8 ACTION_SPRINT = 0x10;
inline constexpr u8 ACTION_FOOD = 0x40;
inline constexpr u8 ACTION_STAMINA = 0x80;
inline constexpr u8 ACTION_CHARGE = 0x01;
inline constexpr u8 ACTION_ECHO_STEP = 0x02;
inline constexpr u8 ACTION_VOID_SHIFT = 0x04;
inline constexpr u8 ACTION_TOME = 0x08;

// One sent input: the predicted position that went out with that seq.
struct InputRecord {
    Nanoseconds sent_at{0};
    u32 seq = 0;
    f32 x = 0.0f;
    f32 y = 0.0f;
};

// The last 64 sent inputs, oldest first, in a fixed ring: pushing one a frame
// never allocates.
class InputHistory {
public:
    static constexpr u32 CAPACITY = 64;

    // Appends a record; with the ring full the oldest one goes.
    void push(const InputRecord& record)
    {
        if (m_count == CAPACITY) {
            m_head = (m_head + 1) % CAPACITY;
            --m_count;
        }
        m_records[(m_head + m_count) % CAPACITY] = record;
        ++m_count;
    }
    // Drops every record whose seq is below `seq`, from the oldest on.
    void drop_below(u32 seq)
    {
        while (m_count > 0 && m_records[m_head].seq < seq) {
            m_head = (m_head + 1) % CAPACITY;
            --m_count;
        }
    }
    // The first record with this seq.
    std::optional<InputRecord> find(u32 seq) const
    {
        for (u32 i = 0; i < m_count; ++i)
            if (at(i).seq == seq)
                return at(i);
        return std::nullopt;
    }
    void clear()
    {
        m_head = 0;
        m_count = 0;
    }
    u32 size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    // The i-th record, oldest first; i below size().
    const InputRecord& at(u32 i) const { return m_records[(m_head + i) % CAPACITY]; }

private:
    std::array<InputRecord, CAPACITY> m_records{};
    u32 m_head = 0;
    u32 m_count = 0;
};

} // namespace morva
