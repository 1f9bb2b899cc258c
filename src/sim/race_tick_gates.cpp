// The starting-gate pieces of the tick: held up until the gate drops, then each
// falls forward in 1/8 s unless a bike is leaning on it. They settle for good ten
// seconds after the drop, so a late touch cannot lift one again.
#include <cmath>

#include "data/terrain.h"
#include "data/track.h"
#include "data/track_objects.h"
#include "sim/physics_world.h"
#include "sim/race.h"
#include "sim/race_globals.h"

// A piece leans back by this much while it stands (state 1): 3 pi / 16.
static const float gate_piece_tilt = 0.5890486225480862f;

// The seated orientation turned about the piece's own x axis by the state's tilt.
static void gate_piece_orient(statue *piece, float state) {
  float basis[9];
  terrain_orient_basis(basis, piece->x, piece->z, piece->heading);
  float a = state * gate_piece_tilt, c = cosf(a), s = sinf(a);
  for (int r = 0; r < 3; r++) {
    const float *m = basis + 3 * r;
    float *out = piece->orientation + 3 * r;
    out[0] = m[0];
    out[1] = m[1] * c - m[2] * s;
    out[2] = m[1] * s + m[2] * c;
  }
}

void race_gates_drop(void) {
  if ((double)race_current_tick * tick_seconds > (double)race_start_tick * tick_seconds + 10.0) return;
  for (int32_t i = 0; i < starting_gate_count && i < starting_gate_max; i++) {
    int32_t index = starting_gate_statues[i];
    if (index < 0 || index >= statues.count || starting_gate_drop[i] <= 0) continue;
    statue *piece = (statue *)statues.data + index;
    if (race_current_tick > race_start_tick) {
      if (piece->last_touched_tick == race_current_tick) continue;
      starting_gate_drop[i] = fmaxf(0.0f, starting_gate_drop[i] - 8 * tick_seconds);
    }
    gate_piece_orient(piece, starting_gate_drop[i]);
  }
}
