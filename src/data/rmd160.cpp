// RIPEMD-160 (little-endian words, two parallel lines of five rounds each).
#include "data/rmd160.h"

#include <cstdio>
#include <cstring>

// Hashes a byte stream in 64-byte blocks. A caller runs init, then update as often as there is
// input, then final; the context carries the chaining words, the byte count and the unfinished
// block between calls. Update turns each full block into sixteen words for rmd160_compress, which
// runs both lines through the rounds and folds them into the chaining words. Final sends its
// padding through update too, then writes the digest that digest_equals_hex can compare with
// hexadecimal text.
static inline uint32_t rol(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// F 1 picks y where a bit of x is set and z elsewhere; F 3 picks x where z is set and y elsewhere.
// F 4 falls through to the last return.
template <int F>
static inline uint32_t round_f(uint32_t x, uint32_t y, uint32_t z) {
  if constexpr (F == 0) return x ^ y ^ z;
  if constexpr (F == 1) return (x & y) | (~x & z);
  if constexpr (F == 2) return (x | ~y) ^ z;
  if constexpr (F == 3) return (x & z) | (y & ~z);
  return x ^ (y | ~z);
}

static const uint32_t k_left[5] = {0x00000000u, 0x5a827999u, 0x6ed9eba1u, 0x8f1bbcdcu, 0xa953fd4eu};
// Indexed by round, not by function: the right line runs the functions backwards, so k_right[0]
// goes with round_f<4>.
static const uint32_t k_right[5] = {0x50a28be6u, 0x5c4dd124u, 0x6d703ef3u, 0x7a6d76e9u, 0x00000000u};

// Each run of sixteen entries holds every index from 0 to 15 once, so a round takes in the whole
// block.
static const unsigned char r_left[80] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 7, 4, 13, 1, 10, 6, 15, 3, 12, 0, 9, 5,
    2, 14, 11, 8, 3, 10, 14, 4, 9, 15, 8, 1, 2, 7, 0, 6, 13, 11, 5, 12, 1, 9, 11, 10, 0, 8, 12, 4,
    13, 3, 7, 15, 14, 5, 6, 2, 4, 0, 5, 9, 7, 12, 2, 10, 14, 1, 3, 8, 11, 6, 15, 13};
static const unsigned char r_right[80] = {
    5, 14, 7, 0, 9, 2, 11, 4, 13, 6, 15, 8, 1, 10, 3, 12, 6, 11, 3, 7, 0, 13, 5, 10, 14, 15, 8, 12,
    4, 9, 1, 2, 15, 5, 1, 3, 7, 14, 6, 9, 11, 8, 12, 2, 10, 0, 4, 13, 8, 6, 4, 1, 3, 11, 15, 0,
    5, 12, 2, 13, 9, 7, 10, 14, 12, 15, 10, 4, 1, 5, 8, 7, 6, 2, 13, 14, 0, 3, 9, 11};
// Rotation counts are 5 to 15, which keeps both shifts in rol below 32; a count of 0 would shift
// by 32, which is undefined.
static const unsigned char s_left[80] = {
    11, 14, 15, 12, 5, 8, 7, 9, 11, 13, 14, 15, 6, 7, 9, 8, 7, 6, 8, 13, 11, 9, 7, 15, 7, 12, 15, 9,
    11, 7, 13, 12, 11, 13, 6, 7, 14, 9, 13, 15, 14, 8, 13, 6, 5, 12, 7, 5, 11, 12, 14, 15, 14, 15, 9, 8,
    9, 14, 5, 6, 8, 6, 5, 12, 9, 15, 5, 11, 6, 8, 13, 12, 5, 12, 13, 14, 11, 8, 5, 6};
static const unsigned char s_right[80] = {
    8, 9, 9, 11, 13, 15, 15, 5, 7, 7, 8, 11, 14, 14, 12, 6, 9, 13, 15, 7, 12, 8, 9, 11, 7, 7, 12, 7,
    6, 15, 13, 11, 9, 7, 15, 11, 8, 6, 6, 14, 12, 13, 5, 14, 13, 13, 7, 5, 15, 5, 8, 11, 14, 14, 6, 14,
    6, 9, 12, 9, 12, 5, 15, 8, 8, 5, 12, 9, 12, 5, 14, 6, 8, 13, 6, 5, 15, 13, 11, 11};

void rmd160_init(rmd160_ctx *ctx) {
  static const uint32_t initial[5] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u, 0xc3d2e1f0u};
  memcpy(ctx->h, initial, sizeof initial);
  ctx->length_low = ctx->length_high = 0;
  ctx->block_fill = 0;
  memset(ctx->block, 0, sizeof ctx->block);
  memset(ctx->digest, 0, sizeof ctx->digest);
}

// Sixteen steps of one round on both lines; the template parameter fixes the
// round so its function and constants fold into straight-line code.
template <int R>
static inline void rmd160_round(uint32_t v[10], const uint32_t x[16]) {
  uint32_t al = v[0], bl = v[1], cl = v[2], dl = v[3], el = v[4];
  uint32_t ar = v[5], br = v[6], cr = v[7], dr = v[8], er = v[9];
#pragma GCC unroll 16
  for (int i = 0; i < 16; i++) {
    // Round 1, step 0 gives j = 16: the left line takes word 7 and rotates by 7, the right takes
    // word 6 and rotates by 9.
    int j = R * 16 + i;
    uint32_t t = rol(al + round_f<R>(bl, cl, dl) + x[r_left[j]] + k_left[R], s_left[j]) + el;
    al = el;
    el = dl;
    dl = rol(cl, 10);
    cl = bl;
    bl = t;
    t = rol(ar + round_f<4 - R>(br, cr, dr) + x[r_right[j]] + k_right[R], s_right[j]) + er;
    ar = er;
    er = dr;
    dr = rol(cr, 10);
    cr = br;
    br = t;
  }
  v[0] = al, v[1] = bl, v[2] = cl, v[3] = dl, v[4] = el;
  v[5] = ar, v[6] = br, v[7] = cr, v[8] = dr, v[9] = er;
}

void rmd160_compress(rmd160_ctx *ctx, const uint32_t x[16]) {
  uint32_t v[10];
  for (int i = 0; i < 5; i++) v[i] = v[i + 5] = ctx->h[i];
  rmd160_round<0>(v, x);
  rmd160_round<1>(v, x);
  rmd160_round<2>(v, x);
  rmd160_round<3>(v, x);
  rmd160_round<4>(v, x);
  // Each new word mixes an old chaining word with one word from each line, shifted by one place.
  // The first sum waits in t because the old h[0] is still needed for h[4].
  uint32_t t = ctx->h[1] + v[2] + v[8];
  ctx->h[1] = ctx->h[2] + v[3] + v[9];
  ctx->h[2] = ctx->h[3] + v[4] + v[5];
  ctx->h[3] = ctx->h[4] + v[0] + v[6];
  ctx->h[4] = ctx->h[0] + v[1] + v[7];
  ctx->h[0] = t;
}

static void compress_block(rmd160_ctx *ctx, const unsigned char *block) {
  uint32_t words[16];
  // Building words from single bytes gives the same result on any host byte order and needs no
  // alignment of the input.
  for (int i = 0; i < 16; i++)
    words[i] = (uint32_t)block[4 * i] | (uint32_t)block[4 * i + 1] << 8 |
               (uint32_t)block[4 * i + 2] << 16 | (uint32_t)block[4 * i + 3] << 24;
  rmd160_compress(ctx, words);
}

void rmd160_update(rmd160_ctx *ctx, const void *bytes, size_t length) {
  const unsigned char *in = (const unsigned char *)bytes;
  uint64_t total = ((uint64_t)ctx->length_high << 32 | ctx->length_low) + length;
  ctx->length_low = (uint32_t)total;
  ctx->length_high = (uint32_t)(total >> 32);
  // Top up a pending block first. With 60 bytes held and 10 given, 4 complete the block and 6 go
  // on to the code below; if it stays short, all input is used up.
  if (ctx->block_fill) {
    size_t take = 64 - ctx->block_fill;
    if (take > length) take = length;
    memcpy(ctx->block + ctx->block_fill, in, take);
    ctx->block_fill += (uint32_t)take;
    in += take;
    length -= take;
    if (ctx->block_fill < 64) return;
    compress_block(ctx, ctx->block);
    ctx->block_fill = 0;
  }
  for (; length >= 64; in += 64, length -= 64) compress_block(ctx, in);
  memcpy(ctx->block, in, length);
  ctx->block_fill = (uint32_t)length;
}

void rmd160_final(rmd160_ctx *ctx) {
  // Taken before padding, since the update calls below add the padding to the length too.
  uint64_t bits = ((uint64_t)ctx->length_high << 32 | ctx->length_low) * 8u;
  unsigned char pad[72] = {0x80};
  // Padding ends at byte 56 of a block, leaving 8 for the length. A fill of 55 takes 1 byte; a
  // fill of 56 takes 64 and spills into another block.
  size_t pad_length = (ctx->block_fill < 56 ? 56 : 120) - ctx->block_fill;
  unsigned char length_bytes[8];
  for (int i = 0; i < 8; i++) length_bytes[i] = (unsigned char)(bits >> (8 * i));
  uint32_t low = ctx->length_low, high = ctx->length_high;
  rmd160_update(ctx, pad, pad_length);
  rmd160_update(ctx, length_bytes, 8);
  ctx->length_low = low;
  ctx->length_high = high;
  for (int i = 0; i < 5; i++)
    for (int b = 0; b < 4; b++) ctx->digest[4 * i + b] = (unsigned char)(ctx->h[i] >> (8 * b));
}

int digest_equals_hex(const char *hex, const unsigned char digest[20]) {
  for (int i = 0; i < 20; i++) {
    unsigned value = 0;
    // The second digit is read only when the first is not the terminator; an empty pair does not
    // scan, so an empty string never matches.
    char pair[3] = {hex[2 * i], hex[2 * i] ? hex[2 * i + 1] : '\0', '\0'};
    if (sscanf(pair, "%2x", &value) != 1 || value != digest[i]) return 0;
  }
  return 1;
}
