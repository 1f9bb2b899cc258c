// What the race reads of the race-server connection. The network client keeps
// these; offline they stay at their defaults (no socket, no slot, not racing).
#pragma once

#include <cstdint>

enum {
  net_no_slot = 40,   // "none" for the client and race slots
};

// Per slot what the server announced of a rider, by net_rider_info_* index.
enum {
  net_rider_bike,
  net_rider_gear,
  net_rider_bike_graphics,
  net_rider_wheel_graphics,
  net_rider_helmet,
  net_rider_name,
  net_rider_info_texts,  // the six interned texts; the race number is kept apart
};

extern int32_t net_socket;            // the race-server socket, -1 = offline
extern int32_t net_client_slot;       // this client's slot in bike_table, 40 = none
extern int32_t net_race_slot;         // slot the client races in, 40 = not racing (warm-up)
extern const char *net_server_track;  // interned folder of the server race's track
extern int32_t net_race_time_limit;   // ticks
extern int32_t net_race_laps;
extern int32_t net_race_gate_delay;   // ticks
extern int32_t net_lineup[40];        // 5 per announced rider, 1 for the own slot
extern const char *net_rider_info[net_rider_info_texts][40];  // interned texts, null = default
extern char net_rider_number[40][4];  // race number, at most 3 characters
extern uint32_t net_slot_tick[40];    // tick of the newest state applied per slot
