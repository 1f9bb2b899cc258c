// MT19937, twisting one word per draw; the output equals the reference generator's.
#include "data/mt19937.h"

// Index 625 marks a generator never seeded; its first draw seeds it with the
// reference generator's default seed.
mt_state mt_global = {{5489u}, 625};

void mt_seed(uint32_t seed) {
  mt_global.words[0] = seed;
  for (uint32_t i = 1; i < 624; i++) {
    uint32_t prev = mt_global.words[i - 1];
    mt_global.words[i] = 1812433253u * (prev ^ (prev >> 30)) + i;
  }
  mt_global.index = 624;
}

uint32_t mt_next(void) {
  if (mt_global.index > 624) mt_seed(5489u);
  if (mt_global.index > 623) mt_global.index = 0;
  int i = mt_global.index;
  uint32_t *w = mt_global.words;
  uint32_t y = (w[i] & 0x80000000u) | (w[(i + 1) % 624] & 0x7fffffffu);
  w[i] = w[(i + 397) % 624] ^ (y >> 1) ^ ((y & 1u) ? 0x9908b0dfu : 0u);
  mt_global.index = i + 1;
  uint32_t z = w[i];
  z ^= z >> 11;
  z ^= (z << 7) & 0x9d2c5680u;
  z ^= (z << 15) & 0xefc60000u;
  z ^= z >> 18;
  return z;
}
