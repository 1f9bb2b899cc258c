// Server datagrams come from anywhere on the network: any bytes must parse
// without reading past the datagram, and what is parsed must stay in its tables.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/net_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static net_server_packet packet;
  // A copy of exactly the datagram's size, so the sanitizer catches any read past it.
  uint8_t *copy = (uint8_t *)malloc(size ? size : 1);
  memcpy(copy, data, size);
  int length = size > 2 * net_datagram_max ? 2 * net_datagram_max : (int)size;
  if (net_parse_server_packet(&packet, copy, length)) {
    if (packet.record_count < 0 || packet.record_count > net_gate_records_max) abort();
    if (packet.type == net_packet_world_state && packet.record_count > net_world_records_max) abort();
    if (packet.text_length < 0 || packet.text_length >= (int)sizeof packet.text) abort();
    if (packet.text[packet.text_length] != 0) abort();
    if (packet.type == net_packet_rider_info || packet.type == net_packet_start) {
      char *fields[net_rider_info_texts];
      char number[4];
      net_rider_info_split(packet.text, fields, number);
      if (strlen(number) > 3) abort();
    }
  }
  free(copy);
  return 0;
}
