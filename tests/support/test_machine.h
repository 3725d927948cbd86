// Test helpers: a fresh emulated PC for every test, optionally behind the
// recording platform; program ends that throw instead of exiting.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "frame/library_state.h"
#include "frame/startup.h"
#include "platform/emulated/emulated_pc.h"
#include "support/recording_platform.h"
#include "quorvan.h"
#include "quorvan/machine.h"

namespace quorvan::testing {

// Thrown where the client program would end.
struct ProgramEnded {
    int exitCode;
};

inline emulated::MachineConfig quietConfig() {
    emulated::MachineConfig config;
    config.echoConsoleToStdout = false;
    return config;
}

// Starts the library afresh on a new emulated PC and returns the PC.
inline emulated::EmulatedPc& startMachine(const emulated::MachineConfig& config = quietConfig()) {
    auto pc = std::make_unique<emulated::EmulatedPc>(config);
    emulated::EmulatedPc& ref = *pc;
    ref.setProgramEndHandler([](int code) { throw ProgramEnded{code}; });
    restartLibrary(std::move(pc));
    return ref;
}

// The same on a PC whose clock moves only when the program waits, so that
// pictures with a blinking cursor or blinking characters do not depend on
// how fast the test runs.
inline emulated::EmulatedPc& startMachineWithManualClock(const emulated::MachineConfig& config = quietConfig()) {
    auto pc = std::make_unique<emulated::EmulatedPc>(config, std::make_unique<emulated::ManualTimeSource>());
    emulated::EmulatedPc& ref = *pc;
    ref.setProgramEndHandler([](int code) { throw ProgramEnded{code}; });
    restartLibrary(std::move(pc));
    return ref;
}

// Starts the library afresh in VBE mode `mode` with a linear frame buffer:
// mode information recorded, the screen size given and the frame buffer
// mapped as the video selector. Returns the whole video memory.
inline std::span<uint8_t> startScreen(int16_t width = 640, int16_t height = 480,
                                      const emulated::MachineConfig& config = quietConfig(), uint16_t mode = 0x101) {
    startMachine(config);
    SETVESAMODE(static_cast<uint16_t>(mode | 0x4000));
    GETMODEINFO(mode);
    SETPARAMS(width, height);
    CREATEVSEG();
    uint32_t size = 0;
    uint8_t* memory = qv_machine_video_memory(&size);
    return {memory, size};
}

// Starts the library afresh on a new emulated PC behind a recorder. `wrap`
// can put a test double between the recorder and the PC.
template <typename Recorder = RecordingPlatform>
Recorder& startRecordedMachine(const emulated::MachineConfig& config = quietConfig()) {
    auto pc = std::make_unique<emulated::EmulatedPc>(config);
    pc->setProgramEndHandler([](int code) { throw ProgramEnded{code}; });
    auto recorder = std::make_unique<Recorder>(std::move(pc));
    Recorder& ref = *recorder;
    restartLibrary(std::move(recorder));
    return ref;
}

inline emulated::EmulatedPc& machineOf(RecordingPlatform& recorder) {
    return static_cast<emulated::EmulatedPc&>(recorder.inner());
}

// Console bytes written since power-on, as a string.
inline std::string consoleText(emulated::EmulatedPc& pc) {
    const auto& out = pc.console().output();
    return std::string(out.begin(), out.end());
}

}  // namespace quorvan::testing
