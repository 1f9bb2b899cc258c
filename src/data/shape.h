// Collision shapes: the sets of spheres of ".shp" files, loaded once into a cache
// shared by name, and the private instances that bikes and statues own, into which
// the collision code writes world-space centres.
#pragma once

#include <cstdint>

struct vfile;

struct shape_sphere {
  float centre[3];  // x, y, z in the owner's frame (world space once the collision code poses an instance)
  float radius;     // feet
  float friction;   // contact friction coefficient
  float spring;     // contact spring stiffness
  float damping;    // contact damping
};

// A shape, its spheres and its name are one allocation: an instance is freed with
// one free().
struct shape {
  const char *name;        // the file name it was loaded by, e.g. "@startgate.shp"
  int32_t sphere_count;    // spheres in the shape, 0 or more
  shape_sphere *spheres;   // sphere_count spheres
  const shape *master;     // the cached shape an instance was copied from; null in the cache
  float radius;            // bounding radius: the largest |centre| + radius, 0 without spheres
};

// Reads a ".shp" file's spheres into a new shape of that name, not cached; null when
// a number is missing or not finite, or the count is negative.
shape *shape_read(vfile *f, const char *name);
// The cached shape of that name, loaded on first use; null when the file is missing
// or malformed (nothing is cached then, so a later request tries again).
shape *shape_load(const char *name);
// A private copy of the cached shape, its master the cached one; null when the shape
// cannot be loaded. The owner frees it.
shape *shape_instance_new(const char *name);
const char *shape_name(const shape *s);
float shape_radius(const shape *s);
