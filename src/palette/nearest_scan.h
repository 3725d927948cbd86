// The nearest-colour scan: the palette entry with the least weighted product
// w x (3 |dR| + 5 |dG| + 2 |dB|), kept to 16 bits, compared unsigned against a
// starting bound of 10000; the lowest index wins a tie. A target that no
// product beats the bound for (possible only with components above 63) gets
// index 0.
//
// Kernels: a portable loop, and SSE2 and AVX2 forms picked at run time. All
// give the same index for every input.
#pragma once

#include <cstdint>

#include "base/palette_entry.h"

namespace quorvan::palette {

// The candidates of a scan, one plane per component, so that the vector
// kernels load 16 or 32 candidates at once.
struct CandidatePlanes {
    alignas(32) uint8_t red[256];
    alignas(32) uint8_t green[256];
    alignas(32) uint8_t blue[256];
};

void splitPlanes(const PaletteEntry* palette, CandidatePlanes& planes);

enum class ScanKernel { Portable, Sse2, Avx2 };

// Whether this machine can run the kernel.
bool kernelAvailable(ScanKernel kernel);
// The fastest available kernel; QUORVAN_PORTABLE_SCAN=1 in the environment
// forces the portable one.
ScanKernel preferredKernel();

// Index of the nearest candidate for `target` with weight `weight`.
uint8_t scanNearest(const CandidatePlanes& planes, PaletteEntry target, uint8_t weight);
uint8_t scanNearestWith(ScanKernel kernel, const CandidatePlanes& planes, PaletteEntry target, uint8_t weight);

// The 16-bit product of one candidate, as the scan forms it.
uint16_t weightedProduct(PaletteEntry candidate, PaletteEntry target, uint8_t weight);

// The weights of the two matchings, from the largest component of the
// current palette's entry at the number being matched.
uint8_t userWeight(PaletteEntry current);   // (M div 16) + 2
uint8_t remapWeight(PaletteEntry current);  // (2 M) div 16, 2 M formed in 16 bits

namespace kernels {
uint8_t scanPortable(const CandidatePlanes& planes, PaletteEntry target, uint8_t weight);
uint8_t scanSse2(const CandidatePlanes& planes, PaletteEntry target, uint8_t weight);
uint8_t scanAvx2(const CandidatePlanes& planes, PaletteEntry target, uint8_t weight);
}  // namespace kernels

}  // namespace quorvan::palette
