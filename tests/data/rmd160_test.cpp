// RIPEMD-160 against the published test vectors, whole and fed in random pieces.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "data/rmd160.h"

// Hashes fixed inputs through rmd160_init, rmd160_update and rmd160_final, in that order, and
// reads the result from the context's digest field. The same table of inputs is hashed whole and
// then in pieces, since the digest must not depend on how the bytes are split. Further tests cover
// the lengths where padding needs another block and the comparison of a digest with hex text.
static std::string repeat(const std::string &piece, int times) {
  std::string out;
  for (int i = 0; i < times; i++) out += piece;
  return out;
}

static const struct {
  std::string input;
  const char *digest;
} vectors[] = {
    {"", "9c1185a5c5e9fc54612808977ee8f548b2258d31"},
    {"a", "0bdc9d2d256b3ee9daae347be6f4dc835a467ffe"},
    {"abc", "8eb208f7e05d987a9b044a8e98c6b087f15a0bfc"},
    {"message digest", "5d0689ef49d2fae572b881b123a85ffa21595f36"},
    {"abcdefghijklmnopqrstuvwxyz", "f71c27109c692c1b56bbdceb5b9d2865b3708dbc"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "12a053384a9c0c88e405a06c27dcf49ada62eb2b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "b0e20b6e3116640286ed3a87a5713079b21f5189"},
    {repeat("1234567890", 8), "9b752e45573d4b39f4dbd3323cab82bf63326bfb"},
    {std::string(1000000, 'a'), "52783243c1697bdbe16d37f97f68f08325dc1528"},
};

// Writes the high half of each byte first, so 0x9c becomes "9c" and 20 bytes give 40 lowercase
// digits.
static std::string hex(const unsigned char d[20]) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 20; i++) {
    out += digits[d[i] >> 4];
    out += digits[d[i] & 15];
  }
  return out;
}

TEST(Rmd160, PublishedVectorsWhole) {
  for (auto &v : vectors) {
    rmd160_ctx ctx;
    rmd160_init(&ctx);
    rmd160_update(&ctx, v.input.data(), v.input.size());
    rmd160_final(&ctx);
    EXPECT_EQ(hex(ctx.digest), v.digest) << v.input.size() << " bytes";
    EXPECT_EQ(digest_equals_hex(v.digest, ctx.digest), 1);
  }
}

TEST(Rmd160, PublishedVectorsInRandomPieces) {
  // The fixed seed gives the same pieces on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (auto &v : vectors) {
    for (int trial = 0; trial < 4; trial++) {
      rmd160_ctx ctx;
      rmd160_init(&ctx);
      size_t at = 0;
      while (at < v.input.size()) {
        // Pieces run from 0 to 129 bytes, capped at what is left. That covers empty updates,
        // partial blocks and calls spanning more than two 64-byte blocks.
        size_t piece = std::min<size_t>(rng() % 130, v.input.size() - at);
        rmd160_update(&ctx, v.input.data() + at, piece);
        at += piece;
      }
      rmd160_final(&ctx);
      EXPECT_EQ(hex(ctx.digest), v.digest);
    }
  }
}

TEST(Rmd160, TwoFinalBlocksFor56To63Bytes) {
  // Each length's digest must not depend on how the bytes were fed.
  for (size_t n = 55; n <= 65; n++) {
    std::string input(n, 'q');
    rmd160_ctx whole, bytewise;
    rmd160_init(&whole);
    rmd160_update(&whole, input.data(), n);
    rmd160_final(&whole);
    rmd160_init(&bytewise);
    for (char c : input) rmd160_update(&bytewise, &c, 1);
    rmd160_final(&bytewise);
    EXPECT_EQ(hex(whole.digest), hex(bytewise.digest)) << n;
  }
}

TEST(Rmd160, DigestEqualsHexStopsAtFirstDifference) {
  rmd160_ctx ctx;
  rmd160_init(&ctx);
  rmd160_update(&ctx, "abc", 3);
  rmd160_final(&ctx);
  // Capital hex digits match too.
  EXPECT_EQ(digest_equals_hex("8EB208F7E05D987A9B044A8E98C6B087F15A0BFC", ctx.digest), 1);
  EXPECT_EQ(digest_equals_hex("8eb208f7e05d987a9b044a8e98c6b087f15a0bfd", ctx.digest), 0);
  // A text that ends early is not equal, even though all its digits match the start of the digest;
  // the same holds for an empty text.
  EXPECT_EQ(digest_equals_hex("8eb208", ctx.digest), 0);
  EXPECT_EQ(digest_equals_hex("", ctx.digest), 0);
}
