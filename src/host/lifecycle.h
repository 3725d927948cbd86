// Loading and unloading the module.
#pragma once

namespace quorvan::host {

// Starts the library on a machine configured from the environment, with the
// host's settings applied; the loading thread owns it.
void startFromEnvironment();

// The unload handler: every presenter finished, the machine released; entry
// points called afterwards, from any thread, do nothing.
void unloadLibrary();

}  // namespace quorvan::host
