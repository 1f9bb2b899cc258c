// Rider frames from demo files and the race server: any bytes, blended and
// applied to a live bike, must leave it in one piece.
#include <cstdint>
#include <cstring>

#include "data/terrain.h"
#include "sim/physics_world.h"
#include "sim/race_globals.h"
#include "sim/rider_frame.h"

static bike *fuzz_bike(void) {
  static float ground[9] = {};
  static bike *b = nullptr;
  if (!b) {
    dInitODE2(0);
    ode_world = dWorldCreate();
    contact_group = dJointGroupCreate(0);
    track_terrain->heights = ground;
    track_terrain->grid_size = 3;
    track_terrain->cell_size = 100;
    track_terrain->extent = 200;
    b = bike_create("crf250(2009)", 0, "1", nullptr, nullptr, nullptr, nullptr);
  }
  return b;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2 + 2 * rider_frame_size_v5) return 0;
  bike *b = fuzz_bike();
  race_current_tick = data[0] & 1;
  float t = data[1] / 255.0f;
  const uint8_t *a = data + 2, *c = a + rider_frame_size_v5;
  uint8_t out[rider_frame_size_v5];
  rider_frame_lerp(out, a, c, t);
  b->crash_timer = 0;
  rider_frame_apply(b, out, 5, 1);
  rider_frame_apply(b, a, 4, 1 + (data[0] >> 6));
  rider_frame_apply(b, c, data[0] >> 1, 1);
  rider_frame_pack(b, out);
  return 0;
}
