// Storage of the connection state the race reads, at its offline defaults.
#include "sim/net_race_state.h"

int32_t net_socket = -1;
int32_t net_client_slot = net_no_slot;
int32_t net_race_slot = net_no_slot;
const char *net_server_track;
int32_t net_race_time_limit;
int32_t net_race_laps;
int32_t net_race_gate_delay;
int32_t net_lineup[40];
const char *net_rider_info[net_rider_info_texts][40];
char net_rider_number[40][4];
uint32_t net_slot_tick[40];
