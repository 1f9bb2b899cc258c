// The bikes of a new race, one per slot code: who rides (the player, a robot from
// the shuffled roster, a rider of the server or of the demo played back), with which
// looks, where at the gate, and how each starts: simulated here or not.
#include <cstdio>
#include <cstring>

#include "data/config.h"
#include "data/texture.h"
#include "data/util.h"
#include "sim/autopilot.h"
#include "sim/bike_assembly.h"
#include "sim/demo.h"
#include "sim/engine_voice.h"
#include "sim/net_race_state.h"
#include "sim/race.h"
#include "sim/race_globals.h"

// Who rides one slot: the bike's name and looks (null = the bike's default).
struct slot_rider {
  const char *bike_name;
  const char *number;
  const char *gear_texture;
  const char *helmet_texture;
  const char *graphics_texture;
  const char *wheel_texture;
  const char *personality;  // robots only
};

// The texture file of the chosen option of a texture-variant setting: the list is
// made again from the data names, in the order the menus offered it.
static const char *variant_path(const setting_choice *setting, const char *prefix) {
  growable_array paths = {}, names = {};
  texture_variants_list(&paths, &names, prefix);
  const char *path = nullptr;
  if (setting->current >= 0 && setting->current < paths.count) path = ((const char **)paths.data)[setting->current];
  growable_array_free(&paths);
  growable_array_free(&names);
  return path;
}

static void player_rider(slot_rider *out) {
  const setting_choice &bike = setting_bike;
  int32_t model = bike.current >= 0 && bike.current < bike.count ? bike.current : 0;
  out->bike_name = bike.options && bike.count > 0 ? bike.options[model] : nullptr;
  out->number = setting_number.buffer;
  out->gear_texture = variant_path(&setting_rider_texture, "rider_body-");
  out->helmet_texture = variant_path(&setting_head_texture, "rider_head-");
  out->graphics_texture = model < bike_graphics_count ? variant_path(&setting_bike_texture, bike_graphics_prefix[model])
                                                      : nullptr;
  out->wheel_texture = variant_path(&setting_wheel_texture, "wheels-");
}

static void network_rider(int32_t slot, slot_rider *out) {
  out->bike_name = net_rider_info[net_rider_bike][slot];
  out->number = net_rider_number[slot];
  out->gear_texture = net_rider_info[net_rider_gear][slot];
  out->helmet_texture = net_rider_info[net_rider_helmet][slot];
  out->graphics_texture = net_rider_info[net_rider_bike_graphics][slot];
  out->wheel_texture = net_rider_info[net_rider_wheel_graphics][slot];
}

static void demo_rider_looks(const demo_rider *d, slot_rider *out) {
  out->bike_name = d->bike_name;
  out->number = d->number;
  out->gear_texture = d->gear_texture;
  out->helmet_texture = d->helmet_texture;
  out->graphics_texture = d->graphics_texture;
  out->wheel_texture = d->wheel_texture;
}

static void roster_rider(int32_t row, slot_rider *out) {
  const robot_roster_entry &e = robot_roster[row];
  out->bike_name = e.bike_name;
  out->number = e.number;
  out->gear_texture = e.gear_texture;
  out->helmet_texture = e.helmet_texture;
  out->graphics_texture = e.graphics_texture;
  out->wheel_texture = e.wheel_texture;
  out->personality = e.personality;
}

// Brings the last roster row (from the end down to the one after the cursor) that
// matches forward to the cursor; without a match the cursor's row stays.
static void roster_bring_forward(int32_t cursor, int (*matches)(const robot_roster_entry &, const char *),
                                 const char *key) {
  for (int32_t p = robot_roster_count - 1; p > cursor; p--) {
    if (!matches(robot_roster[roster_order[p]], key)) continue;
    int32_t swap = roster_order[p];
    roster_order[p] = roster_order[cursor];
    roster_order[cursor] = swap;
    return;
  }
}

static int bike_name_contains(const robot_roster_entry &e, const char *key) {
  return strstr(e.bike_name, key) != nullptr;
}
static int number_is(const robot_roster_entry &e, const char *key) { return strcmp(e.number, key) == 0; }

// The rider and kind of a code; 0 when the slot stays empty.
static int slot_rider_choose(int32_t slot, int32_t code, int server_race, int32_t *robot_cursor,
                             int32_t *demo_cursor, slot_rider *out, int32_t *kind) {
  *out = {};
  if (code >= rider_slot_series || (code >= rider_slot_robot && code <= rider_slot_robot_250)) {
    if (code == rider_slot_robot_125) roster_bring_forward(*robot_cursor, bike_name_contains, "125");
    if (code == rider_slot_robot_250) roster_bring_forward(*robot_cursor, bike_name_contains, "250");
    if (code >= rider_slot_series) {
      char number[16];
      snprintf(number, sizeof number, "%d", code - rider_slot_series);
      roster_bring_forward(*robot_cursor, number_is, number);
    }
    *kind = 2;
    roster_rider(roster_order[*robot_cursor], out);
    return 1;
  }
  if (code == rider_slot_human) {
    *kind = 0;
    if (server_race)
      network_rider(slot, out);
    else
      player_rider(out);
    return 1;
  }
  *kind = 1;
  if (code == rider_slot_network) {
    network_rider(slot, out);
    return 1;
  }
  if (code != rider_slot_empty || *demo_cursor >= demo_play_riders) return 0;
  int32_t d = (*demo_cursor)++;
  if (d >= demo_rider_max) return 0;
  demo_rider_looks(&demo_riders[d], out);
  return 1;
}

// Online every rider but the own one stands aside; their frames move them.
static void slot_place(int32_t slot, int32_t code, int server_race, float *x, float *z, float *heading) {
  if (server_race && code != rider_slot_human) {
    *x = 5.0f * (float)slot;
    *z = 5;
    *heading = 0;
    return;
  }
  int32_t g = slot;
  if (server_race) g = net_race_slot != net_no_slot ? net_race_slot : net_client_slot;
  race_gate_place(g, x, z, heading);
}

void race_start_create_bikes(int32_t *codes, int server_race) {
  int32_t robot_cursor = 0, demo_cursor = 0;
  for (int32_t slot = 0; slot < race_slot_count; slot++) {
    slot_rider rider;
    int32_t kind = 1;
    bike_kind[slot] = 1;
    if (!slot_rider_choose(slot, codes[slot], server_race, &robot_cursor, &demo_cursor, &rider, &kind)) continue;
    bike *b = bike_create(bike_name_remap(rider.bike_name), slot, rider.number, rider.gear_texture,
                          rider.helmet_texture, rider.graphics_texture, rider.wheel_texture);
    if (!b) continue;
    bike_table[slot] = b;
    bike_kind[slot] = kind;
    engine_sound_init(&engine_voices[slot], b);
    float x, z, heading;
    slot_place(slot, codes[slot], server_race, &x, &z, &heading);
    race_place_bike(b, x, z, heading);
    if (kind == 1) {
      bike_disable(b);
      continue;
    }
    bike_enable(b);
    if (kind != 2) continue;
    bike_personality_set(b, practice_mode ? "tester" : rider.personality);
    robot_cursor++;
  }
}
