// The tutorial's lines in a conversation, chosen by NPC and tutorial step.
#include "client/town/talk/tutorial_dialogue.h"

#include "client/town/talk/conversation.h"
#include "client/town/link/awaits.h"

#include <algorithm>

namespace morva {

namespace {

NpcPrompt prompt_of(const TutorialLine& line, std::string_view response)
{
    if (line.action.empty())
        return NpcPrompt{std::string(line.prompt), std::string(response), std::nullopt};
    return make_dialogue_prompt(line.prompt, response, line.action);
}

// Whether the bag holds gear with a sigil socket, asked of the server now.
bool bag_has_socketed_gear(TownState& town)
{
    send_town_request(town, ClientMessage::RequestBag{});
    const std::optional<std::vector<Item>> bag = await_bag_contents(town);
    return bag && std::any_of(bag->begin(), bag->end(), [](const Item& item) { return item.augment_slots != 0; });
}

} // namespace

std::optional<u8> tutorial_beat_of(std::string_view action)
{
    if (action == "tutorial_grim")
        return TUTORIAL_BEAT_GRIM;
    if (action == "tutorial_veyra")
        return TUTORIAL_BEAT_VEYRA;
    if (action == "tutorial_skip")
        return TUTORIAL_BEAT_SKIP;
    return std::nullopt;
}

void apply_tutorial_dialogue(TownState& town, NpcDialogueState& conversation, std::string_view npc_id)
{
    // The step of this moment: a TutorialState applied during Veyra's wait
    // changes the town's step, not the prompt being built.
    const u8 step = town.tutorial_step;
    const auto first = std::find_if(TUTORIAL_LINES.begin(), TUTORIAL_LINES.end(), [&](const TutorialLine& line) {
        return line.npc == npc_id && line.step == step;
    });
    if (first == TUTORIAL_LINES.end())
        return;

    if (!first->page.empty()) {
        // Grim's first page comes with its own prompts only.
        conversation.text = std::string(first->page);
        std::vector<NpcPrompt> prompts;
        for (auto line = first; line != TUTORIAL_LINES.end() && line->npc == npc_id && line->step == step; ++line)
            prompts.push_back(prompt_of(*line, line->response));
        conversation.prompt_override = std::move(prompts);
        return;
    }

    std::string_view response = first->response;
    if (npc_id == "veyra")
        response = bag_has_socketed_gear(town) ? VEYRA_SIGIL_FITS : VEYRA_SIGIL_KEEP;

    std::vector<NpcPrompt> prompts{prompt_of(*first, response)};
    if (const Townfolk* npc = find_npc(town.townfolk, npc_id))
        prompts.insert(prompts.end(), npc->def.dialogue.prompts.begin(), npc->def.dialogue.prompts.end());
    conversation.prompt_override = std::move(prompts);
}

} // namespace morva
