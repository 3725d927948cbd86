/*
 * Picks, out of 256 candidates, the one whose weighted distance from a target colour is least.
 * splitPlanes lays a palette out by component, userWeight or remapWeight gives a factor, and
 * scanNearest hands both to the kernel settled on its first call. weightedProduct defines the
 * arithmetic, wrap included, that the vector kernels have to match.
 */
#include "palette/nearest_scan.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/cpu_features.h"

namespace quorvan::palette {

// Reads 256 entries and copies them, so the planes must be split again after the palette changes.
void splitPlanes(const PaletteEntry* palette, CandidatePlanes& planes) {
    for (int i = 0; i < 256; ++i) {
        planes.red[i] = palette[i].red;
        planes.green[i] = palette[i].green;
        planes.blue[i] = palette[i].blue;
    }
}

// The sum d reaches at most 10 * 255 = 2550, so a product can pass 16 bits: weight 31 gives 79050,
// kept as 13514. Dropping the mask would change which candidate wins.
uint16_t weightedProduct(PaletteEntry candidate, PaletteEntry target, uint8_t weight) {
    auto delta = [](uint8_t a, uint8_t b) { return static_cast<unsigned>(a > b ? a - b : b - a); };
    unsigned d = 3 * delta(target.red, candidate.red) + 5 * delta(target.green, candidate.green) +
                 2 * delta(target.blue, candidate.blue);
    return static_cast<uint16_t>((weight * d) & 0xFFFFu);
}

static unsigned largestComponent(PaletteEntry e) { return std::max({e.red, e.green, e.blue}); }

// The added 2 keeps the weight above zero even for a black entry, so differences still count.
uint8_t userWeight(PaletteEntry current) { return static_cast<uint8_t>(largestComponent(current) / 16 + 2); }

// With a largest component below 8 this is 0: every product is then 0 and the scan returns index
// 0. For 63 it is 126 / 16 = 7.
uint8_t remapWeight(PaletteEntry current) { return static_cast<uint8_t>((2 * largestComponent(current)) / 16); }

namespace kernels {

uint8_t scanPortable(const CandidatePlanes& planes, PaletteEntry target, uint8_t weight) {
    uint16_t best = 10000;
    uint8_t choice = 0;
    for (int i = 0; i < 256; ++i) {
        const PaletteEntry candidate{planes.red[i], planes.green[i], planes.blue[i]};
        const uint16_t product = weightedProduct(candidate, target, weight);
        if (product < best) {
            best = product;
            choice = static_cast<uint8_t>(i);
        }
    }
    return choice;
}

}  // namespace kernels

bool kernelAvailable(ScanKernel kernel) {
    switch (kernel) {
        case ScanKernel::Portable: return true;
        case ScanKernel::Sse2: return cpuHas(CpuFeature::Sse2);
        case ScanKernel::Avx2: return cpuHas(CpuFeature::Avx2);
        case ScanKernel::Neon: return cpuHas(CpuFeature::Neon);
    }
    return false;
}

ScanKernel preferredKernel() {
    // Evaluated once, so changing the environment variable later has no effect.
    static const ScanKernel chosen = [] {
        const char* setting = std::getenv("QUORVAN_PORTABLE_SCAN");
        if (setting && std::strcmp(setting, "1") == 0) return ScanKernel::Portable;
        if (cpuHas(CpuFeature::Neon)) return ScanKernel::Neon;
        if (cpuHas(CpuFeature::Avx2)) return ScanKernel::Avx2;
        if (cpuHas(CpuFeature::Sse2)) return ScanKernel::Sse2;
        return ScanKernel::Portable;
    }();
    return chosen;
}

// Does not test the processor itself; the caller has to ask kernelAvailable first.
uint8_t scanNearestWith(ScanKernel kernel, const CandidatePlanes& planes, PaletteEntry target, uint8_t weight) {
    switch (kernel) {
#ifdef QUORVAN_ARM64
        case ScanKernel::Neon: return kernels::scanNeon(planes, target, weight);
#else
        case ScanKernel::Neon: break;
#endif
        case ScanKernel::Avx2: return kernels::scanAvx2(planes, target, weight);
        case ScanKernel::Sse2: return kernels::scanSse2(planes, target, weight);
        case ScanKernel::Portable: break;
    }
    return kernels::scanPortable(planes, target, weight);
}

uint8_t scanNearest(const CandidatePlanes& planes, PaletteEntry target, uint8_t weight) {
    using Kernel = uint8_t (*)(const CandidatePlanes&, PaletteEntry, uint8_t);
    static const Kernel kernel = [] {
        switch (preferredKernel()) {
#ifdef QUORVAN_ARM64
            case ScanKernel::Neon: return &kernels::scanNeon;
#else
            case ScanKernel::Neon: break;
#endif
            case ScanKernel::Avx2: return &kernels::scanAvx2;
            case ScanKernel::Sse2: return &kernels::scanSse2;
            case ScanKernel::Portable: break;
        }
        return &kernels::scanPortable;
    }();
    return kernel(planes, target, weight);
}

}  // namespace quorvan::palette
