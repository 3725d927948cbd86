/*
 * Turns CPU accesses at an offset from A0000h into plane bytes, and keeps track of which of those
 * bytes live in conventional memory instead of video memory. Reads and writes pass through the
 * memory map, then the addressing (chain-4, odd/even or planar), then the read or write mode;
 * slot() finally picks where a plane byte is stored. Reads fill the latches that later writes
 * combine with, so the order of the two matters. The layout and window are cached, so
 * addressingChanged() has to run after the registers they derive from change.
 */
#include "platform/emulated/vga_memory.h"

#include <cstring>

namespace quorvan::emulated {

namespace {

constexpr uint32_t kWindowA000 = 0xA0000;

uint8_t expand(uint8_t bits, unsigned p) { return (bits >> p) & 1 ? 0xFF : 0x00; }

// Bits shifted out on the right return on the left: 81h rotated by 1 gives C0h.
uint8_t rotateRight(uint8_t v, unsigned n) { return n ? static_cast<uint8_t>((v >> n) | (v << (8 - n))) : v; }

}  // namespace

// Keeps pointers and references without owning them, and not the span's length. No window is in
// use until addressingChanged() or setVbeActive() derives one.
VgaMemory::VgaMemory(std::span<uint8_t> video, uint8_t* conventional, const VgaSequencer& sequencer,
                     const VgaGraphicsController& graphics)
    : planes_(video.data()), conventional_(conventional), sequencer_(sequencer), graphics_(graphics) {}

// Says whether at least one plane's byte at `o` is in the window; `o` must already be wrapped to
// 64 KB. The conditions must match those in slot(), or fetch() would read stale bytes from video
// memory.
bool VgaMemory::inWindow(uint32_t o) const {
    switch (layout_) {
        case Layout::Chain4: return (o & 3) == 0;
        case Layout::OddEven: return (o & 1) == 0 && o < 0x8000;
        case Layout::Plane0: return o < 0x8000;
        case Layout::None: break;
    }
    return false;
}

// Planes outside the window fall through to video memory. In odd/even layout at offset 2, planes 0
// and 1 are window bytes 2 and 3, while planes 2 and 3 are in storage.
uint8_t* VgaMemory::slot(unsigned p, uint32_t o) const {
    o &= 0xFFFF;
    switch (layout_) {
        case Layout::Chain4:
            if ((o & 3) == 0) return window_ + (o | p);
            break;
        case Layout::OddEven:
            if (p < 2 && (o & 1) == 0 && o < 0x8000) return window_ + (o | p);
            break;
        case Layout::Plane0:
            if (p == 0 && o < 0x8000) return window_ + o;
            break;
        case Layout::None:
            break;
    }
    return planes_ + storageIndex(p, o);
}

// Works on the current layout_ and window_, so a change of layout needs one call before they are
// replaced and one after.
void VgaMemory::moveWindow(bool toWindow) {
    auto move = [&](uint32_t w, unsigned p, uint32_t o) {
        uint8_t& stored = planes_[storageIndex(p, o)];
        if (toWindow) {
            window_[w] = stored;
        } else {
            stored = window_[w];
        }
    };
    switch (layout_) {
        case Layout::Chain4:
            // Window byte w is stored byte w.
            if (toWindow) {
                std::memcpy(window_, planes_, kPlaneSize);
            } else {
                std::memcpy(planes_, window_, kPlaneSize);
            }
            break;
        case Layout::OddEven:
            // Window byte 5 is plane 1 at offset 4, the same pairing as in slot().
            for (uint32_t w = 0; w < 0x8000; ++w) move(w, w & 1, w & ~1u);
            break;
        case Layout::Plane0:
            for (uint32_t w = 0; w < 0x8000; ++w) move(w, 0, w);
            break;
        case Layout::None:
            break;
    }
}

void VgaMemory::directWindow(Layout& layout, uint8_t*& window) const {
    layout = Layout::None;
    window = nullptr;
    uint8_t map = graphics_.memoryMap();
    if (vbeActive_) return;
    if (sequencer_.chain4()) {
        // Chain-4 mapped at B0000h or B8000h gets no direct window and goes through read() and
        // write().
        if (map <= 1) layout = Layout::Chain4, window = conventional_ + kWindowA000;
    } else if (map >= 2) {
        layout = sequencer_.oddEvenWrites() ? Layout::OddEven : Layout::Plane0;
        window = conventional_ + (map == 2 ? 0xB0000 : 0xB8000);
    }
}

void VgaMemory::setVbeActive(bool active) {
    // Even without a change of state, the registers may have changed, so the window is derived
    // again.
    if (active == vbeActive_) return addressingChanged();
    if (listener_) listener_(listenerContext_, true);
    vbeActive_ = active;
    directWindow(layout_, window_);
    if (listener_) listener_(listenerContext_, false);
}

void VgaMemory::addressingChanged() {
    Layout next;
    uint8_t* window;
    directWindow(next, window);
    if (next != layout_ || window != window_) {
        if (listener_) listener_(listenerContext_, true);
        // The old window's bytes must be saved before the new window is filled, since both may use
        // the same conventional memory.
        moveWindow(false);
        layout_ = next;
        window_ = window;
        moveWindow(true);
    }
    // Called even when nothing moved, because the trapped range can change while the layout stays
    // None: memory map 1 to 0 widens it from 10000h to 20000h bytes.
    if (listener_) listener_(listenerContext_, false);
}

void VgaMemory::trappedRange(uint32_t& start, uint32_t& length) const {
    static constexpr uint32_t kStart[4] = {0x00000, 0x00000, 0x10000, 0x18000};
    static constexpr uint32_t kLength[4] = {0x20000, 0x10000, 0x08000, 0x08000};
    start = length = 0;
    if (vbeActive_ || layout_ != Layout::None) return;
    const uint8_t map = graphics_.memoryMap();
    start = kStart[map];
    length = kLength[map];
}

void VgaMemory::clear() {
    // Bytes held in the window have to be cleared there as well, or the old picture would remain
    // visible.
    std::memset(planes_, 0, kSize);
    if (layout_ == Layout::Chain4) std::memset(window_, 0, kPlaneSize);
    if (layout_ == Layout::OddEven || layout_ == Layout::Plane0) std::memset(window_, 0, 0x8000);
}

bool VgaMemory::mapped(uint32_t offset, uint32_t& a) const {
    static constexpr uint32_t kStart[4] = {0x00000, 0x00000, 0x10000, 0x18000};
    static constexpr uint32_t kLength[4] = {0x20000, 0x10000, 0x08000, 0x08000};
    uint8_t map = graphics_.memoryMap();
    // The first test keeps the unsigned subtraction from wrapping. With map 3, offset 18010h gives
    // `a` = 10h.
    if (offset < kStart[map] || offset - kStart[map] >= kLength[map]) return false;
    a = offset - kStart[map];
    return true;
}

void VgaMemory::loadLatches(uint32_t o) { fetch(o, latches_.data()); }

uint8_t VgaMemory::read(uint32_t offset) {
    uint32_t a;
    // An unmapped read leaves the latches untouched.
    if (!mapped(offset, a)) return 0xFF;
    uint32_t o;
    unsigned plane;
    if (sequencer_.chain4()) {
        o = a & ~3u;
        plane = a & 3;
    } else if (graphics_.oddEvenReads()) {
        o = a & ~1u;
        // Read map bit 1 chooses the plane pair and the address's low bit the plane within it:
        // read map 2 at an odd address reads plane 3.
        plane = (graphics_.readMap() & 2) | (a & 1);
    } else {
        o = a;
        plane = graphics_.readMap();
    }
    loadLatches(o);
    if (graphics_.readMode() == 0) return latches_[plane];
    // Read mode 1: a bit is set where every plane that counts matches the
    // colour compare value.
    uint8_t result = 0xFF;
    // With no plane selected by colour don't care, the result stays FFh.
    for (unsigned p = 0; p < 4; ++p) {
        if ((graphics_.colorDontCare() >> p) & 1) result &= static_cast<uint8_t>(~(latches_[p] ^ expand(graphics_.colorCompare(), p)));
    }
    return result;
}

void VgaMemory::write(uint32_t offset, uint8_t value) {
    uint32_t a;
    if (!mapped(offset, a)) return;
    uint8_t planes = sequencer_.mapMask();
    uint32_t o = a;
    if (sequencer_.chain4()) {
        planes &= static_cast<uint8_t>(1u << (a & 3));
        o = a & ~3u;
    } else if (sequencer_.oddEvenWrites()) {
        // Odd addresses reach planes 1 and 3, even ones planes 0 and 2, as far as the map mask
        // allows.
        planes &= (a & 1) ? 0x0A : 0x05;
        o = a & ~1u;
    }
    if (!planes) return;

    const uint8_t rotated = rotateRight(value, graphics_.rotateCount());
    uint8_t mask = graphics_.bitMask();
    uint8_t data[4];
    switch (graphics_.writeMode()) {
        case 0:
            for (unsigned p = 0; p < 4; ++p)
                data[p] = (graphics_.enableSetReset() >> p) & 1 ? expand(graphics_.setReset(), p) : rotated;
            break;
        case 1:
            // The latches as they are: no function, no bit mask.
            for (unsigned p = 0; p < 4; ++p) {
                if ((planes >> p) & 1) *slot(p, o) = latches_[p];
            }
            return;
        case 2:
            for (unsigned p = 0; p < 4; ++p) data[p] = expand(value, p);
            break;
        default:  // 3: the rotated byte masks the bit mask; set/reset is the colour
            mask &= rotated;
            for (unsigned p = 0; p < 4; ++p) data[p] = expand(graphics_.setReset(), p);
            break;
    }
    // Mask bits at 0 keep the latch, which holds the last mapped read, not necessarily this
    // address. Data 0Fh, latch F0h and mask 3Ch store CCh under the replace function.
    for (unsigned p = 0; p < 4; ++p) {
        if (!((planes >> p) & 1)) continue;
        uint8_t latch = latches_[p];
        uint8_t d = data[p];
        switch (graphics_.logicalFunction()) {
            case 1: d &= latch; break;
            case 2: d |= latch; break;
            case 3: d ^= latch; break;
            default: break;
        }
        *slot(p, o) = static_cast<uint8_t>((d & mask) | (latch & ~mask));
    }
}

}  // namespace quorvan::emulated
