// What a dungeon run lends the BUG REPORT form when it opens during the run.
#pragma once

#include "client/dungeon/run_state.h"
#include "client/services/bug_report/bug_report_form.h"

namespace morva {

// The run's seed, its phase as the state byte, where the last snapshot put the
// local player, the bag's length and the predicted position.
RunReportDetails run_report_details(const DungeonRun& run);

} // namespace morva
