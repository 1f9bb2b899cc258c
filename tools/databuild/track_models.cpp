// The track-side things that collide: the starting gate's piece (its model, steel
// texture and shape) that every "timing_gates" file places once per gate place, and
// the shape and straw of the round hay bales that line the turns (their model is the
// game's own bale).
#include "km_writer.h"
#include "track_build.h"

const char startgate_shape_name[] = "@startgate.shp";
const char haybale_model_name[] = "@models/haybale.km";
const char haybale_texture_name[] = "@objects/haybale.png";
const char haybale_shape_name[] = "@objects/haybale.shp";

// The gate piece, in the statue's frame: x across the gate place, y up, z towards the
// rider. It is hinged on the x axis and lies flat when dropped; before the drop the
// race tilts it up about the hinge, so the steel plate leans back over the front wheel.
static const float plate_half_width = 1.45f, plate_length = 3.0f, plate_thickness = 0.1f;
static const float hinge_half_width = 1.6f, hinge_half_size = 0.15f;

// A box's six faces, each its own four corners so the edges stay sharp. The texture's
// v (as the file holds it) runs along z over the plate's length, so the striped rows
// at the top of the picture lie along the plate's free edge.
static void box_add(km_mesh *mesh, const float low[3], const float high[3]) {
  static const int faces[6][2] = {{0, 1}, {0, -1}, {1, 1}, {1, -1}, {2, 1}, {2, -1}};  // normal's axis, sign
  for (const int *f : faces) {
    // The corners' u and v axes are taken so that u x v is the outward normal, which
    // winds every face counter-clockwise seen from outside.
    int axis = f[0], sign = f[1], ua = (axis + 1) % 3, va = (axis + 2) % 3;
    if (sign < 0) ua = (axis + 2) % 3, va = (axis + 1) % 3;
    int first = (int)(mesh->vertices.size() / km_vertex_fixed);
    for (int corner = 0; corner < 4; corner++) {
      int su = corner == 1 || corner == 2, sv = corner >= 2;
      float p[3], n[3] = {0, 0, 0};
      p[axis] = sign > 0 ? high[axis] : low[axis];
      p[ua] = su ? high[ua] : low[ua];
      p[va] = sv ? high[va] : low[va];
      n[axis] = (float)sign;
      float u = (p[0] + hinge_half_width) / (2 * hinge_half_width), v = p[2] / plate_length;
      mesh->vertices.insert(mesh->vertices.end(), {p[0], p[1], p[2], n[0], n[1], n[2], u, v});
    }
    mesh->triangles.insert(mesh->triangles.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
  }
}

static int startgate_model_add(vrk_archive *archive) {
  km_mesh steel = {};
  steel.shininess = 24;
  steel.colour[0] = steel.colour[1] = steel.colour[2] = 0.35f;
  steel.colour[3] = 1;
  const float plate_low[3] = {-plate_half_width, 0.02f, hinge_half_size};
  const float plate_high[3] = {plate_half_width, 0.02f + plate_thickness, plate_length};
  const float hinge_low[3] = {-hinge_half_width, -hinge_half_size, -hinge_half_size};
  const float hinge_high[3] = {hinge_half_width, hinge_half_size, hinge_half_size};
  box_add(&steel, plate_low, plate_high);
  box_add(&steel, hinge_low, hinge_high);
  km_model model = {0, "", {steel}};
  byte_buffer bytes;
  return km_write(&model, &bytes) && vrk_add(archive, "startgate.km", bytes);
}

static int shape_add(vrk_archive *archive, const char *name, const std::vector<shape_sphere_spec> &spheres) {
  byte_buffer bytes;
  return shp_write(spheres, &bytes) && vrk_add(archive, name + 1, bytes);
}

int startgate_add(vrk_archive *archive) {
  // Two rows of spheres under the plate: when it stands they face the front wheel; when
  // it lies flat they sink into the ground and leave only a low hump.
  std::vector<shape_sphere_spec> spheres;
  for (float z : {1.6f, 2.6f})
    for (float x : {-1.0f, 0.0f, 1.0f}) spheres.push_back({{x, -0.3f, z}, 0.4f, 0.5f, 40000, 2000});
  return startgate_model_add(archive) && startgate_texture_add(archive, "startgate.ppm") &&
         shape_add(archive, startgate_shape_name, spheres);
}

int haybale_add(vrk_archive *archive) {
  // The bale lies along x, 4 ft long and 5 ft across; straw gives softly.
  std::vector<shape_sphere_spec> spheres = {
      {{-0.5f, 2.4f, 0}, 2.2f, 0.8f, 8000, 600},
      {{0.5f, 2.4f, 0}, 2.2f, 0.8f, 8000, 600},
  };
  return haybale_texture_add(archive, haybale_texture_name + 1) &&
         shape_add(archive, haybale_shape_name, spheres);
}
