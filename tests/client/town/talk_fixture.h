// Townsfolk, postings and towns made in the test, for the conversation, NPC
// action and tutorial tests.
#pragma once

#include "client/town/town_state.h"
#include "model/records/town_records.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morva::test {

inline NpcPrompt prompt(std::string text, std::string response, std::optional<std::string> action = std::nullopt)
{
    return NpcPrompt{std::move(text), std::move(response), std::move(action)};
}

inline NpcDef npc_def(std::string id, std::string name, std::vector<NpcPrompt> prompts = {})
{
    NpcDef def;
    def.id = std::move(id);
    def.name = std::move(name);
    def.dialogue.opener = "Well met.";
    def.dialogue.prompts = std::move(prompts);
    return def;
}

inline void add_npc(TownState& town, NpcDef def)
{
    Townfolk npc;
    npc.def = std::move(def);
    town.townfolk.npcs.push_back(std::move(npc));
}

// The town's sound cues as they play.
inline void record_cues(TownState& town, std::vector<std::string>& cues)
{
    town.play_cue = [&cues](std::string_view cue) { cues.emplace_back(cue); };
}

// A taken posting of `poster` whose count is reached.
inline BountyStatus ready_posting(std::string key, std::string poster, BountyKind kind = bounty_kind::Slay{})
{
    BountyStatus posting;
    posting.def.key = std::move(key);
    posting.def.poster = std::move(poster);
    posting.def.kind = std::move(kind);
    posting.def.count = 3;
    posting.progress = 3;
    posting.accepted = true;
    return posting;
}

inline Item stack_of(u64 id, ItemKind kind, u32 amount)
{
    Item item;
    item.id = id;
    item.slot = kind;
    item.amount = amount;
    return item;
}

} // namespace morva::test
