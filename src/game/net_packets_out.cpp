// Builders of the datagrams the client sends the race server. Each writes the
// whole datagram, reserved bytes as 0, and returns its length.
#include <cstring>

#include "game/net_protocol.h"

// Lays the client's datagrams out in layers. Type, slot and connection id fill bytes 0 to 8, most
// packets then carry one 32-bit value at byte 9, and reliable messages add a sub-type at byte 13.
// The static helpers build these layers and the public builders append their own fields at the
// fixed offsets that follow. No state is kept between calls, so the caller supplies slot, ids and
// sequence each time, along with a buffer of the promised size. Numbers are split by shifts, which
// makes the bytes the same on any host.
void net_put32(uint8_t *p, uint32_t value) {
  p[0] = (uint8_t)value;
  p[1] = (uint8_t)(value >> 8);
  p[2] = (uint8_t)(value >> 16);
  p[3] = (uint8_t)(value >> 24);
}

// Each byte is widened before its shift: a plain uint8_t would become a signed int, and 0x80 or
// more shifted by 24 would not fit in it. Bytes 78 56 34 12 (hex) give 0x12345678.
uint32_t net_get32(const uint8_t *p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// Type, slot and connection id open every packet but the hello.
static void net_put_header(uint8_t *out, int type, uint32_t slot, uint32_t conn_id) {
  out[0] = (uint8_t)type;
  net_put32(out + 1, slot);
  net_put32(out + 5, conn_id);
}

// Null text counts as empty. The length is counted in bytes and no NUL is written, so the end of
// the datagram marks the end of the text.
static int net_put_text(uint8_t *out, const char *text, size_t most) {
  size_t length = text ? strnlen(text, most) : 0;
  memcpy(out, text ? text : "", length);
  return (int)length;
}

int net_build_hello(uint8_t *out, int has_password) {
  // Clearing also sets byte 0 to the hello's type, 0; bytes 2 to 8 stay 0.
  memset(out, 0, 13);
  out[1] = has_password ? 1 : 0;
  net_put32(out + 9, net_hello_magic);
  return 13;
}

int net_build_client_info(uint8_t *out, uint32_t slot, uint32_t conn_id, const char *password,
                          const char *rider_text) {
  // Must come before the fields, or it would wipe them. Bytes 13 to 40 stay 0, and the text after
  // them needs no clearing.
  memset(out, 0, 41);
  net_put_header(out, net_packet_client_info, slot, conn_id);
  net_put32(out + 9, net_password_proof(password, conn_id));
  // At the longest, 41 + 981 = 1022 bytes, within net_datagram_max.
  return 41 + net_put_text(out + 41, rider_text, net_client_info_text_max);
}

// The value is a race id for most callers, but a sequence number for reliable messages and
// acknowledgements.
static int net_build_race_packet(uint8_t *out, int type, uint32_t slot, uint32_t conn_id,
                                 uint32_t value) {
  net_put_header(out, type, slot, conn_id);
  net_put32(out + 9, value);
  return 13;
}

int net_build_track_ack(uint8_t *out, uint32_t slot, uint32_t conn_id, uint32_t race_id) {
  return net_build_race_packet(out, net_packet_track_ack, slot, conn_id, race_id);
}

int net_build_rider_ack(uint8_t *out, uint32_t slot, uint32_t conn_id, uint32_t race_id,
                        uint32_t last_rider_index) {
  // The returned 13 is ignored, since the extra field goes at that fixed offset.
  net_build_race_packet(out, net_packet_rider_ack, slot, conn_id, race_id);
  net_put32(out + 13, last_rider_index);
  return 17;
}

int net_build_ready(uint8_t *out, uint32_t slot, uint32_t conn_id, uint32_t race_id) {
  return net_build_race_packet(out, net_packet_ready, slot, conn_id, race_id);
}

int net_build_bike_state(uint8_t *out, uint32_t slot, uint32_t conn_id, uint32_t race_id,
                         uint32_t server_tick, uint32_t client_tick,
                         const uint8_t frame[rider_frame_size_v5]) {
  net_build_race_packet(out, net_packet_bike_state, slot, conn_id, race_id);
  net_put32(out + 13, server_tick);
  net_put32(out + 17, client_tick);
  // The frame is copied as raw bytes, so it must already be in its wire form.
  memcpy(out + 21, frame, rider_frame_size_v5);
  return 21 + rider_frame_size_v5;
}

int net_build_restart_request(uint8_t *out, uint32_t slot, uint32_t conn_id) {
  // A constant 1 stands where the related packets carry a race id.
  return net_build_race_packet(out, net_packet_restart_request, slot, conn_id, 1);
}

int net_build_restart(uint8_t *out, uint32_t slot, uint32_t conn_id, uint32_t new_race_id) {
  return net_build_race_packet(out, net_packet_restart, slot, conn_id, new_race_id);
}

int net_build_disconnect(uint8_t *out, uint32_t slot, uint32_t conn_id) {
  net_put_header(out, net_packet_disconnect, slot, conn_id);
  return 9;
}

// Returns 14, the offset at which the sub-type's own body starts.
static int net_build_reliable(uint8_t *out, uint32_t slot, uint32_t conn_id, uint32_t sequence,
                              int sub_type) {
  net_build_race_packet(out, net_packet_reliable, slot, conn_id, sequence);
  out[13] = (uint8_t)sub_type;
  return 14;
}

int net_build_reliable_rider_info(uint8_t *out, uint32_t slot, uint32_t conn_id,
                                  uint32_t sequence, const char *rider_text) {
  int length = net_build_reliable(out, slot, conn_id, sequence, net_reliable_rider_info);
  return length + net_put_text(out + length, rider_text, net_reliable_rider_info_max);
}

int net_build_reliable_chat(uint8_t *out, uint32_t slot, uint32_t conn_id, uint32_t sequence,
                            const char *line) {
  int length = net_build_reliable(out, slot, conn_id, sequence, net_reliable_text);
  return length + net_put_text(out + length, line, net_chat_max);
}

int net_build_reliable_gate_report(uint8_t *out, uint32_t slot, uint32_t conn_id,
                                   uint32_t sequence, uint32_t race_id, uint32_t gate_index,
                                   uint32_t tick) {
  // The body is three numbers at 14, 18 and 22, hence the fixed length of 26.
  net_build_reliable(out, slot, conn_id, sequence, net_reliable_gate_report);
  net_put32(out + 14, race_id);
  net_put32(out + 18, gate_index);
  net_put32(out + 22, tick);
  return 26;
}

int net_build_ack(uint8_t *out, uint32_t slot, uint32_t conn_id, uint32_t sequence) {
  return net_build_race_packet(out, net_packet_ack, slot, conn_id, sequence);
}
