// The receiving half of reliable delivery: the server repeats a message until
// its acknowledgement arrives, so copies come again and must not act twice.
#include "game/net_protocol.h"

void net_reliable_reset(net_reliable_receiver *receiver) { receiver->next_expected = 0; }

int net_reliable_receive(net_reliable_receiver *receiver, uint32_t sequence, uint32_t slot,
                         uint32_t conn_id, uint8_t *ack) {
  // A lost acknowledgement makes the server resend, so every copy is answered.
  net_build_ack(ack, slot, conn_id, sequence);
  if (sequence != receiver->next_expected) return 0;
  receiver->next_expected++;
  return 1;
}
