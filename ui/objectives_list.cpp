// ui/objectives_list.cpp — the objectives' lines of the HUD.
#include "ui/objectives_list.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

std::string objectivesText(const MissionPlay& play, int32_t message) {
    std::string text;
    const MissionProgress& p = play.progress;
    if (!p.active) return text;
    // Stopping at the shorter of the two lists keeps the index valid in both, so an objective
    // without a matching state is left out.
    for (size_t i = 0; i < play.rules.objectives.size() && i < p.objectives.size(); ++i) {
        const ObjectiveState s = p.objectives[i];
        if (s == ObjectiveState::Hidden) continue;
        const char* mark = s == ObjectiveState::Done ? "[x] " : s == ObjectiveState::Failed ? "[-] " : "[ ] ";
        // The break goes before a line and only once text exists, so skipped hidden objectives
        // leave no blank lines and the last line has no CR LF.
        text += (text.empty() ? "" : "\r\n") + std::string(mark) + play.rules.objectives[i].text;
        if (play.rules.objectives[i].optional) text += " (optional)";
    }
    // The sign is tested first because -1 cast to size_t would be a huge index.
    if (message >= 0 && message < (int32_t)play.rules.messages.size())
        text += (text.empty() ? "" : "\r\n") + play.rules.messages[(size_t)message];
    return text;
}
