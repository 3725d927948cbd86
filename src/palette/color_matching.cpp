#include "palette/color_matching.h"

#include "frame/library_state.h"
#include "palette/nearest_scan.h"

namespace quorvan::palette {

namespace {

// The candidates of the current palette, split once for a run of scans. The
// matchings never change the palette, so one split serves a whole CALCPAL.
class Matcher {
public:
    Matcher() : s_(state()) { splitPlanes(s_.palette, planes_); }

    void matchUser(uint8_t k) {
        if (int16_t{k} > s_.lastUserColor) return;
        s_.userMap[k] = scan(s_.userPalette[k], userWeight(s_.palette[k]));
    }

    void matchRemap(uint8_t k) {
        s_.remapTable[k] = scan(s_.previousPalette[k], remapWeight(s_.palette[k]));
        matchUser(k);
    }

private:
    uint8_t scan(PaletteEntry target, uint8_t weight) {
        const uint8_t choice = scanNearest(planes_, target, weight);
        // The scan leaves its position at the last candidate and that
        // candidate's product in the shared scratch.
        s_.scratchIndex = 255;
        s_.scratchDistance = static_cast<int16_t>(weightedProduct(s_.palette[255], target, weight));
        return choice;
    }

    LibraryState& s_;
    CandidatePlanes planes_;
};

}  // namespace

void MATCHUSER(uint8_t k) { Matcher().matchUser(k); }

void MATCHREMAP(uint8_t k) { Matcher().matchRemap(k); }

void matchAll() {
    Matcher matcher;
    for (int k = 0; k < 256; ++k) matcher.matchRemap(static_cast<uint8_t>(k));
}

void matchUserColors(int count) {
    if (count <= 0) return;
    Matcher matcher;
    for (int k = 0; k < count && k < 256; ++k) matcher.matchUser(static_cast<uint8_t>(k));
}

}  // namespace quorvan::palette
