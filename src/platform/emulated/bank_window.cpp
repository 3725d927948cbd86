/*
 * Keeps the window and one bank of video memory equal by comparing both with a shadow copy. Either
 * side may be written between calls; the differences wait for the next sync. A change of bank runs
 * sync before load, because sync finds its video bytes through bank_.
 */
#include "platform/emulated/bank_window.h"

#include <cstring>

namespace quorvan::emulated {

namespace {

// Blocks compared at a time; only blocks that differ are looked at byte by
// byte.
constexpr uint32_t kBlock = 64;

}  // namespace

BankWindow::BankWindow(uint8_t* window, std::span<uint8_t> video) : window_(window), video_(video) {}

void BankWindow::enable(uint32_t bank) {
    if (enabled_) sync();
    // An out-of-range bank falls back to 0 here, whereas select refuses it.
    bank_ = bank < bankCount() ? bank : 0;
    enabled_ = true;
    load();
}

void BankWindow::disable() {
    if (!enabled_) return;
    sync();
    enabled_ = false;
    shadow_.clear();
    shadow_.shrink_to_fit();
}

bool BankWindow::select(uint32_t bank) {
    if (bank >= bankCount()) return false;
    if (!enabled_) return false;
    sync();
    bank_ = bank;
    load();
    return true;
}

void BankWindow::load() {
    const uint8_t* source = video_.data() + uint64_t{bank_} * kSize;
    // Shadow and window start from the same bytes, so an immediate sync finds nothing to move.
    shadow_.assign(source, source + kSize);
    std::memcpy(window_, source, kSize);
}

void BankWindow::sync() {
    if (!enabled_) return;
    uint8_t* video = video_.data() + uint64_t{bank_} * kSize;
    uint8_t* shadow = shadow_.data();
    for (uint32_t block = 0; block < kSize; block += kBlock) {
        uint8_t* w = window_ + block;
        uint8_t* s = shadow + block;
        uint8_t* v = video + block;
        if (std::memcmp(w, s, kBlock) == 0 && std::memcmp(v, s, kBlock) == 0) continue;
        for (uint32_t i = 0; i < kBlock; ++i) {
            // With shadow 5, window 7 and video 9, all three become 7.
            if (w[i] != s[i]) {
                s[i] = w[i];
                v[i] = w[i];
            } else if (v[i] != s[i]) {
                s[i] = v[i];
                w[i] = v[i];
            }
        }
    }
}

}  // namespace quorvan::emulated
