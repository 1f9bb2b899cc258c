// RIPEMD-160, used for the start-up data check, the track digest and the network.
#pragma once

#include <cstddef>
#include <cstdint>

struct rmd160_ctx {
  uint32_t h[5];             // chaining words
  uint32_t length_low;       // bytes fed so far, low word
  uint32_t length_high;      // bytes fed so far, high word
  unsigned char block[64];   // pending input
  uint32_t block_fill;       // bytes in block
  unsigned char digest[20];  // written by rmd160_final
};

void rmd160_init(rmd160_ctx *ctx);
void rmd160_update(rmd160_ctx *ctx, const void *bytes, size_t length);
void rmd160_final(rmd160_ctx *ctx);
void rmd160_compress(rmd160_ctx *ctx, const uint32_t words[16]);

// 1 when the 40 hexadecimal digits name exactly the 20-byte digest.
int digest_equals_hex(const char *hex, const unsigned char digest[20]);
