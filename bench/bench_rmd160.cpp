// RIPEMD-160 of 1 MiB: ours against OpenSSL's, in the same run.
#include <benchmark/benchmark.h>
#include <openssl/ripemd.h>

#include <vector>

#include "data/rmd160.h"

// Both benchmarks hash the same pseudo-random megabyte, built from a fixed seed before the timed
// loop, so their bytes-per-second rates compare directly.
static std::vector<unsigned char> one_mib(void) {
  std::vector<unsigned char> bytes(1 << 20);
  uint32_t x = 12345;
  for (auto &b : bytes) {
    x = x * 1103515245u + 12345u;
    // The generator's low bits repeat soon (the lowest just alternates), so each byte takes bits
    // 16 to 23.
    b = (unsigned char)(x >> 16);
  }
  return bytes;
}

static void BM_rmd160_ours(benchmark::State &state) {
  auto bytes = one_mib();
  for (auto _ : state) {
    rmd160_ctx ctx;
    rmd160_init(&ctx);
    rmd160_update(&ctx, bytes.data(), bytes.size());
    rmd160_final(&ctx);
    benchmark::DoNotOptimize(ctx.digest);
  }
  // 2048 passes of 1048576 bytes already reach 2^31, so the product needs 64 bits.
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes.size());
}

static void BM_rmd160_openssl(benchmark::State &state) {
  auto bytes = one_mib();
  for (auto _ : state) {
    unsigned char digest[RIPEMD160_DIGEST_LENGTH];
    // Set-up and finish are timed here too, as in the loop above.
    RIPEMD160_CTX ctx;
    RIPEMD160_Init(&ctx);
    RIPEMD160_Update(&ctx, bytes.data(), bytes.size());
    RIPEMD160_Final(digest, &ctx);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes.size());
}

BENCHMARK(BM_rmd160_ours);
BENCHMARK(BM_rmd160_openssl);
BENCHMARK_MAIN();
