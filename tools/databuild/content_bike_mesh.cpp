// The solids the bike and rider models are made of. Normals come from the same grid
// steps the triangles are wound by, so shading and winding always agree.
#include "content_bike_mesh.h"

#include <cmath>

// Builds every solid as points first and mesh data second: the shape functions place the points,
// grids, caps and flat faces then get normals and texture coordinates, and part_vertex and
// part_triangle append the result. Swept and turned shapes, surfaces and sheets all pass through
// grid_add; boxes and slabs make their own faces. Indices count from the start of the mesh, so
// several solids can share one part_mesh. On a skinned mesh, set `part` before adding a solid,
// because weights are computed as each vertex is appended.
static const float grid_step = 4096;  // every written number is a multiple of 1/4096

// Halves round away from zero. For example 0.1 becomes 409.6 steps, rounds to 410 and is stored as
// 0.10009765625.
static float rounded(float v) { return (float)std::lround((double)v * grid_step) / grid_step; }

// A vector too short to divide by its length becomes +y, so the result has unit length even for a
// degenerate facet.
vec3 unit(vec3 a) {
  float length = std::sqrt(dot(a, a));
  return length > 1e-9f ? a * (1 / length) : vec3{0, 1, 0};
}

// `part` starts at 0. With `bones` above 0, `weigh` must not be null, since part_vertex calls it
// unchecked.
part_mesh part_mesh_new(float shininess, float red, float green, float blue, float alpha, int bones,
                        void (*weigh)(int, vec3, float *)) {
  part_mesh m = {};
  m.mesh.shininess = shininess;
  m.mesh.colour[0] = red;
  m.mesh.colour[1] = green;
  m.mesh.colour[2] = blue;
  m.mesh.colour[3] = alpha;
  m.bones = bones;
  m.weigh = weigh;
  return m;
}

int part_vertex(part_mesh *m, vec3 p, vec3 n, float u, float y) {
  // The index is the float count over the floats per vertex, taken before appending. It holds only
  // while `bones` stays the same for the whole life of the mesh.
  int index = (int)(m->mesh.vertices.size() / (size_t)(km_vertex_fixed + m->bones));
  // Callers may pass raw cross products of any length.
  n = unit(n);
  // The file's v runs up from the bottom of the image.
  m->mesh.vertices.insert(m->mesh.vertices.end(), {rounded(p.x), rounded(p.y), rounded(p.z), rounded(n.x),
                                                   rounded(n.y), rounded(n.z), rounded(u), rounded(1 - y)});
  if (m->bones > 0) {
    // Weights start at zero, so `weigh` need only set the bones that matter; it sees the position
    // before rounding.
    std::vector<float> w((size_t)m->bones, 0.0f);
    m->weigh(m->part, p, w.data());
    for (float x : w) m->mesh.vertices.push_back(rounded(x));
  }
  return index;
}

void part_triangle(part_mesh *m, int a, int b, int c) { m->mesh.triangles.insert(m->mesh.triangles.end(), {a, b, c}); }

// Corners go round in order; both halves keep that winding and share the a-c diagonal.
static void quad(part_mesh *m, int a, int b, int c, int d) {
  part_triangle(m, a, b, c);
  part_triangle(m, a, c, d);
}

// Grid of rows x cols points; with `wrap` the columns close round and the seam gets a
// repeated column for its texture coordinates. Triangles (i,j) (i,j+1) (i+1,j+1) face
// along d(column) x d(row), and so do the normals.
static void grid_add(part_mesh *m, const std::vector<vec3> &g, int rows, int cols, int wrap, uv_box box) {
  // `g` holds `cols` points per row, but a wrapped row writes one vertex more: 10 sides give a
  // stride of 11.
  int stride = wrap ? cols + 1 : cols, first = -1;
  auto at = [&](int r, int c) { return g[(size_t)r * cols + (size_t)c]; };
  for (int i = 0; i < rows; i++)
    for (int j = 0; j < stride; j++) {
      // The seam's extra column folds back to column 0, so it repeats that position and normal
      // with its own u.
      int jj = j % cols;
      // Inner points use the neighbours on both sides; at an open edge the point itself stands in
      // for the missing one.
      int i0 = i > 0 ? i - 1 : i, i1 = i + 1 < rows ? i + 1 : i;
      int j0 = wrap ? (jj + cols - 1) % cols : (jj > 0 ? jj - 1 : jj);
      int j1 = wrap ? (jj + 1) % cols : (jj + 1 < cols ? jj + 1 : jj);
      vec3 n = cross(at(i, j1) - at(i, j0), at(i1, jj) - at(i0, jj));
      if (dot(n, n) < 1e-12f) {
        // A pole: the facets next to it show the way out.
        int k = i == 0 ? 1 : i - 1;
        // All points of a pole row coincide, so the column step is borrowed from the adjacent row.
        // This needs at least two rows.
        n = cross(at(k, j1) - at(k, j0), at(i1, jj) - at(i0, jj));
      }
      float u = box.u0 + (box.u1 - box.u0) * (float)j / (float)(stride - 1);
      float y = rows > 1 ? box.y0 + (box.y1 - box.y0) * (float)i / (float)(rows - 1) : box.y0;
      int index = part_vertex(m, at(i, jj), n, u, y);
      if (first < 0) first = index;
    }
  for (int i = 0; i + 1 < rows; i++)
    for (int j = 0; j + 1 < stride; j++) {
      // With stride 11, cell (1,2) uses corners 13, 14, 25 and 24 after `first`.
      int a = first + i * stride + j;
      quad(m, a, a + 1, a + stride + 1, a + stride);
    }
}

// Caps have their own vertices with one flat normal, which keeps the rim a hard edge instead of
// blending with the sides.
static void cap_add(part_mesh *m, const ring &r, int sides, uv_box box, int facing_forward) {
  vec3 n = unit(cross(r.a, r.b)) * (facing_forward ? 1.0f : -1.0f);
  float uc = (box.u0 + box.u1) / 2, yc = (box.y0 + box.y1) / 2;
  int centre = part_vertex(m, r.centre, n, uc, yc);
  for (int k = 0; k < sides; k++) {
    double t = 2 * M_PI * k / sides;
    float c = (float)std::cos(t), s = (float)std::sin(t);
    part_vertex(m, r.centre + r.a * c + r.b * s, n, uc + (box.u1 - box.u0) * c / 2, yc + (box.y1 - box.y0) * s / 2);
  }
  for (int k = 0; k < sides; k++) {
    // The modulo closes the fan: with 8 sides the last facet joins rim points 7 and 0.
    int p = centre + 1 + k, q = centre + 1 + (k + 1) % sides;
    if (facing_forward)
      part_triangle(m, centre, p, q);
    else
      part_triangle(m, centre, q, p);
  }
}

// Needs at least one ring, and a x b along the sweep, or the sides face inward.
void rings_add(part_mesh *m, const std::vector<ring> &rings, int sides, uv_box box, int cap_start, int cap_end) {
  std::vector<vec3> g;
  for (const ring &r : rings)
    for (int k = 0; k < sides; k++) {
      double t = 2 * M_PI * k / sides;
      g.push_back(r.centre + r.a * (float)std::cos(t) + r.b * (float)std::sin(t));
    }
  grid_add(m, g, (int)rings.size(), sides, 1, box);
  if (cap_start) cap_add(m, rings.front(), sides, box, 0);
  if (cap_end) cap_add(m, rings.back(), sides, box, 1);
}

// Needs two or more path points and a radius for each; neither is checked.
void tube_add(part_mesh *m, const std::vector<vec3> &path, const std::vector<float> &radii, int sides, uv_box box,
              int caps) {
  std::vector<ring> rings;
  size_t n = path.size();
  vec3 start = unit(path[1] - path[0]);
  // A first side axis square to the path, then carried along it without twisting.
  vec3 side = std::fabs(start.y) < 0.9f ? vec3{0, 1, 0} : vec3{1, 0, 0};
  // Removes the part of `side` along the path. A start of (0.6, 0.8, 0) turns +y into (-0.8, 0.6,
  // 0); steeper starts use +x to avoid a near-parallel pair.
  side = unit(side - start * dot(side, start));
  for (size_t i = 0; i < n; i++) {
    // At inner points the direction spans both neighbours, so the ring sits across the bend.
    vec3 t = i == 0 ? start : i + 1 == n ? unit(path[i] - path[i - 1]) : unit(path[i + 1] - path[i - 1]);
    side = unit(side - t * dot(side, t));
    // This order makes side x b equal t, as rings_add requires.
    vec3 b = cross(t, side);
    rings.push_back({path[i], side * radii[i], b * radii[i]});
  }
  rings_add(m, rings, sides, box, caps, caps);
}

// No caps are added: a profile closes itself by ending at radius 0, which grid_add treats as a
// pole.
void lathe_add(part_mesh *m, vec3 centre, vec3 axis, const std::vector<float> &profile, int sides, uv_box box) {
  axis = unit(axis);
  vec3 n0 = std::fabs(axis.y) < 0.9f ? vec3{0, 1, 0} : vec3{1, 0, 0};
  n0 = unit(n0 - axis * dot(n0, axis));
  vec3 b0 = cross(axis, n0);
  int rows = (int)profile.size() / 2;
  std::vector<vec3> g;
  for (int i = 0; i < rows; i++)
    for (int k = 0; k < sides; k++) {
      double t = 2 * M_PI * k / sides;
      vec3 radial = n0 * (float)std::cos(t) + b0 * (float)std::sin(t);
      g.push_back(centre + axis * profile[2 * i] + radial * profile[2 * i + 1]);
    }
  grid_add(m, g, rows, sides, 1, box);
}

void box_add(part_mesh *m, vec3 c, vec3 ex, vec3 ey, vec3 ez, uv_box box) {
  // The faces are wound for right-handed axes; the box is the same either way.
  if (dot(cross(ex, ey), ez) < 0) ez = ez * -1.0f;
  const vec3 axes[3] = {ex, ey, ez};
  for (int f = 0; f < 6; f++) {
    int k = f / 2;
    float s = f % 2 ? -1.0f : 1.0f;
    vec3 n = axes[k] * s, u = axes[(k + 1) % 3], v = axes[(k + 2) % 3];
    // The cyclic choice gives u x v along +n; flipping u on the negative faces keeps them outward
    // too.
    if (s < 0) u = u * -1.0f;
    vec3 o = c + n;
    quad_add_uv(m, o - u - v, o + u - v, o + u + v, o - u + v, box);
  }
}

// The normal comes from the corner at p0 alone, so the four points should lie in one plane.
void quad_add_uv(part_mesh *m, vec3 p0, vec3 p1, vec3 p2, vec3 p3, uv_box box) {
  vec3 n = cross(p1 - p0, p3 - p0);
  int a = part_vertex(m, p0, n, box.u0, box.y1);
  part_vertex(m, p1, n, box.u1, box.y1);
  part_vertex(m, p2, n, box.u1, box.y0);
  part_vertex(m, p3, n, box.u0, box.y0);
  quad(m, a, a + 1, a + 2, a + 3);
}

// The outline must run counter-clockwise seen from e1 x e2, or the faces and edge normals turn
// inward.
void slab_add(part_mesh *m, vec3 origin, vec3 e1, vec3 e2, const std::vector<float> &outline, float thickness,
              uv_box box) {
  int count = (int)outline.size() / 2;
  vec3 n = unit(cross(e1, e2));
  // These bounds stretch the outline over the whole box; it needs some extent both ways, as u_of
  // and y_of divide by it.
  float lo1 = outline[0], hi1 = outline[0], lo2 = outline[1], hi2 = outline[1];
  for (int i = 0; i < count; i++) {
    lo1 = std::fmin(lo1, outline[2 * i]);
    hi1 = std::fmax(hi1, outline[2 * i]);
    lo2 = std::fmin(lo2, outline[2 * i + 1]);
    hi2 = std::fmax(hi2, outline[2 * i + 1]);
  }
  auto point = [&](int i, float side) {
    // The slab is centred on its plane: thickness 0.1 puts the faces 0.05 to either side.
    return origin + e1 * outline[2 * i] + e2 * outline[2 * i + 1] + n * (side * thickness / 2);
  };
  auto u_of = [&](int i) { return box.u0 + (box.u1 - box.u0) * (outline[2 * i] - lo1) / (hi1 - lo1); };
  auto y_of = [&](int i) { return box.y1 - (box.y1 - box.y0) * (outline[2 * i + 1] - lo2) / (hi2 - lo2); };
  for (int face = 0; face < 2; face++) {
    float side = face ? -1.0f : 1.0f;
    int first = -1;
    for (int i = 0; i < count; i++) {
      int index = part_vertex(m, point(i, side), n * side, u_of(i), y_of(i));
      if (first < 0) first = index;
    }
    // A fan from the first point fills only convex outlines; the back face swaps two corners to
    // face away.
    for (int i = 1; i + 1 < count; i++)
      if (face == 0)
        part_triangle(m, first, first + i, first + i + 1);
      else
        part_triangle(m, first, first + i + 1, first + i);
  }
  for (int i = 0; i < count; i++) {
    int j = (i + 1) % count;
    vec3 a = point(i, -1), b = point(j, -1), c = point(j, 1), d = point(i, 1);
    // Each edge has its own four vertices and an outward normal, so the rim shades flat.
    vec3 out = cross(b - a, n);
    int first = part_vertex(m, a, out, u_of(i), y_of(i));
    part_vertex(m, b, out, u_of(j), y_of(j));
    part_vertex(m, c, out, u_of(j), y_of(j));
    part_vertex(m, d, out, u_of(i), y_of(i));
    quad(m, first, first + 1, first + 2, first + 3);
  }
}

void surface_add(part_mesh *m, const std::vector<vec3> &grid, int rows, int cols, uv_box box) {
  grid_add(m, grid, rows, cols, 0, box);
}

void sheet_add(part_mesh *m, const std::vector<vec3> &grid, int rows, int cols, float thickness, uv_box box) {
  // Flat-faced rows-by-cols grid, front first, then the back pushed behind it.
  grid_add(m, grid, rows, cols, 0, box);
  std::vector<vec3> back((size_t)rows * cols);
  for (int i = 0; i < rows; i++)
    for (int j = 0; j < cols; j++) {
      int i0 = i > 0 ? i - 1 : i, i1 = i + 1 < rows ? i + 1 : i, j0 = j > 0 ? j - 1 : j, j1 = j + 1 < cols ? j + 1 : j;
      // Same neighbour rule as grid_add, so the back is offset along the front's normals, except
      // at poles, where unit falls back to +y.
      vec3 n = unit(cross(grid[(size_t)i * cols + j1] - grid[(size_t)i * cols + j0],
                          grid[(size_t)i1 * cols + j] - grid[(size_t)i0 * cols + j]));
      // The back runs its columns the other way so it faces away.
      back[(size_t)i * cols + (cols - 1 - j)] = grid[(size_t)i * cols + j] - n * thickness;
    }
  // Front and back stay separate grids, with no strip closing the rim between them.
  grid_add(m, back, rows, cols, 0, box);
}
