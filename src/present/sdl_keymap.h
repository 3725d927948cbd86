// SDL's scan codes (USB usage numbers) as PC scan codes of set 1.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace quorvan::present {

// The set-1 make code, E0-prefixed keys with 0x100 added, Pause 0x145; 0 for
// keys a PC keyboard does not have.
uint16_t pcScanCode(SDL_Scancode code);

}  // namespace quorvan::present
