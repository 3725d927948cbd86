/*
 * Switches to text mode before writing, so that the message lands on a text screen, then ends the
 * program; a Ctrl-Break pending at a write ends it sooner, with exit code 255.
 */
#include "frame/fatal_error.h"

#include "frame/library_state.h"
#include "frame/runtime.h"
#include "platform/platform.h"
#include "quorvan.h"

namespace quorvan {

void FATALERROR(uint8_t code) {
    SETMODE(3);
    runtime::write("\aQUORVAN: ");
    switch (code) {
        case kFatalFontNotFound: runtime::write("Error loading font! File not found!\r\n"); break;
        case kFatalTooManyFonts: runtime::write("Error! Too many fonts!\r\n"); break;
        case 3: runtime::write("\r\n"); break;
        default: break;  // no message, not even a line end
    }
    runtime::endProgram(kFatalExitCode);
}

}  // namespace quorvan
