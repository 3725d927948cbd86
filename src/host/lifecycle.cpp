// The loader's view: start-up when the module is loaded, WEP at unload.
#include "host/lifecycle.h"

#include <cstdio>
#include <memory>

#include "frame/library_thread.h"
#include "frame/startup.h"
#include "host/host.h"
#include "host/host_settings.h"
#include "platform/emulated/emulated_pc.h"
#include "quorvan.h"

namespace quorvan::host {

void startFromEnvironment() {
    auto machine = emulated::createDefaultMachine();
    emulated::EmulatedPc* pc = machine.get();
    restartLibrary(std::move(machine));
    Host::instance().attach(pc);
    Host::instance().applySettings(hostSettingsFromEnvironment(stderr));
}

void unloadLibrary() {
    // The module's own exit routine runs where the library lives; from here
    // on every entry point does nothing, whichever thread calls it.
    if (onLibraryThread()) WEP(0);
    endLibraryThread();
    Host::instance().finish();
    Host::destroyInstance();
    releaseMachine();
}

}  // namespace quorvan::host

__attribute__((constructor)) static void quorvanLoaded() { quorvan::host::startFromEnvironment(); }

__attribute__((destructor)) static void quorvanUnloaded() { quorvan::host::unloadLibrary(); }
