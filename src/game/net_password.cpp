// The password proof of the client info: the server checks it against the
// connection id it handed out, so the password itself never travels.
#include <cstring>

#include "data/rmd160.h"
#include "game/net_protocol.h"

uint32_t net_password_proof(const char *password, uint32_t conn_id) {
  if (!password) return 0;
  uint8_t id[4];
  net_put32(id, conn_id);
  rmd160_ctx ctx;
  rmd160_init(&ctx);
  rmd160_update(&ctx, password, strlen(password));
  rmd160_update(&ctx, id, sizeof id);
  rmd160_final(&ctx);
  // The server reads the first digest word big-endian; written little-endian it
  // lands reversed in the packet.
  const uint8_t *d = ctx.digest;
  return (uint32_t)d[0] << 24 | (uint32_t)d[1] << 16 | (uint32_t)d[2] << 8 | d[3];
}
