// The run's details for the BUG REPORT form.
#include "client/shell/run_report.h"

namespace morva {

RunReportDetails run_report_details(const DungeonRun& run)
{
    RunReportDetails details;
    details.seed = run.world.map.seed;
    details.state_byte = static_cast<u8>(run_phase(run));
    if (run.link.latest_snapshot) {
        for (const EntityState& entity : run.link.latest_snapshot->entities) {
            if (entity.id == run.link.player_id) {
                details.server_x = entity.x;
                details.server_y = entity.y;
                break;
            }
        }
    }
    details.item_count = run.bag.size();
    // One run per report: the client keeps no count of earlier runs.
    details.run_count = 1;
    details.player_x = run.x;
    details.player_y = run.y;
    return details;
}

} // namespace morva
