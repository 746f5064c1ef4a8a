#pragma once
// The first-run setup window: the settings page with a server of its own, shown
// when a copy that is not the installed one starts while the installed one runs.

namespace kalmeo {

// Returns when the window is closed.
void runSetup();

}  // namespace kalmeo
