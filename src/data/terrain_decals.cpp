// The decals of a track: the "decals" file, the 8 x 8 buckets that find the decals
// under a rectangle, and the dirty marks that make the ground textures under a
// decal render again.
#include <cmath>
#include <cstring>

#include "data/terrain.h"
#include "data/texture.h"
#include "data/util.h"
#include "data/vfile.h"

// Sorts a track's decals into a coarse grid of index lists and flags the ground textures they
// touch. Reading builds the whole decal list first, then links each entry, which flags its
// textures and inserts its index into the buckets under its bounding box. Rectangle queries give
// back one bucket as it is, or the union of several. Linking and unlinking work from the decal's
// current values, so a decal must be unlinked before it is moved, turned or resized and linked
// again afterwards. The far block bits must be allocated before the first link.
static int32_t clamp_int(int32_t v, int32_t low, int32_t high) { return v < low ? low : (v > high ? high : v); }

// Floor or truncation of a float into low..high; NaN gives low.
static int32_t clamp_floor(float v, int32_t low, int32_t high) {
  // The test is negated so that NaN, which fails it, takes this exit; both limits come before the
  // cast because converting an out-of-range float to an integer is undefined.
  if (!(v >= (float)low)) return low;
  if (v >= (float)high) return high;
  return (int32_t)floorf(v);
}

static int32_t clamp_trunc(float v, int32_t low, int32_t high) {
  // Truncation goes toward zero, so values just above low - 1 still become low: with low -5, -5.7
  // reaches the cast and gives -5, while -6.2 stops here.
  if (!(v > (float)low - 1)) return low;
  if (v >= (float)high) return high;
  return (int32_t)v;
}

static const decal *decal_at(const terrain *t, int32_t index) {
  return (const decal *)growable_array_get(&t->decals, index);
}

// Half widths of the decal's bounding box along x and z.
static void decal_box(const decal *d, float *hx, float *hz) {
  // Relies on the stored sine and cosine matching the angle. Size 10 and aspect 0.5 turned a
  // quarter circle give half widths of 5 along x and 2.5 along z.
  float length = d->size, width = d->aspect * d->size;
  *hx = fabsf(width * d->cos_angle / 2) + fabsf(length * d->sin_angle / 2);
  *hz = fabsf(width * d->sin_angle / 2) + fabsf(length * d->cos_angle / 2);
}

static void bucket_range(const terrain *t, float a, float b, int32_t *low, int32_t *high) {
  // Positions off the terrain fall into the edge buckets, for decals and queries alike, so the two
  // still meet. With an extent of 1024, x = 300 gives 2.34 and so bucket 2.
  int32_t last = terrain_decal_buckets - 1;
  *low = clamp_floor(a / t->extent * (float)terrain_decal_buckets, 0, last);
  *high = clamp_floor(b / t->extent * (float)terrain_decal_buckets, 0, last);
}

static void decal_buckets(const terrain *t, const decal *d, int32_t *bx0, int32_t *bz0, int32_t *bx1,
                          int32_t *bz1) {
  float hx, hz;
  decal_box(d, &hx, &hz);
  bucket_range(t, d->x - hx, d->x + hx, bx0, bx1);
  bucket_range(t, d->z - hz, d->z + hz, bz0, bz1);
}

void terrain_ring_origin(const terrain *t, int32_t level, int32_t *x0, int32_t *z0) {
  // A ring tile of this level spans 2^(level + 1) grid cells, and high keeps the window of four
  // inside the terrain. Taking off half a tile before the shift keeps the window's centre within
  // half a tile of the eye unless clamped: eye cell 100 at level 2 gives 96 >> 3 = 12, less 1 is
  // 11, so tiles 11 to 14 cover cells 88 to 120.
  int32_t high = (1 << (t->size_bits - level)) - 4;
  *x0 = clamp_int(((t->eye_cell[0] - (1 << level)) >> (level + 1)) - 1, 0, high);
  *z0 = clamp_int(((t->eye_cell[1] - (1 << level)) >> (level + 1)) - 1, 0, high);
}

void terrain_decal_mark_dirty(terrain *t, int32_t index) {
  const decal *d = decal_at(t, index);
  float hx, hz, c = t->cell_size;
  decal_box(d, &hx, &hz);
  // In grid cells; far outside the grid is as good as just outside it.
  int32_t limit = t->grid_size + 1;
  int32_t x0 = clamp_trunc((d->x - hx) / c, -limit, limit), x1 = clamp_trunc((d->x + hx) / c, -limit, limit);
  int32_t z0 = clamp_trunc((d->z - hz) / c, -limit, limit), z1 = clamp_trunc((d->z + hz) / c, -limit, limit);
  int32_t far = terrain_far_count(t);
  // A far block is 64 tiles, or 128 grid cells, hence the shift by 7. The clamping makes a decal
  // beyond the border mark the nearest edge blocks.
  for (int32_t bz = clamp_int(z0 >> 7, 0, far - 1); bz <= clamp_int(z1 >> 7, 0, far - 1); bz++)
    for (int32_t bx = clamp_int(x0 >> 7, 0, far - 1); bx <= clamp_int(x1 >> 7, 0, far - 1); bx++)
      t->far_dirty[(bx + bz * far) >> 3] |= (unsigned char)(1 << ((bx + bz * far) & 7));
  int32_t first = ground_texture_first_level < 0 ? 0 : ground_texture_first_level;
  for (int32_t level = first; level < terrain_ring_levels; level++) {
    int32_t rx, rz;
    terrain_ring_origin(t, level, &rx, &rz);
    for (int32_t l = 0; l < terrain_ring_side; l++) {
      int32_t tz0 = (rz + l) << (level + 1), tz1 = (rz + l + 1) << (level + 1);
      if (tz1 < z0 || tz0 > z1) continue;
      for (int32_t m = 0; m < terrain_ring_side; m++) {
        int32_t tx0 = (rx + m) << (level + 1), tx1 = (rx + m + 1) << (level + 1);
        if (tx1 < x0 || tx0 > x1) continue;
        // A tile that is already dirty keeps its older stamp, so the stamp tells how long it has
        // been waiting.
        if (t->ring_stamps[level][l][m] == 0) t->ring_stamps[level][l][m] = t->frame_counter;
      }
    }
  }
}

static void bucket_insert(growable_array *bucket, int32_t index) {
  // The append only makes room; the loop below then shifts larger indices up to keep the order
  // that merging needs. Adding 7 to 2, 5, 9 moves the 9 and gives 2, 5, 7, 9.
  if (!vemo_array_append(bucket, nullptr)) out_of_memory();
  int32_t *slot = (int32_t *)bucket->data;
  int32_t at = bucket->count - 1;
  while (at > 0 && slot[at - 1] > index) {
    slot[at] = slot[at - 1];
    at--;
  }
  slot[at] = index;
}

static void bucket_remove(growable_array *bucket, int32_t index) {
  int32_t *slot = (int32_t *)bucket->data;
  for (int32_t k = 0; k < bucket->count; k++) {
    if (slot[k] != index) continue;
    memmove(slot + k, slot + k + 1, sizeof *slot * (size_t)(bucket->count - k - 1));
    bucket->count--;
    return;
  }
}

void terrain_decal_link(terrain *t, int32_t index) {
  terrain_decal_mark_dirty(t, index);
  int32_t bx0, bz0, bx1, bz1;
  decal_buckets(t, decal_at(t, index), &bx0, &bz0, &bx1, &bz1);
  for (int32_t bz = bz0; bz <= bz1; bz++)
    for (int32_t bx = bx0; bx <= bx1; bx++) bucket_insert(&t->decal_buckets[bz][bx], index);
}

// Finds the buckets from the decal's present box, so changing the decal first could leave its
// index behind in old buckets. Unlike linking, this marks no texture dirty.
void terrain_decal_unlink(terrain *t, int32_t index) {
  int32_t bx0, bz0, bx1, bz1;
  decal_buckets(t, decal_at(t, index), &bx0, &bz0, &bx1, &bz1);
  for (int32_t bz = bz0; bz <= bz1; bz++)
    for (int32_t bx = bx0; bx <= bx1; bx++) bucket_remove(&t->decal_buckets[bz][bx], index);
}

void terrain_decals_relink(terrain *t) {
  for (auto &row : t->decal_buckets)
    for (growable_array &bucket : row) bucket.count = 0;
  for (int32_t i = 0; i < t->decals.count; i++) terrain_decal_link(t, i);
}

// Room for count elements, keeping the doubling from 16.
static void reserve(growable_array *array, int32_t count) {
  if (count <= array->capacity) return;
  int32_t capacity = array->capacity ? array->capacity : 16;
  while (capacity < count) capacity *= 2;
  array->data = xrealloc(array->data, (size_t)capacity * (size_t)array->element_size);
  array->capacity = capacity;
}

// out = the ascending union of a and b.
static void merge(const growable_array *a, const growable_array *b, growable_array *out) {
  reserve(out, a->count + b->count);
  const int32_t *p = (const int32_t *)a->data, *q = (const int32_t *)b->data;
  int32_t *o = (int32_t *)out->data;
  int32_t i = 0, j = 0, n = 0;
  while (i < a->count || j < b->count) {
    // The end of b is tested first so that q[j] is not read past it. An index in both lists is
    // written once and advances both: 1, 4 and 4, 6 give 1, 4, 6.
    if (j == b->count || (i < a->count && p[i] < q[j])) {
      o[n++] = p[i++];
    } else if (i == a->count || q[j] < p[i]) {
      o[n++] = q[j++];
    } else {
      o[n++] = p[i++];
      j++;
    }
  }
  out->count = n;
}

// The answer is by bucket, so it can include decals that miss the rectangle itself. It points into
// the terrain record: either a live bucket or a scratch list that the next query over several
// buckets overwrites, so use it before querying or relinking.
const growable_array *terrain_decals_in_rect(terrain *t, float x0, float z0, float x1, float z1) {
  int32_t bx0, bz0, bx1, bz1;
  bucket_range(t, x0, x1, &bx0, &bx1);
  bucket_range(t, z0, z1, &bz0, &bz1);
  if (bx0 == bx1 && bz0 == bz1) return &t->decal_buckets[bz0][bx0];
  growable_array *result = &t->decal_scratch[0], *other = &t->decal_scratch[1];
  result->count = 0;
  for (int32_t bz = bz0; bz <= bz1; bz++) {
    for (int32_t bx = bx0; bx <= bx1; bx++) {
      merge(result, &t->decal_buckets[bz][bx], other);
      growable_array *swap = result;
      result = other;
      other = swap;
    }
  }
  return result;
}

// A decal that would mark the whole world or none of it is no decal.
static int decal_finite(const decal *d) {
  return std::isfinite(d->x) && std::isfinite(d->z) && std::isfinite(d->angle) && std::isfinite(d->size) &&
         std::isfinite(d->aspect);
}

int terrain_decals_read(terrain *t, vfile *f) {
  growable_array_init(&t->decals, sizeof(decal));
  for (auto &row : t->decal_buckets)
    for (growable_array &bucket : row) growable_array_init(&bucket, sizeof(int32_t));
  for (growable_array &scratch : t->decal_scratch) growable_array_init(&scratch, sizeof(int32_t));
  decal d;
  char name[1024];
  while (vfile_scanf(f, "[ %f %f ] %f %f %f %1023s ", &d.x, &d.z, &d.angle, &d.size, &d.aspect, name) == 6) {
    if (!decal_finite(&d)) continue;
    d.texture = texture_get(name);
    if (!d.texture) continue;
    d.sin_angle = sinf(d.angle);
    d.cos_angle = cosf(d.angle);
    vemo_array_append(&t->decals, &d);
  }
  // Linking follows the stored count, so skipped entries leave no gaps in the indices.
  for (int32_t i = 0; i < t->decals.count; i++) terrain_decal_link(t, i);
  return 1;
}
