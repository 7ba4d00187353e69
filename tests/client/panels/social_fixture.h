// What the social, trade, loadout and portal panel tests share: small items,
// party members and friends made in the test, and the golden check of a picture.
#pragma once

#include "client/render/framebuffer.h"
#include "model/records/item.h"
#include "model/records/town_records.h"
#include "tests/client/panels/panel_golden.h"
#include "tests/support/picture_hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace morva::test {

inline Item item_of(u64 id, std::string name, ItemKind kind, u32 amount = 1, Rarity rarity = Rarity::Common)
{
    Item item;
    item.id = id;
    item.name = std::move(name);
    item.slot = kind;
    item.amount = amount;
    item.rarity = rarity;
    return item;
}

inline PartyMember member_of(u32 id, std::string name, bool leader, bool in_dungeon = false,
                             CharacterClass class_ = CharacterClass::Warrior)
{
    PartyMember member;
    member.player_id = id;
    member.name = std::move(name);
    member.class_ = class_;
    member.is_leader = leader;
    member.in_dungeon = in_dungeon;
    return member;
}

inline HubPlayerState town_player(u32 id, std::string name)
{
    HubPlayerState player;
    player.player_id = id;
    player.name = std::move(name);
    return player;
}

// Saves the picture for a person to look at and checks it against its golden hash.

} // namespace morva::test
