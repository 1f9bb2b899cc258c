// Mesh building for the bike and rider models: a few solids (rings swept along a
// line, boxes, flat slabs, thin panels) written straight into ".km" meshes, with the
// texture area each solid is mapped into and, for skinned meshes, its bone weights.
// Every number is rounded to 1/4096 so every build writes the same bytes.
#pragma once

#include <vector>

#include "km_writer.h"

struct vec3 {
  float x, y, z;
};

inline vec3 operator+(vec3 a, vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline vec3 operator-(vec3 a, vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline vec3 operator*(vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float dot(vec3 a, vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline vec3 cross(vec3 a, vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
vec3 unit(vec3 a);

// A texture area: u across from the left, y down from the top of the image, both 0..1.
struct uv_box {
  float u0, u1, y0, y1;
};

// A mesh being built. Skinned meshes weigh each new vertex by its bind-pose position
// and the body part it belongs to.
struct part_mesh {
  km_mesh mesh;
  int bones;                                       // weights per vertex, 0 when rigid
  int part;                                        // body part of the next vertices
  void (*weigh)(int part, vec3 p, float *weights);  // fills `bones` weights; null when rigid
};

part_mesh part_mesh_new(float shininess, float red, float green, float blue, float alpha, int bones = 0,
                        void (*weigh)(int, vec3, float *) = nullptr);
int part_vertex(part_mesh *m, vec3 p, vec3 n, float u, float y);
void part_triangle(part_mesh *m, int a, int b, int c);

// One cross-section of a swept solid: its centre and two half axes; a point at angle t
// lies at centre + cos t * a + sin t * b, and a x b points along the sweep.
struct ring {
  vec3 centre, a, b;
};

// The rings joined side to side (`sides` facets round), optionally closed by flat caps.
// u runs round the rings, y along the sweep.
void rings_add(part_mesh *m, const std::vector<ring> &rings, int sides, uv_box box, int cap_start, int cap_end);
// Round rings of the radii along a path of points (a tube, a hose, a limb).
void tube_add(part_mesh *m, const std::vector<vec3> &path, const std::vector<float> &radii, int sides, uv_box box,
              int caps);
// Rings round an axis: profile points of (distance along the axis, radius); the side
// where the profile runs along +axis faces outward.
void lathe_add(part_mesh *m, vec3 centre, vec3 axis, const std::vector<float> &profile, int sides, uv_box box);
// A box of three half axes, each face with its own corners.
void box_add(part_mesh *m, vec3 centre, vec3 ex, vec3 ey, vec3 ez, uv_box box);
// A convex outline in the plane of e1 and e2 (points as pairs), thickness along e1 x e2.
void slab_add(part_mesh *m, vec3 origin, vec3 e1, vec3 e2, const std::vector<float> &outline, float thickness,
              uv_box box);
// A grid of rows x cols points as a thin shell: the given face, facing along
// (column step) x (row step), and a back face the thickness behind it.
void sheet_add(part_mesh *m, const std::vector<vec3> &grid, int rows, int cols, float thickness, uv_box box);
// A one-sided grid of rows x cols points facing along (column step) x (row step); u
// over the columns, y over the rows.
void surface_add(part_mesh *m, const std::vector<vec3> &grid, int rows, int cols, uv_box box);
// A flat quad seen from the side its corners run counter-clockwise, u and y over the box.
void quad_add_uv(part_mesh *m, vec3 p0, vec3 p1, vec3 p2, vec3 p3, uv_box box);
