// The ".shp" reader and the shape cache: each file is read once and shared by name;
// owners get private copies that the collision code may write into.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "data/shape.h"
#include "data/util.h"
#include "data/vfile.h"

// Of pointers to the cached shapes, searched by exact name; never emptied.
static growable_array shape_cache;

static size_t shape_bytes(int32_t sphere_count, const char *name) {
  return sizeof(shape) + (size_t)sphere_count * sizeof(shape_sphere) + strlen(name) + 1;
}

// Points the spheres and the name of a block laid out as header, spheres, name.
static void shape_link(shape *s, int32_t sphere_count) {
  s->sphere_count = sphere_count;
  s->spheres = (shape_sphere *)(s + 1);
  s->name = (const char *)(s->spheres + sphere_count);
}

static float shape_bounding_radius(const shape_sphere *spheres, int32_t count) {
  float radius = 0;
  for (int32_t i = 0; i < count; i++) {
    const float *c = spheres[i].centre;
    float reach = sqrtf(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) + spheres[i].radius;
    if (reach > radius) radius = reach;
  }
  return radius;
}

// Centre x, y, z one by one, then radius, friction, spring and damping; a value that
// is not finite counts as one that does not scan.
static int shp_read_sphere(vfile *f, shape_sphere *s) {
  float v[7];
  for (int k = 0; k < 3; k++)
    if (vfile_scanf(f, "%f", &v[k]) != 1) return 0;
  if (vfile_scanf(f, "%f %f %f %f", &v[3], &v[4], &v[5], &v[6]) != 4) return 0;
  for (float value : v)
    if (!std::isfinite(value)) return 0;
  *s = {{v[0], v[1], v[2]}, v[3], v[4], v[5], v[6]};
  return 1;
}

// The spheres are gathered as they are read, so a count the file cannot back up
// never becomes one big allocation.
shape *shape_read(vfile *f, const char *name) {
  int count;
  if (vfile_scanf(f, "%d", &count) != 1 || count < 0) return nullptr;
  growable_array spheres;
  growable_array_init(&spheres, sizeof(shape_sphere));
  shape *s = nullptr;
  int ok = 1;
  for (int i = 0; i < count && ok; i++) {
    shape_sphere sphere;
    ok = shp_read_sphere(f, &sphere) && vemo_array_append(&spheres, &sphere);
  }
  if (ok) {
    s = (shape *)xmalloc(shape_bytes(count, name));
    shape_link(s, count);
    if (count) memcpy(s->spheres, spheres.data, (size_t)count * sizeof(shape_sphere));
    strcpy((char *)s->name, name);
    s->master = nullptr;
    s->radius = shape_bounding_radius(s->spheres, count);
  }
  growable_array_free(&spheres);
  return s;
}

shape *shape_load(const char *name) {
  for (int32_t i = 0; i < shape_cache.count; i++) {
    shape *cached = ((shape **)shape_cache.data)[i];
    if (strcmp(cached->name, name) == 0) return cached;
  }
  vfile *f = vfile_open(name, "rb");
  if (!f) return nullptr;
  shape *s = shape_read(f, name);
  vfile_close(f);
  if (!s) return nullptr;
  if (!shape_cache.data) growable_array_init(&shape_cache, sizeof(shape *));
  // Every cached shape is some instance's master, so one the cache cannot hold is dropped.
  if (!vemo_array_append(&shape_cache, &s)) {
    free(s);
    return nullptr;
  }
  return s;
}

shape *shape_instance_new(const char *name) {
  shape *master = shape_load(name);
  if (!master) return nullptr;
  size_t bytes = shape_bytes(master->sphere_count, master->name);
  shape *s = (shape *)memcpy(xmalloc(bytes), master, bytes);
  shape_link(s, master->sphere_count);
  s->master = master;
  return s;
}

const char *shape_name(const shape *s) { return s->name; }

float shape_radius(const shape *s) { return s->radius; }
