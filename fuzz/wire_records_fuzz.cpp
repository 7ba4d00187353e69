// Fuzzes the wire reader through every record reader: the first byte picks the
// record, the rest is its encoding.
#include "fuzz/round_trip.h"
#include "model/records/dungeon_map.h"
#include "model/records/item.h"
#include "model/records/town_records.h"

#include <array>

using namespace morva;

namespace {

using Check = void (*)(std::span<const u8>);

// One entry per record reader, each an instance of the round-trip check for that type. Besides the
// game records they cover plain wire shapes: a string, optionals inside a vector, a tuple of every
// scalar width with a float, and pairs. The decoder's primitive paths are reached even when no
// record type happens to use them.
constexpr std::array<Check, 24> CHECKS{
    &check_decode_round_trip<Item>,
    &check_decode_round_trip<std::vector<Item>>,
    &check_decode_round_trip<QuickSlotItems>,
    &check_decode_round_trip<CharacterSummary>,
    &check_decode_round_trip<GearVisual>,
    &check_decode_round_trip<std::vector<HubPlayerState>>,
    &check_decode_round_trip<std::vector<LobbyPlayer>>,
    &check_decode_round_trip<std::vector<RosterEntry>>,
    &check_decode_round_trip<std::vector<PartyMember>>,
    &check_decode_round_trip<std::vector<FriendEntry>>,
    &check_decode_round_trip<std::vector<FriendRequestEntry>>,
    &check_decode_round_trip<std::vector<RecentEntry>>,
    &check_decode_round_trip<std::vector<MailboxEntry>>,
    &check_decode_round_trip<std::vector<AuctionListingEntry>>,
    &check_decode_round_trip<std::vector<TradeItem>>,
    &check_decode_round_trip<DungeonCrucibleState>,
    &check_decode_round_trip<std::vector<BountyStatus>>,
    &check_decode_round_trip<std::vector<FlowerUnlock>>,
    &check_decode_round_trip<BountyReward>,
    &check_decode_round_trip<DungeonMap>,
    &check_decode_round_trip<std::string>,
    &check_decode_round_trip<std::vector<std::optional<u32>>>,
    &check_decode_round_trip<std::tuple<bool, i8, i16, i32, i64, f32>>,
    &check_decode_round_trip<std::vector<std::pair<u16, u16>>>,
};

} // namespace

// Each input is tried against exactly one reader, so a crash points at a single record type.
extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size)
{
    // An empty input has no selector byte, and reading data[0] would run past the buffer.
    if (size == 0)
        return 0;
    // The selector wraps around the table: a first byte of 25 gives 25 % 24 = 1 and so checks
    // std::vector<Item>. A one-byte input hands that reader an empty span, which it must either
    // refuse with a reason or accept as a value whose encoding is zero bytes long.
    CHECKS[data[0] % CHECKS.size()](std::span<const u8>(data + 1, size - 1));
    return 0;
}
