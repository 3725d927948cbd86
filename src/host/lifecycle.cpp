// The loader's view: start-up when the module is loaded, WEP at unload.
#include <cstdio>
#include <memory>

#include "frame/startup.h"
#include "host/host.h"
#include "host/host_settings.h"
#include "platform/emulated/emulated_pc.h"
#include "quorvan.h"

namespace quorvan::host {

// Starts the library on a machine configured from the environment, with the
// host's settings applied.
void startFromEnvironment() {
    auto machine = emulated::createDefaultMachine();
    emulated::EmulatedPc* pc = machine.get();
    restartLibrary(std::move(machine));
    Host::instance().attach(pc);
    Host::instance().applySettings(hostSettingsFromEnvironment(stderr));
}

}  // namespace quorvan::host

__attribute__((constructor)) static void quorvanLoaded() { quorvan::host::startFromEnvironment(); }

__attribute__((destructor)) static void quorvanUnloaded() {
    quorvan::host::Host::instance().finish();
    WEP(0);
    quorvan::host::Host::destroyInstance();
    quorvan::releaseMachine();
}
