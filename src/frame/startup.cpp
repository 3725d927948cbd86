#include "frame/startup.h"

#include "frame/library_state.h"
#include "frame/library_thread.h"
#include "frame/runtime.h"
#include "platform/platform.h"
#include "quorvan.h"

namespace quorvan {

namespace {

constexpr uint16_t kGlobalMoveable = 0x0002;

// Used when the kernel cannot supply a start-up block, so that the cube and
// the cursor always have their memory.
uint8_t g_spareColorCube[kColorCubeSize];
uint8_t g_spareCursorSave[kCursorSaveSize];

uint8_t* allocateFixedBlock(uint32_t size, uint8_t* spare) {
    Platform& pc = platform();
    uint16_t handle = pc.globalAlloc(kGlobalMoveable, size);
    void* block = pc.globalLock(handle);
    return block ? static_cast<uint8_t*>(block) : spare;
}

}  // namespace

void LIBINIT() {
    LibraryState& s = state();
    runtime::startConsole();
    s.colorCube = allocateFixedBlock(kColorCubeSize, g_spareColorCube);
    s.fontCount = 0;
    s.charGap = 1;
    s.cursorVisible = 0;
    s.cursorSave = allocateFixedBlock(kCursorSaveSize, g_spareCursorSave);
}

}  // namespace quorvan

extern "C" int16_t WEP(int16_t /*reason*/) {
    QUORVAN_ENTRY_OR(0);
    return 1;
}
