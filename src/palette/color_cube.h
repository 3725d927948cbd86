// The inverse colour cube: 16 x 16 x 16 cells, cell (r, g, b) at number
// r * 256 + g * 16 + b, one per upper four bits of each 6-bit component.
#pragma once

#include <cstdint>

#include "frame/library_state.h"

namespace quorvan::palette {

// Cell coordinate of a component: its upper four of six bits. Bits above the
// sixth are dropped, so every component lands inside the cube.
constexpr unsigned cubeCoordinate(uint8_t component) { return (component >> 2) & 0xFu; }

constexpr unsigned cubeCell(uint8_t red, uint8_t green, uint8_t blue) {
    return cubeCoordinate(red) * 256 + cubeCoordinate(green) * 16 + cubeCoordinate(blue);
}

// Builds the 4096 cells from `palette` with the ring-growing passes: radius
// 1, 2, ... while a pass fills a cell and the radius stays within
// `maxRadius` (0 acts as 1); 0FFh marks an empty cell and is also index 255.
void buildColorCube(const PaletteEntry* palette, uint8_t maxRadius, uint8_t* cube);

}  // namespace quorvan::palette
