// The race-server datagrams both ways, byte by byte: builders for what the client
// sends, one parser for what the server sends, the rider-info text, the password
// proof, the receiving half of reliable delivery and "host[:port]" parsing.
// Every multi-byte number on the wire is 32 bits, little-endian.
#pragma once

#include <cstdint>

#include "sim/net_race_state.h"
#include "sim/rider_frame.h"

inline constexpr int net_default_port = 19800;
inline constexpr int net_datagram_max = 1023;     // the most the client reads or sends
inline constexpr int net_protocol_version = 4;    // what the server's accept must carry
inline constexpr int net_hello_magic = 3;         // bytes 9..12 of the hello
inline constexpr int net_client_info_text_max = 981;
inline constexpr int net_reliable_rider_info_max = 464;
inline constexpr int net_chat_max = 466;
inline constexpr int net_world_record_size = 47;  // slot and ping, tick, frame
inline constexpr int net_gate_record_size = 12;   // slot, gate index, tick
inline constexpr int net_world_records_max = (net_datagram_max - 17) / net_world_record_size;
inline constexpr int net_gate_records_max = (net_datagram_max - 14) / net_gate_record_size;

// Byte 0 of every datagram. Client and server reuse some numbers for different
// packets; the direction says which is meant.
enum {
  net_packet_hello = 0,
  net_packet_server_full = 1,
  net_packet_accept = 2,
  net_packet_client_info = 3,
  net_packet_race = 4,
  net_packet_track_ack = 5,
  net_packet_rider_info = 6,
  net_packet_rider_ack = 7,
  net_packet_start = 8,
  net_packet_ready = 9,
  net_packet_time = 10,
  net_packet_bike_state = 11,   // client to server
  net_packet_world_state = 11,  // server to client
  net_packet_restart_request = 13,
  net_packet_value = 13,        // server to client
  net_packet_restart = 14,
  net_packet_new_race = 14,     // server to client
  net_packet_disconnect = 15,
  net_packet_message = 16,
  net_packet_reliable = 17,
  net_packet_ack = 18,
};

// Byte 13 (client) or byte 5 (server) of a reliable message.
enum {
  net_reliable_rider_info = 3,
  net_reliable_text = 19,
  net_reliable_gate_report = 21,
};

void net_put32(uint8_t *p, uint32_t value);
uint32_t net_get32(const uint8_t *p);

// Client to server. Each writes into out (room for net_datagram_max bytes) and
// returns the datagram's length. slot and conn_id are the accept's, race_id the
// current race's.
int net_build_hello(uint8_t *out, int has_password);
// The text is cut at net_client_info_text_max bytes; password may be null.
int net_build_client_info(uint8_t *out, uint32_t slot, uint32_t conn_id, const char *password,
                          const char *rider_text);
int net_build_track_ack(uint8_t *out, uint32_t slot, uint32_t conn_id, uint32_t race_id);
int net_build_rider_ack(uint8_t *out, uint32_t slot, uint32_t conn_id, uint32_t race_id,
                        uint32_t last_rider_index);
int net_build_ready(uint8_t *out, uint32_t slot, uint32_t conn_id, uint32_t race_id);
int net_build_bike_state(uint8_t *out, uint32_t slot, uint32_t conn_id, uint32_t race_id,
                         uint32_t server_tick, uint32_t client_tick,
                         const uint8_t frame[rider_frame_size_v5]);
int net_build_restart_request(uint8_t *out, uint32_t slot, uint32_t conn_id);
int net_build_restart(uint8_t *out, uint32_t slot, uint32_t conn_id, uint32_t new_race_id);
int net_build_disconnect(uint8_t *out, uint32_t slot, uint32_t conn_id);
// Reliable sub-messages; texts are cut at their limits and carry no NUL.
int net_build_reliable_rider_info(uint8_t *out, uint32_t slot, uint32_t conn_id,
                                  uint32_t sequence, const char *rider_text);
int net_build_reliable_chat(uint8_t *out, uint32_t slot, uint32_t conn_id, uint32_t sequence,
                            const char *line);
int net_build_reliable_gate_report(uint8_t *out, uint32_t slot, uint32_t conn_id,
                                   uint32_t sequence, uint32_t race_id, uint32_t gate_index,
                                   uint32_t tick);
int net_build_ack(uint8_t *out, uint32_t slot, uint32_t conn_id, uint32_t sequence);

// The bytes 9..12 of the client info: 0 without a password.
uint32_t net_password_proof(const char *password, uint32_t conn_id);

// One record of a world state.
struct net_world_record {
  uint32_t slot;                       // bits 0..5 of the first word; may be 40 or above
  uint32_t ping;                       // the rider's ping in ticks, bits 6..31
  uint32_t tick;                       // tick of the frame
  uint8_t frame[rider_frame_size_v5];  // version-5 frame
};

// One gate pass of another rider, from a reliable gate report.
struct net_gate_record {
  uint32_t slot;        // may be 40 or above
  uint32_t gate_index;  // gate passes - 1
  uint32_t tick;        // tick of the pass
};

// A server datagram taken apart; only the fields of its type are set.
struct net_server_packet {
  int32_t type;                  // net_packet_* of the server
  uint32_t slot;                 // accept: client slot; rider info: slot; start: race slot
  uint32_t conn_id;              // accept
  uint32_t version;              // accept: protocol version
  uint32_t race_id;              // race, rider info, start, time, world state, new race, gate report
  uint32_t time_limit;           // race: ticks, 0 = laps only
  uint32_t laps;                 // race
  uint32_t gate_delay;           // race: gate-drop delay in ticks
  uint8_t digest[20];            // race: track digest
  uint32_t server_tick;          // time, world state
  uint32_t echo;                 // time, world state: client tick echoed, 0 = none
  uint32_t value;                // value
  uint32_t sequence;             // reliable, acknowledgement
  int32_t sub_type;              // reliable
  uint32_t records_announced;    // world state, gate report: the count the server wrote
  int32_t records_cut;           // 1 when the datagram ended before all announced records
  int32_t record_count;          // records held below
  net_world_record world[net_world_records_max];
  net_gate_record gates[net_gate_records_max];
  int32_t text_length;           // bytes of text before its NUL
  char text[net_datagram_max + 1];  // race: track folder; rider info, start: rider text;
                                    // message, reliable text: the text
};

// 1 when the datagram is a server packet the client handles and holds all its
// fixed fields; 0 for unknown types, types above 18, too-short and over-long
// datagrams.
int net_parse_server_packet(net_server_packet *packet, const uint8_t *data, int length);

// The rider-info text from the five variant texts, the number and the name (any may
// be null = empty): the long form when the seven lengths plus 6 are below size,
// else the short form, cut to fit. Returns the text's length.
int net_rider_info_format(char *out, int size, const char *const texts[net_rider_info_texts],
                          const char *number);

// Splits a rider-info text in place. The first line gives up to five fields at "|"
// (the fifth keeps any further "|"); fields not present are null. The second line
// is the number (at most 3 characters kept), the rest the name; a text without a
// line break has an empty number and a null name.
void net_rider_info_split(char *text, char *texts[net_rider_info_texts], char number[4]);

// The receiving half of reliable delivery.
struct net_reliable_receiver {
  uint32_t next_expected;  // sequence number of the next message to act on
};

void net_reliable_reset(net_reliable_receiver *receiver);
// Writes the acknowledgement every copy gets into ack (13 bytes) and returns 1 when
// the message is the next expected, so it is acted on exactly once.
int net_reliable_receive(net_reliable_receiver *receiver, uint32_t sequence, uint32_t slot,
                         uint32_t conn_id, uint8_t *ack);

