// The game's one MT19937 generator: race start seeds it, robots and roost draw.
#pragma once

#include <cstdint>

struct mt_state {
  uint32_t words[624];
  int index;  // 0..624
};

extern mt_state mt_global;

void mt_seed(uint32_t seed);
uint32_t mt_next(void);
