// The per-slot ring of recent rider frames, blending two frames, and looking a
// slot's frame up at any tick.
#include "sim/rider_frame.h"

#include <cmath>
#include <cstring>

rider_frame_ring rider_frame_history[bike_slot_count];

void rider_frame_history_clear(void) {
  for (rider_frame_ring &ring : rider_frame_history) {
    for (rider_frame_entry &e : ring.entries) e.tick = -1;
    ring.newest = 0;
  }
}

static void lerp_field(uint8_t *out, const uint8_t *a, const uint8_t *b, int n, float t) {
  float fa = rider_frame_fraction(a, n), fb = rider_frame_fraction(b, n);
  rider_frame_put(out, n, fa + (fb - fa) * t, 0.0f, 1.0f);
}

static void lerp_quat(uint8_t *out, const uint8_t *a, const uint8_t *b, float t) {
  float qa[4], qb[4], q[4], d = 0, len = 0;
  for (int i = 0; i < 4; i++) {
    qa[i] = rider_frame_get(a + 2 * i, 2, -1, 1);
    qb[i] = rider_frame_get(b + 2 * i, 2, -1, 1);
    d += qa[i] * qb[i];
  }
  for (int i = 0; i < 4; i++) {
    if (d < 0) qa[i] = -qa[i];
    q[i] = qa[i] + (qb[i] - qa[i]) * t;
    len += q[i] * q[i];
  }
  len = std::sqrt(len);
  for (int i = 0; i < 4; i++) rider_frame_put(out + 2 * i, 2, len > 0 ? q[i] / len : 0, -1, 1);
}

// Wheel angles are fractions of a turn: blend the short way round.
static void lerp_wheel(uint8_t *out, uint8_t a, uint8_t b, float t) {
  float fa = rider_frame_fraction(&a, 1), fb = rider_frame_fraction(&b, 1);
  if (fb < fa - 0.125f) fa -= 1;
  else if (fb > fa + 0.875f) fb -= 1;
  float f = fa + (fb - fa) * t;
  if (f < 0) f += 1;
  rider_frame_put(out, 1, f, 0.0f, 1.0f);
}

void rider_frame_lerp(uint8_t out[rider_frame_size_v5], const uint8_t *a, const uint8_t *b, float t) {
  for (int i = 0; i < 9; i += 3) lerp_field(out + i, a + i, b + i, 3, t);
  lerp_quat(out + 9, a + 9, b + 9, t);
  for (int i = 17; i < 20; i++) lerp_field(out + i, a + i, b + i, 1, t);
  for (int i = 20; i < 26; i += 2) lerp_field(out + i, a + i, b + i, 2, t);
  lerp_quat(out + 26, a + 26, b + 26, t);
  lerp_wheel(out + 34, a[34], b[34], t);
  lerp_wheel(out + 35, a[35], b[35], t);
  int lo_a = a[36] & 15, lo_b = b[36] & 15;
  out[36] = (uint8_t)((a[36] & 0xF0) | ((int)(lo_a + (lo_b - lo_a) * t) & 15));
  lerp_field(out + 37, a + 37, b + 37, 2, t);
}

static void live_frame(int32_t slot, uint8_t out[rider_frame_size_v5]) {
  if (bike_table[slot]) rider_frame_pack(bike_table[slot], out);
  else std::memset(out, 0, rider_frame_size_v5);
}

void rider_frame_at(int32_t slot, uint8_t out[rider_frame_size_v5], int32_t tick) {
  const rider_frame_ring &ring = rider_frame_history[slot];
  int index = ring.newest, found = -1;
  for (int n = 0; n < rider_frame_history_length; n++) {
    if (ring.entries[index].tick < tick) { found = index; break; }
    index = index == 0 ? rider_frame_history_length - 1 : index - 1;
  }
  if (found < 0) { live_frame(slot, out); return; }
  const rider_frame_entry &a = ring.entries[found];
  // The entry after the newest is the oldest; when A is the newest, B is A itself
  // so a tick beyond the ring gets the newest frame instead of the oldest.
  const rider_frame_entry &b = found == ring.newest ? a : ring.entries[(found + 1) % rider_frame_history_length];
  if (a.tick < 0 && b.tick < 0) { live_frame(slot, out); return; }
  if (a.tick < 0 || b.tick <= tick) std::memcpy(out, b.frame, rider_frame_size_v5);
  else if (b.tick <= a.tick || tick <= a.tick) std::memcpy(out, a.frame, rider_frame_size_v5);
  else rider_frame_lerp(out, a.frame, b.frame, (float)(tick - a.tick) / (float)(b.tick - a.tick));
}

// The ring starts empty, before any race or network code looks at it.
static const int history_emptied = (rider_frame_history_clear(), 1);
