// Opening a conversation, its buttons and the steps they ask for.
#include "client/town/talk/conversation.h"

#include "client/assets/image_loader.h"
#include "client/assets/small_lookups.h"
#include "client/core/clock.h"
#include "client/core/log.h"
#include "client/core/relative_path.h"
#include "client/panels/bounties/bounty_board.h"
#include "client/panels/bounties/bounty_texts.h"
#include "client/town/link/awaits.h"
#include "client/town/link/server_link.h"
#include "client/town/talk/tutorial_dialogue.h"

#include <algorithm>
#include <atomic>
#include <limits>

namespace morva {

namespace {

using SM = ServerMessage;

// The counter starts at OPENER_COUNTER_UNSEEDED so take_opener_value can tell its first use and
// seed it, and it is atomic so concurrent takes never hand out the same value.
std::atomic<u32> g_opener_counter{OPENER_COUNTER_UNSEEDED};

// The low twenty bits are set, and garden_line requires town.garden_colors to equal this value
// exactly, so a mask with any other bit set does not count as complete.
constexpr u32 ALL_GARDEN_COLOURS = 0xFFFFF;

// What the frame's buttons asked for, run in this order once they are read.
struct DeferredSteps {
    // Set by A on a Text page with no hand-in waiting, or by A on a HandIn page. These fields are
    // flags rather than counts, so two presses of the same kind in one frame run the step once.
    bool advance = false;
    // The tutorial beat a prompt's action named; it is sent to the server after the input loop.
    std::optional<u8> beat;
    // Set by a "give_flowers" prompt; the conversation's mode is left alone until
    // give_flowers_to_npc shows the gardener's answer.
    bool flowers = false;
    // Set together with the craft_core Confirm page, so the bag is fetched and max_quantity
    // bounded after the buttons are read.
    bool craft_limit = false;
    std::optional<u32> vault_offer; // the prompt that asked
    // A with the cursor on row 0 of a Confirm page.
    bool confirm = false;
};

// Out-of-range indices are logged and give null, and every caller returns early on null, so a
// stale npc_index cannot read past the vector.
const Townfolk* npc_at(const TownState& town, u32 npc_index)
{
    if (npc_index >= town.townfolk.npcs.size()) {
        log_line("[hub] no NPC at index " + std::to_string(npc_index));
        return nullptr;
    }
    return &town.townfolk.npcs[npc_index];
}

// None when the NPC's definition names no portrait; otherwise it loads from the town's asset root.
std::optional<Sprite> portrait_of(const TownState& town, const Townfolk& npc)
{
    if (!npc.def.portrait)
        return std::nullopt;
    return load_portrait_image(town.asset_root, *npc.def.portrait);
}

// The first ready bounty this NPC posted is handed in. On success the
// conversation shows the poster's line with the BOUNTY COMPLETED page to follow.
bool try_bounty_hand_in(TownState& town, NpcDialogueState& conversation, const std::string& npc_id)
{
    // An index into town.bounties, or none when this NPC has no bounty ready to hand in.
    const std::optional<u32> ready = bounty_ready_for_hand_in(town.bounties, npc_id);
    if (!ready)
        return false;
    // The key and title are copied by value, so they stay usable after town.bounties is passed to
    // apply_bounty_claimed below.
    const std::string key = town.bounties[*ready].def.key;
    std::string title = bounty_title_string(town.bounties[*ready].def);
    // The claim is sent only over a valid socket, but the await below still runs either way, and
    // its result alone decides whether a hand-in page appears.
    if (town.town_socket.valid()) {
        send_town_request(town, ClientMessage::ClaimBounty{key});
        town_cue(town, BOUNTY_HAND_IN_CUE);
    }
    const std::optional<SM::BountyClaimed> reply = await_bounty_claimed(town);
    if (!reply)
        return false;
    if (!reply->ok) {
        // The list we hold was out of date; the next BountyState puts it right.
        send_town_request(town, ClientMessage::RequestBounties{});
        return false;
    }
    // A failed apply leaves the conversation untouched, so the caller keeps whatever text it
    // already had.
    const std::optional<BountyHandIn> hand_in = apply_bounty_claimed(town.bounties, key, *reply, town.hand_in_count);
    if (!hand_in)
        return false;
    // The mode is set to Text so that the next A finds hand_in set and moves to the HandIn page
    // instead of advancing.
    conversation.text = std::string(hand_in->line);
    conversation.hand_in = BountyHandInPage{std::move(title), hand_in->reward_line, hand_in->sweep_bonus};
    conversation.mode = DialogueMode::Text;
    return true;
}

// Only "elowen" with every colour collected gets a line; the parity of garden_donated picks it,
// for example 7 donations (odd) gives "You again!…".
void garden_line(const TownState& town, NpcDialogueState& conversation, std::string_view npc_id)
{
    if (npc_id != "elowen" || town.garden_colors != ALL_GARDEN_COLOURS)
        return;
    conversation.text = town.garden_donated % 2 == 1
                            ? "You again! I've run out of things to teach you - but never out of things to grow."
                            : "My favorite gardener. The whole garden perks up when you walk in.";
}

// True when the NPC greets the player for the first time (and says so to the server).
bool first_meeting(TownState& town, NpcDialogueState& conversation, const NpcDef& def)
{
    // The id must be below 32 to fit the u32 mask (id 5 is bit 0x20), and an NPC with an empty
    // first-meeting line is treated as already met, so its normal opener stays.
    const std::optional<u8> id = npc_id_by_name(def.id);
    if (!id || *id >= 32 || def.dialogue.first_meeting.empty())
        return false;
    const u32 bit = u32{1} << *id;
    if ((town.met_npcs_mask & bit) != 0)
        return false;
    conversation.text = def.dialogue.first_meeting;
    // The bit is set locally before the request is sent, so talking to the same NPC again this
    // session never repeats the greeting.
    town.met_npcs_mask |= bit;
    send_town_request(town, ClientMessage::MetNpc{*id});
    return true;
}

// Clearing held_buttons means a button held from before the conversation opened does not act
// inside it.
void open_conversation(TownState& town, NpcDialogueState conversation)
{
    town.conversation = std::move(conversation);
    town.held_buttons = {};
}

// A on a prompt with an action.
void choose_prompt_action(NpcDialogueState& conversation, const NpcPrompt& prompt, const Townfolk* npc,
                          DeferredSteps& steps)
{
    // Precondition: prompt.action is present, which press checks before calling.
    const std::string& action = *prompt.action;
    // The cursor is captured first because the craft_core branch resets it to 0 before the chosen
    // prompt is used.
    const u32 chosen = conversation.cursor;
    auto show_response = [&] {
        conversation.chosen_prompt = chosen;
        conversation.mode = DialogueMode::Response;
    };
    // The farewell page appears only when a non-empty closer exists; otherwise the conversation is
    // marked to close at once.
    if (action == "close") {
        if (conversation.closer && !conversation.closer->empty())
            conversation.mode = DialogueMode::Farewell;
        else
            conversation.close_requested = true;
    } else if (action == "open_dye") {
        // The prompt id is mapped to the id run_npc_action knows for the dye shop.
        conversation.pending_action = "elowen_dye";
        show_response();
    } else if (action == "mira_shop" || action == "mira_vault" || action == "forge_apply" ||
               action == "forge_remove") {
        conversation.pending_action = action;
        show_response();
    } else if (action == "open_vendor") {
        // With no vendor id on the NPC, pending_action stays empty and only the response is shown.
        if (npc && npc->def.vendor)
            conversation.pending_action = *npc->def.vendor;
        show_response();
    } else if (action == "craft_core") {
        conversation.chosen_prompt = chosen;
        conversation.cursor = 0;
        conversation.confirm_text.reset();
        conversation.quantity = 1;
        conversation.confirm_action = "craft_core";
        conversation.mode = DialogueMode::Confirm;
        steps.craft_limit = true;
    } else if (action == "give_flowers") {
        steps.flowers = true;
    } else if (action == "vault_upgrade") {
        // Only the prompt index is recorded; offer_vault_upgrade later decides between a Confirm
        // page and the limit line.
        steps.vault_offer = chosen;
    } else if (const std::optional<u8> beat = tutorial_beat_of(action)) {
        steps.beat = beat;
        // beat_sent makes A on the response close the conversation instead of returning to the
        // prompts.
        conversation.beat_sent = true;
        show_response();
    } else {
        show_response();
    }
}

// B: the farewell page when there is one to show and nothing waits to run.
void leave_or_close(NpcDialogueState& conversation)
{
    // With an action pending, B closes straight away, so run_deferred_steps runs the action this
    // frame instead of showing the farewell first.
    if (!conversation.pending_action && conversation.closer && !conversation.closer->empty())
        conversation.mode = DialogueMode::Farewell;
    else
        conversation.close_requested = true;
}

void back_to_prompts(NpcDialogueState& conversation)
{
    conversation.mode = DialogueMode::Prompts;
    conversation.cursor = 0;
}

void press(TownState& town, Button button, DeferredSteps& steps)
{
    NpcDialogueState& c = town.conversation;
    // The count is clamped before the cast, so a list longer than u32 can hold cannot wrap to a
    // small number.
    const u32 prompt_count = static_cast<u32>(std::min<std::size_t>(shown_prompts(c, town.townfolk).size(),
                                                                    std::numeric_limits<u32>::max()));
    switch (button) {
    case Button::Up:
        if ((c.mode == DialogueMode::Prompts || c.mode == DialogueMode::Confirm) && c.cursor > 0)
            --c.cursor;
        return;
    case Button::Down:
        // A Confirm page has two rows (0 is READY, 1 goes back); for prompts, an empty list never
        // moves the cursor because 0 + 1 < 0 fails.
        if (c.mode == DialogueMode::Prompts && c.cursor + 1 < prompt_count)
            ++c.cursor;
        else if (c.mode == DialogueMode::Confirm && c.cursor + 1 < 2)
            ++c.cursor;
        return;
    case Button::Left:
    case Button::Right:
        // The quantity changes only on the craft_core confirm page.
        if (c.mode != DialogueMode::Confirm || c.confirm_action != "craft_core")
            return;
        if (button == Button::Left)
            c.quantity = std::max(c.quantity - (c.quantity > 0 ? 1u : 0u), 1u);
        else
            c.quantity = std::max(std::min(c.quantity + (c.quantity < c.max_quantity ? 1u : 0u), c.max_quantity), 1u);
        return;
    case Button::A:
        switch (c.mode) {
        case DialogueMode::Text:
            if (c.hand_in)
                c.mode = DialogueMode::HandIn;
            else
                steps.advance = true;
            return;
        case DialogueMode::Prompts: {
            // An NPC with no prompts has nothing to choose.
            if (c.cursor >= prompt_count)
                return;
            // The prompt is copied by value from the shown list.
            const NpcPrompt prompt = shown_prompts(c, town.townfolk)[c.cursor];
            if (!prompt.action) {
                c.chosen_prompt = c.cursor;
                c.mode = DialogueMode::Response;
                return;
            }
            choose_prompt_action(c, prompt, npc_at(town, c.npc_index), steps);
            return;
        }
        case DialogueMode::Response:
            // A plain response returns to the prompts; a pending action or a sent beat closes
            // instead, so run_deferred_steps can run the action.
            if (!c.pending_action && !c.beat_sent)
                back_to_prompts(c);
            else
                c.close_requested = true;
            return;
        case DialogueMode::Confirm:
            if (c.cursor == 0)
                steps.confirm = true;
            else
                back_to_prompts(c);
            return;
        case DialogueMode::ServerText:
            back_to_prompts(c);
            return;
        case DialogueMode::HandIn:
            // hand_in is cleared before advancing, and advance tries another hand-in, so several
            // ready bounties from the same NPC are handed in one page after another.
            c.hand_in.reset();
            steps.advance = true;
            return;
        case DialogueMode::Farewell:
            c.close_requested = true;
            return;
        case DialogueMode::Closed:
            return;
        }
        return;
    case Button::B:
        if (c.mode == DialogueMode::Confirm)
            back_to_prompts(c);
        else if (c.mode == DialogueMode::Farewell)
            c.close_requested = true;
        else
            leave_or_close(c);
        return;
    default:
        return;
    }
}

// If no bounty is ready, the conversation drops to the prompt list; for example, A on the opener
// with nothing ready shows the prompts.
void advance(TownState& town)
{
    const std::string npc_id = npc_id_at(town.townfolk.npcs, town.conversation.npc_index);
    if (!try_bounty_hand_in(town, town.conversation, npc_id))
        back_to_prompts(town.conversation);
}

// The steps run in this fixed order, and the close comes last, so a step that shows a server line
// or reopens a page still sees the conversation open.
void run_deferred_steps(TownState& town, const DeferredSteps& steps)
{
    // advance is skipped if the conversation closed during the loop.
    if (steps.advance && dialogue_open(town.conversation))
        advance(town);
    if (steps.beat)
        send_town_request(town, ClientMessage::TutorialBeat{*steps.beat});
    if (steps.flowers)
        give_flowers_to_npc(town);
    if (steps.craft_limit)
        refresh_core_limit(town);
    if (steps.vault_offer)
        offer_vault_upgrade(town, *steps.vault_offer);
    if (steps.confirm) {
        // An unset confirm_action reaches confirm_npc_deal as an empty id, which only logs.
        const std::string action = town.conversation.confirm_action.value_or("");
        confirm_npc_deal(town, action, town.conversation.quantity);
    }
    if (dialogue_open(town.conversation) && town.conversation.close_requested) {
        // The action and NPC index are taken out before the state is reset, and the index is
        // passed on so the opened panel knows which conversation it came from.
        const std::optional<std::string> action = std::move(town.conversation.pending_action);
        const u32 npc = town.conversation.npc_index;
        town.conversation = NpcDialogueState{};
        if (action)
            run_npc_action(town, *action, npc);
    }
}

} // namespace

// With a current time of 4567 seconds, the seed is 567: the first call returns 567 and leaves 568.
// A non-positive time seeds 0.
u32 take_opener_value()
{
    u32 unseeded = OPENER_COUNTER_UNSEEDED;
    const i64 seconds = unix_seconds_now();
    const u32 seed = seconds > 0 ? static_cast<u32>(seconds % 1000) : 0;
    // Only the first use stores a seed; a lost race keeps the winner's.
    g_opener_counter.compare_exchange_strong(unseeded, seed);
    return g_opener_counter.fetch_add(1);
}

void set_opener_counter(u32 value)
{
    g_opener_counter.store(value);
}

NpcDialogueState start_dialogue_with(u32 g, u32 npc_index, std::optional<Sprite> portrait,
                                     const NpcDialogue& dialogue)
{
    NpcDialogueState state;
    state.mode = DialogueMode::Text;
    state.npc_index = npc_index;
    state.portrait = std::move(portrait);
    // Unsigned arithmetic wraps here, and adding 31 × npc_index gives different NPCs different
    // lines at the same g. For example, g 10 and npc 2 give k 72: with 3 openers that is opener 0,
    // and with 4 closers (2·72 + 1) % 4 = 1 picks closer 1.
    const u32 k = g + 31u * npc_index;
    state.text = dialogue.openers.empty() ? dialogue.opener : dialogue.openers[k % dialogue.openers.size()];
    if (!dialogue.closers.empty())
        state.closer = dialogue.closers[(2u * k + 1u) % dialogue.closers.size()];
    else
        state.closer = dialogue.closer;
    return state;
}

NpcDialogueState start_dialogue(u32 npc_index, std::optional<Sprite> portrait, const NpcDialogue& dialogue)
{
    return start_dialogue_with(take_opener_value(), npc_index, std::move(portrait), dialogue);
}

NpcPrompt make_dialogue_prompt(std::string_view text, std::string_view response, std::string_view action)
{
    return NpcPrompt{std::string(text), std::string(response), std::string(action)};
}

std::optional<Sprite> load_portrait_image(std::string_view root, std::string_view portrait)
{
    // Names that unsafe_relative_path rejects are refused before any path is built.
    if (unsafe_relative_path(portrait))
        return std::nullopt;
    std::string path(root);
    path += "/portraits/";
    path += portrait;
    path += ".png";
    auto image = load_image_asset(path);
    if (!image)
        return std::nullopt;
    return Sprite{image->width, image->height, convert_rgba_pixels(image->rgba)};
}

void talk_to_npc(TownState& town, u32 npc_index)
{
    const Townfolk* npc = npc_at(town, npc_index);
    if (!npc)
        return;
    // The definition is copied so its id and dialogue stay valid while the later calls take town
    // by mutable reference.
    const NpcDef def = npc->def;
    std::optional<Sprite> portrait = portrait_of(town, *npc);
    town_cue(town, "C2");
    NpcDialogueState conversation = start_dialogue(npc_index, std::move(portrait), def.dialogue);
    // Order matters: the tutorial and garden lines can be overwritten by a first-meeting greeting,
    // and a bounty hand-in is tried only when there was no first meeting.
    apply_tutorial_dialogue(town, conversation, def.id);
    garden_line(town, conversation, def.id);
    if (!first_meeting(town, conversation, def))
        try_bounty_hand_in(town, conversation, def.id);
    open_conversation(town, std::move(conversation));
}

TownOutcome conversation_input(TownState& town, TownInput input, f32)
{
    DeferredSteps steps;
    for (const RawInput& event : input) {
        // Once dialogue_open reports the conversation closed, the rest of the frame's events are
        // left unread.
        if (!dialogue_open(town.conversation))
            break;
        if (event.kind == RawInput::Kind::Pressed)
            press(town, event.button, steps);
    }
    // The steps run once, after every event, whatever the number of presses.
    run_deferred_steps(town, steps);
    return {TownOutcome::Stay{}};
}

// This takes a new opener value but goes straight to Prompts, with no tutorial, first-meeting or
// hand-in lines.
void open_npc_dialogue(TownState& town, u32 npc_index)
{
    const Townfolk* npc = npc_at(town, npc_index);
    if (!npc)
        return;
    std::optional<Sprite> portrait = portrait_of(town, *npc);
    town_cue(town, "C2");
    NpcDialogueState conversation = start_dialogue(npc_index, std::move(portrait), npc->def.dialogue);
    conversation.mode = DialogueMode::Prompts;
    open_conversation(town, std::move(conversation));
}

void set_dialogue_text(TownState& town, u32 npc_index, std::string_view text)
{
    if (!npc_at(town, npc_index))
        return;
    open_npc_dialogue(town, npc_index);
    // The check is made again after reopening, before the server text is written.
    if (!dialogue_open(town.conversation))
        return;
    town.conversation.server_text = std::string(text);
    town.conversation.mode = DialogueMode::ServerText;
}

} // namespace morva
