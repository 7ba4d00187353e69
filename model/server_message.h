// Everything the game server sends over the TCP connection: 139 variants,
// each a record whose index in the list below is its u32 tag on the wire.
#pragma once

#include "model/expected.h"
#include "model/record.h"
#include "model/server_messages/account.h"
#include "model/server_messages/items.h"
#include "model/server_messages/party_queue.h"
#include "model/server_messages/run.h"
#include "model/server_messages/run_events.h"
#include "model/server_messages/run_loot.h"
#include "model/server_messages/social.h"
#include "model/server_messages/town_services.h"
#include "model/server_messages/town_world.h"
#include "model/tagged_union.h"
#include "model/wire.h"

#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace morva {

// The variants in wire order. The number is the tag; the compiler checks it
// against the position, so the list cannot drift from the protocol unnoticed.
#define MORVA_SERVER_MESSAGE_VARIANTS(X) \
    X(0, Connected)                      \
    X(1, PlayerDied)                     \
    X(2, PlayerExtracted)                \
    X(3, RegisterResult)                 \
    X(4, LoginResult)                    \
    X(5, CharacterCreated)               \
    X(6, CharacterCreateError)           \
    X(7, CharacterDeleted)               \
    X(8, CharacterDeleteError)           \
    X(9, HubReady)                       \
    X(10, LootDropped)                   \
    X(11, EquipResult)                   \
    X(12, UnequipResult)                 \
    X(13, BagContents)                   \
    X(14, QuickSlotsContents)            \
    X(15, PortalEntryCheck)              \
    X(16, PortalDeliverResult)           \
    X(17, EquippedContents)              \
    X(18, PlayerLoadoutContents)         \
    X(19, LootRemoved)                   \
    X(20, BagFull)                       \
    X(21, ItemPickedUp)                  \
    X(22, DeathResult)                   \
    X(23, ChestSpawned)                  \
    X(24, ChestOpened)                   \
    X(25, ChestLoot)                     \
    X(26, CorpseSpawned)                 \
    X(27, CorpseLoot)                    \
    X(28, SellResult)                    \
    X(29, SellFailed)                    \
    X(30, ChestEmpty)                    \
    X(31, TownCrucibleOpened)            \
    X(32, TownCrucibleUpdate)            \
    X(33, TownCrucibleWithdrawResult)    \
    X(34, DungeonCrucibleOpened)         \
    X(35, DungeonCrucibleInUse)          \
    X(36, DungeonCrucibleUpdate)         \
    X(37, DungeonCrucibleWithdrawResult) \
    X(38, DungeonCrucibleIdle)           \
    X(39, DungeonCrucibleActive)         \
    X(40, LootShareGrant)                \
    X(41, BreakableDestroyed)            \
    X(42, DropFailed)                    \
    X(43, VaultContents)                 \
    X(44, VaultError)                    \
    X(45, VaultUpgradeResult)            \
    X(46, VaultUpgradeFailed)            \
    X(47, HubSnapshot)                   \
    X(48, SpawnZoneAssigned)             \
    X(49, HubPosition)                   \
    X(50, SpawnChestOpened)              \
    X(51, Pong)                          \
    X(52, DungeonRejoinAck)              \
    X(53, RejoinRun)                     \
    X(54, DiedWhileAway)                 \
    X(55, LobbyUpdate)                   \
    X(56, ClientOutdated)                \
    X(57, ForceLogout)                   \
    X(58, PartyInvite)                   \
    X(59, PartyInviteDeclined)           \
    X(60, PartyUpdate)                   \
    X(61, PartyDisbanded)                \
    X(62, PartyQueueStarted)             \
    X(63, PartyQueueAllAccepted)         \
    X(64, PartyQueueCanceled)            \
    X(65, EnterQueueFailed)              \
    X(66, PvpPoolJoined)                 \
    X(67, PvpSearchUpdate)               \
    X(68, PvpFallback)                   \
    X(69, PvpMatched)                    \
    X(70, RunFailed)                     \
    X(71, QueueCounts)                   \
    X(72, UnequipRejected)               \
    X(73, MailboxContents)               \
    X(74, MailboxClaimResult)            \
    X(75, MailboxClaimBagFull)           \
    X(76, MailboxNew)                    \
    X(77, TradeListContents)             \
    X(78, TradeBuyResult)                \
    X(79, TradeBuyFailed)                \
    X(80, AuctionBrowseResults)          \
    X(81, MyAuctionListings)             \
    X(82, AuctionListOk)                 \
    X(83, AuctionBuyOk)                  \
    X(84, AuctionCancelOk)               \
    X(85, AuctionFailed)                 \
    X(86, ServerStatus)                  \
    X(87, AetherCoreCrafted)             \
    X(88, ApplySigilResult)              \
    X(89, RemoveSigilResult)             \
    X(90, ForgeFailed)                   \
    X(91, ServerShutdown)                \
    X(92, QuickChatBroadcast)            \
    X(93, SpellImpact)                   \
    X(94, EquipRejected)                 \
    X(95, FriendRequestReceived)         \
    X(96, FriendRequestResult)           \
    X(97, FriendAccepted)                \
    X(98, SocialData)                    \
    X(99, FriendPendingNotification)     \
    X(100, EffectApplied)                \
    X(101, EffectCleared)                \
    X(102, EnemyHealed)                  \
    X(103, ZoneCreated)                  \
    X(104, ZoneExpired)                  \
    X(105, EnemyBeamWindup)              \
    X(106, EnemyBeam)                    \
    X(107, BossRoar)                     \
    X(108, BossSummon)                   \
    X(109, TrapSprung)                   \
    X(110, AreaTelegraph)                \
    X(111, CastWindup)                   \
    X(112, OrbChargeResult)              \
    X(113, WatcherTripped)               \
    X(114, TradeRequest)                 \
    X(115, TradeRequested)               \
    X(116, TradeOpened)                  \
    X(117, TradeUpdated)                 \
    X(118, TradeCancelled)               \
    X(119, TradeComplete)                \
    X(120, TestChamberJoined)            \
    X(121, DungeonReadyStatus)           \
    X(122, DungeonStart)                 \
    X(123, PlayerAppearance)             \
    X(124, RecipeSaved)                  \
    X(125, FlowersAccepted)              \
    X(126, ElowenState)                  \
    X(127, DyeResult)                    \
    X(128, DyeFailed)                    \
    X(129, BountyState)                  \
    X(130, MetNpcs)                      \
    X(131, TutorialState)                \
    X(132, SummonCircle)                 \
    X(133, SummonResult)                 \
    X(134, SummonCountdown)              \
    X(135, TutorialObjectives)           \
    X(136, BountyClaimed)                \
    X(137, PlayerDowned)                 \
    X(138, PlayerRevived)

inline constexpr u32 SERVER_MESSAGE_VARIANT_COUNT = 139;

namespace server_message_detail {

template <class... T>
struct UnionOf;
template <class... T>
struct UnionOf<void, T...> {
    using type = TaggedUnion<T...>;
};

} // namespace server_message_detail

struct ServerMessage {
    // ServerMessage::HubReady and the like name the variants.
#define MORVA_SERVER_MESSAGE_ALIAS(index, Name) using Name = server_messages::Name;
    MORVA_SERVER_MESSAGE_VARIANTS(MORVA_SERVER_MESSAGE_ALIAS)
#undef MORVA_SERVER_MESSAGE_ALIAS

#define MORVA_SERVER_MESSAGE_TYPE(index, Name) , server_messages::Name
    using Variant = server_message_detail::UnionOf<void MORVA_SERVER_MESSAGE_VARIANTS(MORVA_SERVER_MESSAGE_TYPE)>::type;
#undef MORVA_SERVER_MESSAGE_TYPE

    Variant value;

    ServerMessage() = default;
    // Any variant converts, so `ServerMessage m = ServerMessage::Pong{7};` reads naturally.
    template <class T>
        requires Variant::holds_type<T>
    ServerMessage(T&& variant) : value(std::forward<T>(variant))
    {
    }

    // The variant's index, which is also its wire tag.
    u32 index() const { return static_cast<u32>(value.index()); }
    // The variant's name as the protocol spells it.
    std::string_view name() const;

    template <class T>
    bool is() const
    {
        return value.is<T>();
    }
    template <class T>
    const T* get_if() const
    {
        return value.get_if<T>();
    }
    template <class T>
    T* get_if()
    {
        return value.get_if<T>();
    }
    // Calls f with the variant held; every call must return the same type.
    template <class F>
    decltype(auto) visit(F&& f) const
    {
        return value.visit(std::forward<F>(f));
    }

    bool operator==(const ServerMessage&) const = default;
};

static_assert(ServerMessage::Variant::size == SERVER_MESSAGE_VARIANT_COUNT);
#define MORVA_SERVER_MESSAGE_CHECK_INDEX(index, Name) \
    static_assert(ServerMessage::Variant::index_of<server_messages::Name> == index);
MORVA_SERVER_MESSAGE_VARIANTS(MORVA_SERVER_MESSAGE_CHECK_INDEX)
#undef MORVA_SERVER_MESSAGE_CHECK_INDEX

// The name of the variant with this index as the protocol spells it, or "?"
// for an index of 139 or more.
std::string_view server_message_variant_name(u32 index);

// The tag read from the wire as a variant index, or the enumeration's failure
// for a tag of 139 or more.
Expected<u32, WireError> server_message_variant_index(u32 tag);

// Decodes one message from the reader's position: the tag, then the variant's
// fields in order. The first failure drops the whole message; bytes after the
// message are not examined.
Expected<ServerMessage, WireError> decode_server_message(WireReader& r);
Expected<ServerMessage, WireError> decode_server_message(std::span<const u8> body);

// The body the server would send for a message. The client never sends these;
// tests, fuzz seeds and benchmarks build their inputs with it.
std::vector<u8> encode_server_message(const ServerMessage& message);

} // namespace morva
