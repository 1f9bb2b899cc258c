// The POV-Ray export of a model: its first mesh as a "mesh2" block of vertices,
// normals, texture coordinates and faces, each list led by its count.
#include "data/model.h"
#include "data/vfile.h"

// One list: opening line, count, the elements with a comma after all but the last.
static int write_block(vfile *f, const char *opening, int32_t count,
                       int (*element)(vfile *, const model *, int32_t), const model *m) {
  int ok = vfile_printf(f, "\t%s {\n\t\t%d\n", opening, count) >= 0;
  for (int32_t i = 0; i < count; i++) {
    ok = element(f, m, i) && ok;
    ok = vfile_puts(f, i + 1 < count ? ",\n" : "\n") >= 0 && ok;
  }
  return vfile_puts(f, "\t}\n") >= 0 && ok;
}

static int write_position(vfile *f, const model *m, int32_t i) {
  const float *p = m->positions + 3 * (size_t)i;
  return vfile_printf(f, "\t\t<%f,%f,%f>", p[0], p[1], p[2]) >= 0;
}

static int write_normal(vfile *f, const model *m, int32_t i) {
  const float *n = m->normals + 3 * (size_t)i;
  return vfile_printf(f, "\t\t<%f,%f,%f>", n[0], n[1], n[2]) >= 0;
}

static int write_uv(vfile *f, const model *m, int32_t i) {
  const float *uv = m->uvs + 2 * (size_t)i;
  return vfile_printf(f, "\t\t<%f,%f>", uv[0], uv[1]) >= 0;
}

static int write_face(vfile *f, const model *m, int32_t i) {
  const int32_t *t = m->triangles + 3 * (size_t)i;
  return vfile_printf(f, "\t\t<%d,%d,%d>", t[0], t[1], t[2]) >= 0;
}

int model_write_pov_mesh2(const model *m, vfile *f) {
  int ok = vfile_puts(f, "mesh2 {\n") >= 0;
  ok = write_block(f, "vertex_vectors", m->vertex_count, write_position, m) && ok;
  ok = write_block(f, "normal_vectors", m->vertex_count, write_normal, m) && ok;
  ok = write_block(f, "uv_vectors", m->vertex_count, write_uv, m) && ok;
  ok = write_block(f, "face_indices", m->triangle_count, write_face, m) && ok;
  return vfile_puts(f, "}\n") >= 0 && ok;
}
