// CALCRGBPAL and RGBCOL.
#include "frame/library_state.h"
#include "frame/library_thread.h"
#include "palette/color_cube.h"
#include "quorvan.h"

using namespace quorvan;

extern "C" {

void CALCRGBPAL(uint8_t max_radius) {
    QUORVAN_ENTRY();
    LibraryState& s = state();
    // Without a cube there is nothing to fill, and RGBCOL then leaves the drawing colour alone.
    if (s.colorCube) palette::buildColorCube(s.palette, max_radius, s.colorCube);
}

void RGBCOL(uint8_t red, uint8_t green, uint8_t blue) {
    QUORVAN_ENTRY();
    LibraryState& s = state();
    // Red 63, green 0, blue 32 reads cell 15 * 256 + 0 + 8 = 3848.
    if (s.colorCube) s.drawColor = s.colorCube[palette::cubeCell(red, green, blue)];
}

}  // extern "C"
