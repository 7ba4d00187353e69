// The run's server messages sorted into their groups, and the group handlers.
#include "client/dungeon/run_message_groups.h"

#include "client/dungeon/run_item_messages.h"

#include <array>

namespace morva {
namespace {

using Table = std::array<RunMessageGroup, SERVER_MESSAGE_VARIANT_COUNT>;

template <class... T>
constexpr void mark(Table& table, RunMessageGroup group)
{
    ((table[ServerMessage::Variant::index_of<T>] = group), ...);
}

constexpr Table make_group_table()
{
    using M = ServerMessage;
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

constexpr Table GROUPS = make_group_table();

} // namespace

RunMessageGroup run_message_group(const ServerMessage& message)
{
    const u32 index = message.index();
    return index < GROUPS.size() ? GROUPS[index] : RunMessageGroup::Ignored;
}

void apply_bag_message(DungeonRun& run, const ServerMessage& message)
{
    // The messages the loading phase already understands are applied the same
    // way here; the rest of the group is still to come.
    if (const auto* loot = message.get_if<ServerMessage::LootDropped>())
        apply_loot_dropped(run, *loot);
    else if (const auto* slots = message.get_if<ServerMessage::QuickSlotsContents>())
        apply_quick_slots(run, *slots);
    else if (const auto* equipped = message.get_if<ServerMessage::EquippedContents>())
        apply_equipped_contents(run, *equipped);
    else if (const auto* picked = message.get_if<ServerMessage::ItemPickedUp>())
        apply_item_picked_up(run, *picked);
}

void apply_chest_message(DungeonRun&, const ServerMessage&)
{
    // Chests, corpses, breakables and crucibles are not handled yet.
}

void apply_combat_message(DungeonRun&, const ServerMessage&)
{
    // Combat and world-effect messages are not handled yet.
}

void apply_quick_chat_message(DungeonRun&, const ServerMessage&)
{
    // The run's quick-chat bubbles are not handled yet.
}

} // namespace morva
