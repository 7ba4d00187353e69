// The run's server messages sorted into their groups; each group's handler
// lives with the state it changes.
#include "client/dungeon/messages/groups.h"

#include <array>

namespace morva {
namespace {

using Table = std::array<RunMessageGroup, SERVER_MESSAGE_VARIANT_COUNT>;

// Each listed type's variant index is set to the group by a fold over the comma operator. A type
// listed in two calls keeps the group of the later call.
template <class... T>
constexpr void mark(Table& table, RunMessageGroup group)
{
    ((table[ServerMessage::Variant::index_of<T>] = group), ...);
}

constexpr Table make_group_table()
{
    using M = ServerMessage;
    // Filling with Ignored first means any variant left out of every mark call is dropped by the
    // run.
    Table table{};
    table.fill(RunMessageGroup::Ignored);
    mark<M::PlayerDied, M::PlayerExtracted, M::RunFailed, M::ForceLogout, M::ServerShutdown, M::DungeonReadyStatus,
         M::DungeonStart, M::PlayerDowned, M::PlayerRevived, M::PlayerAppearance, M::BountyState,
         M::TutorialObjectives>(table, RunMessageGroup::Control);
    mark<M::LootDropped, M::EquipResult, M::QuickSlotsContents, M::EquippedContents, M::LootRemoved, M::BagFull,
         M::ItemPickedUp, M::LootShareGrant, M::DropFailed, M::EquipRejected>(table, RunMessageGroup::Bag);
    mark<M::ChestSpawned, M::ChestOpened, M::ChestLoot, M::CorpseSpawned, M::CorpseLoot, M::ChestEmpty,
         M::DungeonCrucibleOpened, M::DungeonCrucibleUpdate, M::DungeonCrucibleWithdrawResult, M::DungeonCrucibleIdle,
         M::DungeonCrucibleActive, M::BreakableDestroyed>(table, RunMessageGroup::Chest);
    mark<M::SpellImpact, M::EffectApplied, M::EffectCleared, M::EnemyHealed, M::ZoneCreated, M::ZoneExpired,
         M::EnemyBeamWindup, M::EnemyBeam, M::BossRoar, M::BossSummon, M::TrapSprung, M::AreaTelegraph,
         M::CastWindup, M::OrbChargeResult, M::WatcherTripped, M::SummonCircle, M::SummonResult,
         M::SummonCountdown>(table, RunMessageGroup::Combat);
    mark<M::QuickChatBroadcast>(table, RunMessageGroup::QuickChat);
    return table;
}

// The table is built at compile time, so a lookup at run time is a single array index.
constexpr Table GROUPS = make_group_table();

} // namespace

RunMessageGroup run_message_group(const ServerMessage& message)
{
    const u32 index = message.index();
    // An index at or past the table's size counts as Ignored instead of reading past the array.
    return index < GROUPS.size() ? GROUPS[index] : RunMessageGroup::Ignored;
}

} // namespace morva
