// Client messages: every variant's bytes against hand-written fixtures, sizes and names.
#include "model/client_message.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>

namespace morva {
namespace {

using M = ClientMessage;

// Turns fixture text into bytes. Whitespace is skipped so that fields can be spaced apart, and
// each pair of hex digits becomes one byte, high digit first. For example, "0a 1F" gives {0x0A,
// 0x1F}, with either letter case accepted through tolower. Other characters are not checked. An
// odd trailing digit is dropped, because it waits in high with no partner.
std::vector<u8> hex_text(std::string_view text)
{
    std::vector<u8> out;
    // high holds the first digit of the pair being read, or -1 when no digit is waiting.
    int high = -1;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c)))
            continue;
        // Digits map to 0..9 and letters count up from 10 by their distance from 'a', so 'c' gives
        // 12.
        int nibble = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
        if (high < 0) {
            high = nibble;
        } else {
            // For example, high 2 and nibble 13 give 2 * 16 + 13 = 45, the byte 0x2D.
            out.push_back(static_cast<u8>(high * 16 + nibble));
            high = -1;
        }
    }
    return out;
}

// One fixture: the name that both message.name() and client_message_name must return, the message,
// and the hex text of its exact encoding.
struct Case {
    std::string_view name;
    ClientMessage message;
    std::string_view bytes;
};

// Seven distinct one-byte values, so CreateCharacter's fixture shows them laid out in field order.
// REVERSED_RECIPE gives SetCharacterRecipe the same values backwards, so fields that only look
// right with ascending values still fail there.
const CharacterRecipe RECIPE{1, 2, 3, 4, 5, 6, 7};
const CharacterRecipe REVERSED_RECIPE{7, 6, 5, 4, 3, 2, 1};

// One line or more per variant; the bytes were written out by hand from the
// field lists, so a reordered field or a wrong width shows up here.
const std::vector<Case>& cases()
{
    // Built once, on the first call, as a function-local static. Every row opens with the variant
    // index as four little-endian bytes. Strings and lists carry an eight-byte little-endian count
    // before their items. An option is one tag byte, 00 for absent or 01 followed by the value.
    // Variants with options or lists get a row per shape, such as Login with both options absent
    // and with both present. Rows stay in index order, which FixturesCoverAllVariantsInIndexOrder
    // checks.
    static const std::vector<Case> table{
        {"Connect", M::Connect{"hi"}, "00000000 0200000000000000 6869"},
        {"SelectClass", M::SelectClass{CharacterClass::Ranger}, "01000000 01000000"},
        {"RequestExtraction", M::RequestExtraction{0x01020304}, "02000000 04030201"},
        {"Register", M::Register{"al", "h", "0.5.565"},
         "03000000 0200000000000000 616c 0100000000000000 68 0700000000000000 302e352e353635"},
        {"Login", M::Login{"al", std::nullopt, std::nullopt, "0.5.565"},
         "04000000 0200000000000000 616c 00 00 0700000000000000 302e352e353635"},
        {"Login", M::Login{"a", "h", "t", "v"},
         "04000000 0100000000000000 61 01 0100000000000000 68 01 0100000000000000 74 0100000000000000 76"},
        {"CreateCharacter", M::CreateCharacter{"Ash", CharacterClass::Arcanist, 1, RECIPE},
         "05000000 0300000000000000 417368 02000000 01000000 01020304050607"},
        {"DeleteCharacter", M::DeleteCharacter{7}, "06000000 07000000"},
        {"SelectCharacter", M::SelectCharacter{0xAABBCCDD}, "07000000 ddccbbaa"},
        {"EnterQueue", M::EnterQueue{PortalMode::Stable, true, false}, "08000000 01000000 01 00"},
        {"PickupItem", M::PickupItem{0x0102030405060708}, "09000000 0807060504030201"},
        {"DropItem", M::DropItem{5, 3, 65535, 2}, "0a000000 0500000000000000 03000000 ffff 0200"},
        {"OpenChest", M::OpenChest{1, 2}, "0b000000 0100 0200"},
        {"LootChest", M::LootChest{0x0102, 0x0304}, "0c000000 0201 0403"},
        {"HitBreakable", M::HitBreakable{10, 20}, "0d000000 0a00 1400"},
        {"EquipItem", M::EquipItem{1}, "0e000000 0100000000000000"},
        {"UnequipItem", M::UnequipItem{2}, "0f000000 0200000000000000"},
        {"DeleteBagItem", M::DeleteBagItem{0xFFFFFFFFFFFFFFFF}, "10000000 ffffffffffffffff"},
        {"RequestBag", M::RequestBag{}, "11000000"},
        {"RequestEquipped", M::RequestEquipped{}, "12000000"},
        {"RequestPlayerLoadout", M::RequestPlayerLoadout{9}, "13000000 09000000"},
        {"RequestQuickSlots", M::RequestQuickSlots{}, "14000000"},
        {"SetQuickSlot", M::SetQuickSlot{2, 0x10}, "15000000 02 1000000000000000"},
        {"ClearQuickSlot", M::ClearQuickSlot{1}, "16000000 01"},
        {"RequestPortalEntry", M::RequestPortalEntry{}, "17000000"},
        {"DeliverConsumables", M::DeliverConsumables{}, "18000000"},
        {"ConfirmChestLoot", M::ConfirmChestLoot{3, 4, {}}, "19000000 0300 0400 0000000000000000"},
        {"ConfirmChestLoot", M::ConfirmChestLoot{3, 4, {1, 2}},
         "19000000 0300 0400 0200000000000000 0100000000000000 0200000000000000"},
        {"SellToVendor", M::SellToVendor{7, 20}, "1a000000 0700000000000000 14000000"},
        {"OpenCorpse", M::OpenCorpse{5, 6}, "1b000000 0500 0600"},
        {"TakeCorpseItems", M::TakeCorpseItems{5, 6, {9}},
         "1c000000 0500 0600 0100000000000000 0900000000000000"},
        {"OpenTownCrucible", M::OpenTownCrucible{}, "1d000000"},
        {"DepositTownCrucible", M::DepositTownCrucible{3}, "1e000000 0300000000000000"},
        {"WithdrawTownCrucible", M::WithdrawTownCrucible{{3, 4}},
         "1f000000 0200000000000000 0300000000000000 0400000000000000"},
        {"ToggleTownCrucible", M::ToggleTownCrucible{}, "20000000"},
        {"CloseTownCrucible", M::CloseTownCrucible{}, "21000000"},
        {"OpenDungeonCrucible", M::OpenDungeonCrucible{12, 13}, "22000000 0c00 0d00"},
        {"DungeonCrucibleDeposit", M::DungeonCrucibleDeposit{{8}}, "23000000 0100000000000000 0800000000000000"},
        {"DungeonCrucibleWithdraw", M::DungeonCrucibleWithdraw{{}}, "24000000 0000000000000000"},
        {"CloseDungeonCrucible", M::CloseDungeonCrucible{1, 1}, "25000000 0100 0100"},
        {"ToggleDungeonCrucible", M::ToggleDungeonCrucible{2, 3}, "26000000 0200 0300"},
        {"DungeonCrucibleRetrieve", M::DungeonCrucibleRetrieve{{0x0100000000000000}},
         "27000000 0100000000000000 0000000000000001"},
        {"RequestVault", M::RequestVault{}, "28000000"},
        {"VaultDeposit", M::VaultDeposit{6, 2, 1}, "29000000 0600000000000000 02000000 01"},
        {"VaultWithdraw", M::VaultWithdraw{6, 2}, "2a000000 0600000000000000 02000000"},
        {"PurchaseVaultUpgrade", M::PurchaseVaultUpgrade{}, "2b000000"},
        {"HubMove", M::HubMove{1.0f, -2.5f, 3}, "2c000000 0000803f 000020c0 03"},
        {"Ping", M::Ping{42}, "2d000000 2a000000"},
        {"RejoinDungeon", M::RejoinDungeon{7, "tok"}, "2e000000 07000000 0300000000000000 746f6b"},
        {"ReadyStart", M::ReadyStart{}, "2f000000"},
        {"LeaveQueue", M::LeaveQueue{}, "30000000"},
        {"InviteToParty", M::InviteToParty{11}, "31000000 0b000000"},
        {"AcceptPartyInvite", M::AcceptPartyInvite{12}, "32000000 0c000000"},
        {"DeclinePartyInvite", M::DeclinePartyInvite{13}, "33000000 0d000000"},
        {"LeaveParty", M::LeaveParty{}, "34000000"},
        {"KickPartyMember", M::KickPartyMember{14}, "35000000 0e000000"},
        {"TransferLeadership", M::TransferLeadership{15}, "36000000 0f000000"},
        {"PartyQueueAccepted", M::PartyQueueAccepted{}, "37000000"},
        {"PartyQueueDeclined", M::PartyQueueDeclined{}, "38000000"},
        {"RequestServerStatus", M::RequestServerStatus{}, "39000000"},
        {"QuickChat", M::QuickChat{"GG"}, "3a000000 0200000000000000 4747"},
        {"RequestMailbox", M::RequestMailbox{}, "3b000000"},
        {"ClaimMailboxItem", M::ClaimMailboxItem{0x1122334455667788}, "3c000000 8877665544332211"},
        {"RequestTradeList", M::RequestTradeList{}, "3d000000"},
        {"BuyTradeItem", M::BuyTradeItem{ItemKind::Food, FoodKind::HeartyStew}, "3e000000 12000000 01 01000000"},
        {"BuyTradeItem", M::BuyTradeItem{ItemKind::HealthPotion, std::nullopt}, "3e000000 10000000 00"},
        {"BrowseAuction", M::BrowseAuction{AuctionCategory::All, std::nullopt, AuctionSort::Newest, 0},
         "3f000000 00000000 00 03000000 00000000"},
        {"BrowseAuction",
         M::BrowseAuction{AuctionCategory::Sigil, Rarity::Legendary, AuctionSort::PriceDescending, 2},
         "3f000000 03000000 01 04000000 01000000 02000000"},
        {"ListAuctionItem", M::ListAuctionItem{9, Currency::Aether, 500},
         "40000000 0900000000000000 01000000 f4010000"},
        {"BuyAuctionItem", M::BuyAuctionItem{10}, "41000000 0a00000000000000"},
        {"CancelAuctionItem", M::CancelAuctionItem{11}, "42000000 0b00000000000000"},
        {"RequestMyAuctionListings", M::RequestMyAuctionListings{}, "43000000"},
        {"CraftAetherCore", M::CraftAetherCore{3}, "44000000 03000000"},
        {"SpendOrbCharge", M::SpendOrbCharge{}, "45000000"},
        {"ApplySigil", M::ApplySigil{1, 2}, "46000000 0100000000000000 0200000000000000"},
        {"RemoveSigil", M::RemoveSigil{1, 2}, "47000000 0100000000000000 02"},
        {"RequestLogout", M::RequestLogout{}, "48000000"},
        {"SendFriendRequest", M::SendFriendRequest{5}, "49000000 05000000"},
        {"RespondFriendRequest", M::RespondFriendRequest{5, FriendAnswer::Defer}, "4a000000 05000000 02000000"},
        {"RemoveFriend", M::RemoveFriend{6}, "4b000000 06000000"},
        {"RequestSocialData", M::RequestSocialData{}, "4c000000"},
        {"RequestTrade", M::RequestTrade{7}, "4d000000 07000000"},
        {"AcceptTrade", M::AcceptTrade{8}, "4e000000 08000000"},
        {"DeclineTrade", M::DeclineTrade{9}, "4f000000 09000000"},
        {"AddTradeItem", M::AddTradeItem{1, 2, 3}, "50000000 01000000 0200000000000000 03000000"},
        {"RemoveTradeItem", M::RemoveTradeItem{1, 2}, "51000000 01000000 0200000000000000"},
        {"LockTrade", M::LockTrade{4}, "52000000 04000000"},
        {"CancelTrade", M::CancelTrade{4}, "53000000 04000000"},
        {"EnterTestChamber", M::EnterTestChamber{}, "54000000"},
        {"SpawnTestEnemy", M::SpawnTestEnemy{3}, "55000000 03000000"},
        {"ClearTestEnemies", M::ClearTestEnemies{}, "56000000"},
        {"ReplenishTestHealth", M::ReplenishTestHealth{}, "57000000"},
        {"LeaveTestChamber", M::LeaveTestChamber{}, "58000000"},
        {"OpenSpawnChest", M::OpenSpawnChest{}, "59000000"},
        {"ReadyToPlay", M::ReadyToPlay{}, "5a000000"},
        {"SetCharacterRecipe", M::SetCharacterRecipe{4, REVERSED_RECIPE}, "5b000000 04000000 07060504030201"},
        {"GiveFlowers", M::GiveFlowers{}, "5c000000"},
        {"RequestBounties", M::RequestBounties{}, "5d000000"},
        {"DyeItem", M::DyeItem{5, std::nullopt, std::nullopt, true}, "5e000000 0500000000000000 00 00 01 01"},
        {"DyeItem", M::DyeItem{5, 3, 200, std::nullopt}, "5e000000 0500000000000000 01 03 01 c8 00"},
        {"MetNpc", M::MetNpc{4}, "5f000000 04"},
        {"TutorialBeat", M::TutorialBeat{2}, "60000000 02"},
        {"SummonBoss", M::SummonBoss{1}, "61000000 01"},
        {"ClaimBounty", M::ClaimBounty{"k1"}, "62000000 0200000000000000 6b31"},
        {"AcceptBounty", M::AcceptBounty{""}, "63000000 0000000000000000"},
        {"ReviveStart", M::ReviveStart{3}, "64000000 03000000"},
        {"ReviveStop", M::ReviveStop{}, "65000000"},
    };
    // Returns a reference to the static table, so every test shares one copy and no test rebuilds
    // it.
    return table;
}

// SCOPED_TRACE tags each failure with the fixture's name. Because some variants have several rows,
// a name alone can point at more than one row.
TEST(ClientMessage, EveryVariantEncodesToItsFixture)
{
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.name);
        auto expected = hex_text(c.bytes);
        auto encoded = encode_client_message(c.message);
        EXPECT_EQ(encoded, expected);
        // The size function must predict the encoding exactly, byte for byte. The capacity check
        // on the next line depends on that prediction.
        EXPECT_EQ(client_message_encoded_size(c.message), encoded.size());
        // Capacity can equal size only if the encoder reserves exactly the predicted size before
        // writing. Growing the buffer by appends would usually leave spare room and fail here.
        EXPECT_EQ(encoded.capacity(), encoded.size()) << "the buffer is sized once";
        EXPECT_EQ(c.message.name(), c.name);
    }
}

// Checks the table, not the encoder. Indices must never go down, and the number of distinct
// indices must equal VARIANT_COUNT. The highest index must be 101, and the lowest is pinned at 0
// by the static_assert below.
TEST(ClientMessage, FixturesCoverAllVariantsInIndexOrder)
{
    std::set<u32> seen;
    // previous starts at 0, so the first row may have index 0.
    u32 previous = 0;
    for (const auto& c : cases()) {
        EXPECT_GE(c.message.index(), previous) << c.name;
        previous = c.message.index();
        seen.insert(c.message.index());
        // Looking a name up by index must give the row's name, so two rows for one variant must
        // share a name.
        EXPECT_EQ(client_message_name(c.message.index()), c.name);
    }
    EXPECT_EQ(seen.size(), ClientMessage::VARIANT_COUNT);
    EXPECT_EQ(*seen.rbegin(), 101u);
    // An index one past the last gives "?" instead of failing.
    EXPECT_EQ(client_message_name(102), "?");
    // These static_asserts prove that client_message_index is a compile-time constant. They pin
    // the first, a middle and the last variant.
    static_assert(client_message_index<M::Connect>() == 0);
    static_assert(client_message_index<M::Login>() == 4);
    static_assert(client_message_index<M::ReviveStop>() == 101);
}

// Runs the same fixtures in the decoding direction. Together with the encoding test, this shows
// that decoding undoes encoding on every fixture.
TEST(ClientMessage, FixturesDecodeBackToTheSameMessage)
{
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.name);
        auto bytes = hex_text(c.bytes);
        auto decoded = decode_client_message(bytes);
        // ASSERT returns from the whole test, so the first failing fixture stops the loop and
        // later rows go unchecked.
        ASSERT_TRUE(decoded) << decoded.error().text;
        EXPECT_EQ(*decoded, c.message);
    }
}

// A variant with no fields encodes as its four index bytes alone. BrowseAuction with an absent
// rarity takes 4 index + 4 category + 1 absent tag + 4 sort + 4 for the last field = 17 bytes.
TEST(ClientMessage, DocumentedShortForms)
{
    EXPECT_EQ(encode_client_message(M::RequestBag{}), hex_text("11 00 00 00"));
    EXPECT_EQ(encode_client_message(M::ReviveStop{}), hex_text("65 00 00 00"));
    EXPECT_EQ(client_message_encoded_size(
                  M::BrowseAuction{AuctionCategory::All, std::nullopt, AuctionSort::Newest, 0}),
              17u);
}

// Three kinds of bad input are refused. Index 102 is one past the last variant. A Ping body has 2
// bytes where its fixture shows 4. A SelectClass names class 3, but the class enumeration accepts
// only indices 0 to 2.
TEST(ClientMessage, DecodingRefusesUnknownIndexAndShortBodies)
{
    auto unknown = decode_client_message(hex_text("66000000"));
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().text, "invalid value: integer `102`, expected variant index 0 <= i < 102");

    auto short_body = decode_client_message(hex_text("2d000000 2a00"));
    ASSERT_FALSE(short_body);
    EXPECT_EQ(short_body.error().text, "io error: unexpected end of file");

    auto bad_class = decode_client_message(hex_text("01000000 03000000"));
    ASSERT_FALSE(bad_class);
    // An enumeration field fails with the same message shape as the outer variant index, with its
    // own bound of 3.
    EXPECT_EQ(bad_class.error().text, "invalid value: integer `3`, expected variant index 0 <= i < 3");
}

// Each label table must hold one label per enumeration value and be indexed by that value's
// number.
TEST(ClientMessage, EnumerationLabelsFollowTheirOrder)
{
    EXPECT_EQ(enum_count<AuctionCategory>(), AUCTION_CATEGORY_LABELS.size());
    EXPECT_EQ(enum_count<AuctionSort>(), AUCTION_SORT_LABELS.size());
    EXPECT_EQ(AUCTION_CATEGORY_LABELS[static_cast<u32>(AuctionCategory::Other)], "OTHER");
    EXPECT_EQ(AUCTION_SORT_LABELS[static_cast<u32>(AuctionSort::PriceDescending)], "PRICE-");
    // Defer travels as a four-byte index, seen as 02000000 in the RespondFriendRequest fixture, so
    // its number is pinned here.
    EXPECT_EQ(static_cast<u32>(FriendAnswer::Defer), 2u);
}

} // namespace
} // namespace morva
