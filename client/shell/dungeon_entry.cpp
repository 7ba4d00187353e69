// The dungeon entry: the values the shell derives for the run, the progress
// mapping of the loading screen, and the entry's steps in order.
#include "client/shell/dungeon_entry.h"

#include "client/core/crash_log.h"
#include "client/core/escape.h"
#include "client/core/log.h"
#include "client/core/server_text.h"
#include "client/net/tcp_reader.h"
#include "client/net/tcp_socket.h"
#include "client/render/rect.h"
#include "client/shell/shell_draw.h"

#include <algorithm>

namespace morva {
namespace {

constexpr std::string_view FALLBACK_HOST = "127.0.0.1";

// The whole entry shares one loading screen: the same tier line and party
// lines at every report, only the bar and the status text move.
struct LoadingScreen {
    const DungeonEntryServices& services;
    Framebuffer& framebuffer;
    PortalMode portal_mode;
    std::span<const DungeonAlly> allies;

    void show(float bar, std::string_view status) const
    {
        services.draw_entering_dungeon_screen(framebuffer, 0, bar, portal_mode, allies, status);
        services.present_frame(framebuffer);
    }
};

} // namespace

std::string udp_server_text(std::string_view server_address)
{
    std::string_view host;
    if (server_address.starts_with('[')) {
        // An IPv6 literal: the host is what the brackets hold. An unclosed
        // bracket names no host.
        const auto close = server_address.find(']');
        if (close != std::string_view::npos) {
            host = server_address.substr(1, close - 1);
        }
    } else if (std::count(server_address.begin(), server_address.end(), ':') > 1) {
        // An IPv6 address written without brackets can carry no port.
        host = server_address;
    } else {
        host = server_address.substr(0, server_address.find(':'));
    }
    if (host.empty()) {
        host = FALLBACK_HOST;
    }
    std::string text;
    if (host.find(':') != std::string_view::npos) {
        text.append("[").append(host).append("]");
    } else {
        text.append(host);
    }
    return text.append(":").append(RUN_UDP_PORT);
}

void cap_run_roster(std::vector<RosterEntry>& roster, u32 player_id)
{
    std::vector<RosterEntry> kept;
    kept.reserve(std::min(roster.size(), MAX_RUN_ROSTER));
    std::size_t others_left = MAX_RUN_ROSTER - 1;
    bool local_kept = false;
    for (RosterEntry& entry : roster) {
        if (entry.player_id == player_id && !local_kept) {
            local_kept = true;
        } else if (others_left > 0) {
            --others_left;
        } else {
            continue;
        }
        cap_server_text(entry.name, SERVER_NAME_MAX_BYTES);
        kept.push_back(std::move(entry));
    }
    if (kept.size() < roster.size())
        log_line("[dungeon] roster of " + std::to_string(roster.size()) + " players; the first " +
                 std::to_string(kept.size()) + " are kept");
    roster = std::move(kept);
}

u8 local_team_id(std::span<const RosterEntry> roster, u32 player_id)
{
    const auto local = std::find_if(roster.begin(), roster.end(),
                                    [&](const RosterEntry& entry) { return entry.player_id == player_id; });
    return local != roster.end() ? local->team_id : u8{1};
}

std::vector<DungeonAlly> collect_allies(RunEntryKind kind, std::span<const RosterEntry> roster, u32 player_id)
{
    std::vector<DungeonAlly> allies;
    if (kind == RunEntryKind::TestChamber) {
        return allies;
    }
    const u8 team = local_team_id(roster, player_id);
    for (const RosterEntry& entry : roster) {
        if (entry.player_id != player_id && entry.team_id == team) {
            allies.push_back(DungeonAlly{entry.name, entry.player_id, true, entry.class_});
        }
    }
    return allies;
}

std::map<u32, std::string> collect_player_names(std::span<const RosterEntry> roster, u32 player_id)
{
    std::map<u32, std::string> names;
    for (const RosterEntry& entry : roster) {
        if (entry.player_id != player_id) {
            names[entry.player_id] = entry.name;
        }
    }
    return names;
}

std::map<u32, Colour> collect_ally_colours(RunEntryKind kind, std::span<const RosterEntry> roster, u32 player_id)
{
    std::map<u32, Colour> colours;
    const u8 team = local_team_id(roster, player_id);
    std::size_t next = 0;
    for (const RosterEntry& entry : roster) {
        if (kind == RunEntryKind::TestChamber || entry.team_id == team) {
            colours[entry.player_id] = ALLY_COLOUR_CYCLE[next % ALLY_COLOUR_CYCLE.size()];
            ++next;
        }
    }
    return colours;
}

float loading_bar(float p)
{
    const float bar = std::min(p * LOADED_BAR, LOADING_BAR_CAP);
    return bar == bar ? bar : 0.0f;
}

float baking_bar(float p)
{
    const float bar = std::min((1.0f + p * 0.22f) * LOADED_BAR, LOADING_BAR_CAP);
    return bar == bar ? bar : 0.0f;
}

std::string bracketed_ids(std::span<const u32> ids)
{
    std::string text = "[";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0) {
            text += ", ";
        }
        text += std::to_string(ids[i]);
    }
    return text + "]";
}

EnteredRun enter_dungeon_with(const DungeonEntryServices& services, DungeonEntryRequest request,
                              const DungeonEntryContext& context)
{
    RunEntryData& run = request.run;
    cap_run_roster(run.roster, run.player_id);
    // The test chamber carries no tier and runs as Unstable.
    if (request.kind == RunEntryKind::TestChamber) {
        run.portal_mode = PortalMode::Unstable;
    }
    const std::string udp_server = udp_server_text(context.config.server_address);
    const u8 team_id = local_team_id(run.roster, run.player_id);
    const std::vector<DungeonAlly> allies = collect_allies(request.kind, run.roster, run.player_id);
    const LoadingScreen screen{services, context.framebuffer, run.portal_mode, allies};

    DungeonAssetsRequest assets_request;
    assets_request.asset_root = context.asset_root;
    assets_request.portal_mode = run.portal_mode;
    assets_request.character = context.character;
    assets_request.sprite = context.character ? context.character->sprite : 0;
    assets_request.tileset_id = run.map.tileset_id;
    std::unique_ptr<DungeonAssets> assets = services.load_dungeon_assets(
        assets_request, [&](std::string_view status, float p) { screen.show(loading_bar(p), status); });
    if (!assets) {
        // A loader degrades rather than fails; a run still needs its image record.
        assets = std::make_unique<DungeonAssets>();
    }
    screen.show(LOADED_BAR, BAKING_STATUS);

    DungeonRunRequest run_request;
    run_request.kind = request.kind;
    run_request.player_id = run.player_id;
    run_request.run_token = run.run_token;
    run_request.spawn = run.spawn;
    run_request.portal_mode = run.portal_mode;
    run_request.team_id = team_id;
    run_request.udp_server = udp_server;
    run_request.player_names = collect_player_names(run.roster, run.player_id);
    run_request.ally_colours = collect_ally_colours(request.kind, run.roster, run.player_id);
    run_request.allies = allies;
    run_request.character = context.character;
    run_request.server_address = context.config.server_address;
    run_request.session_token = context.config.session_token.value_or(std::string{});
    if (request.kind == RunEntryKind::Rejoin) {
        log_line("[dungeon] rejoining run — player_id=" + std::to_string(run.player_id) +
                 " udp_server=" + escape_text(udp_server));
    } else if (request.kind == RunEntryKind::Match) {
        // No other player's sheet is known yet; the run fills that map later.
        log_line("[dungeon] entering — player_id=" + std::to_string(run.player_id) +
                 " udp_server=" + escape_text(udp_server) + " other_sheets keys: " + bracketed_ids({}));
    }
    run_request.map = std::move(run.map);
    std::unique_ptr<DungeonRun> dungeon_run = services.build_dungeon_run(
        std::move(run_request), *assets, [&](float p) { screen.show(baking_bar(p), BAKING_STATUS); });
    if (!dungeon_run) {
        dungeon_run = std::make_unique<DungeonRun>();
    }

    // The run writes through a second handle while the reader thread reads
    // through the first, so no handle is used for both.
    std::optional<UniqueFd> writer;
    if (auto duplicate = duplicate_socket(request.connection.get())) {
        writer = std::move(*duplicate);
    } else {
        log_line("[dungeon] the run has no handle to write on: " + duplicate.error());
    }
    auto channel = make_run_message_channel();
    DungeonLink link{std::move(writer), std::move(channel.receiver)};
    if (!spawn_tcp_reader(std::move(request.connection), std::move(channel.sender))) {
        panic("failed to spawn thread");
    }
    services.hand_over_link(*dungeon_run, std::move(link));

    services.play_music(context.asset_root + "/" + std::string(DUNGEON_MUSIC));
    // A refused run draws nothing before it goes back to the town, so the
    // loading screen stays up until the reconnect's picture replaces it; a
    // black buffer would be shown for a frame between the two.
    if (!dungeon_run->refused)
        fill_rect(context.framebuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0xFF000000);
    return EnteredRun{std::move(dungeon_run), std::move(assets)};
}

} // namespace morva
