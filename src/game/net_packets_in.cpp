// The one parser of server datagrams. Every field is read only after the length
// has been checked, since the datagram comes from outside.
#include <cstring>

#include "game/net_protocol.h"

// Bytes each server type needs before its variable part; 0 = not a packet the
// client handles.
static const int net_fixed_length[19] = {
    0,   // 0 hello (client only)
    1,   // 1 server full
    13,  // 2 accept
    0,   // 3
    37,  // 4 race
    0,   // 5
    9,   // 6 rider info
    0,   // 7
    9,   // 8 start
    0,   // 9
    13,  // 10 time
    17,  // 11 world state
    0,   // 12
    5,   // 13 value
    5,   // 14 new race
    1,   // 15 disconnect
    1,   // 16 message
    6,   // 17 reliable message
    5,   // 18 acknowledgement
};

static void net_take_text(net_server_packet *packet, const uint8_t *data, int from, int length) {
  packet->text_length = length - from;
  memcpy(packet->text, data + from, (size_t)packet->text_length);
  packet->text[packet->text_length] = 0;
}

// Counts the records wholly inside the datagram; an announced count beyond them
// is cut there, at the first missing record.
static int net_records_held(net_server_packet *packet, const uint8_t *data, int from, int length,
                            int record_size) {
  packet->records_announced = net_get32(data + from - 4);
  uint32_t room = (uint32_t)((length - from) / record_size);
  packet->records_cut = packet->records_announced > room;
  packet->record_count = (int)(packet->records_cut ? room : packet->records_announced);
  return packet->record_count;
}

static void net_parse_world_state(net_server_packet *packet, const uint8_t *data, int length) {
  packet->race_id = net_get32(data + 1);
  packet->server_tick = net_get32(data + 5);
  packet->echo = net_get32(data + 9);
  int count = net_records_held(packet, data, 17, length, net_world_record_size);
  for (int i = 0; i < count; i++) {
    const uint8_t *r = data + 17 + i * net_world_record_size;
    net_world_record *w = &packet->world[i];
    uint32_t slot_and_ping = net_get32(r);
    w->slot = slot_and_ping & 63;
    w->ping = slot_and_ping >> 6;
    w->tick = net_get32(r + 4);
    memcpy(w->frame, r + 8, rider_frame_size_v5);
  }
}

// 0 when a sub-type needs more than the datagram holds.
static int net_parse_reliable(net_server_packet *packet, const uint8_t *data, int length) {
  packet->sequence = net_get32(data + 1);
  packet->sub_type = data[5];
  if (packet->sub_type == net_reliable_text) {
    net_take_text(packet, data, 6, length);
  } else if (packet->sub_type == net_reliable_gate_report) {
    if (length < 14) return 0;
    packet->race_id = net_get32(data + 6);
    int count = net_records_held(packet, data, 14, length, net_gate_record_size);
    for (int i = 0; i < count; i++) {
      const uint8_t *r = data + 14 + i * net_gate_record_size;
      packet->gates[i].slot = net_get32(r);
      packet->gates[i].gate_index = net_get32(r + 4);
      packet->gates[i].tick = net_get32(r + 8);
    }
  }
  return 1;
}

int net_parse_server_packet(net_server_packet *packet, const uint8_t *data, int length) {
  memset(packet, 0, sizeof *packet);
  packet->type = -1;
  if (length < 1 || length > net_datagram_max || data[0] > 18) return 0;
  int type = data[0];
  int fixed = net_fixed_length[type];
  if (fixed == 0 || length < fixed) return 0;
  packet->type = type;
  switch (type) {
    case net_packet_accept:
      packet->slot = net_get32(data + 1);
      packet->conn_id = net_get32(data + 5);
      packet->version = net_get32(data + 9);
      break;
    case net_packet_race:
      packet->race_id = net_get32(data + 1);
      packet->time_limit = net_get32(data + 5);
      packet->laps = net_get32(data + 9);
      packet->gate_delay = net_get32(data + 13);
      memcpy(packet->digest, data + 17, sizeof packet->digest);
      net_take_text(packet, data, 37, length);
      break;
    case net_packet_rider_info:
    case net_packet_start:
      packet->race_id = net_get32(data + 1);
      packet->slot = net_get32(data + 5);
      net_take_text(packet, data, 9, length);
      break;
    case net_packet_time:
      packet->race_id = net_get32(data + 1);
      packet->server_tick = net_get32(data + 5);
      packet->echo = net_get32(data + 9);
      break;
    case net_packet_world_state:
      net_parse_world_state(packet, data, length);
      break;
    case net_packet_value:
      packet->value = net_get32(data + 1);
      break;
    case net_packet_new_race:
      packet->race_id = net_get32(data + 1);
      break;
    case net_packet_message:
      net_take_text(packet, data, 1, length);
      break;
    case net_packet_reliable:
      if (!net_parse_reliable(packet, data, length)) {
        packet->type = -1;
        return 0;
      }
      break;
    case net_packet_ack:
      packet->sequence = net_get32(data + 1);
      break;
  }
  return 1;
}
