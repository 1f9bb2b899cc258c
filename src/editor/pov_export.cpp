// The track as a POV-Ray scene for ray-traced pictures of it. Write errors are
// ignored: the file is a by-product the editor never reads back.
#include <cstdio>
#include <cstring>
#include <vector>

#include "data/model.h"
#include "data/terrain.h"
#include "data/texture.h"
#include "data/track.h"
#include "data/track_objects.h"
#include "data/vfile.h"
#include "editor/pov_export.h"

static const statue *pov_statue_at(int32_t i) { return (const statue *)growable_array_get(&statues, i); }

// The name of a texture id, or null for none.
static const char *pov_texture_name(uint32_t id) { return id ? texture_name(id) : nullptr; }

static int pov_is_ppm(const char *name) {
  size_t n = strlen(name);
  return n > 4 && strcmp(name + n - 4, ".ppm") == 0;
}

// One declaration per distinct model name, in the order of the first statue using it.
static void pov_write_models(vfile *f) {
  std::vector<bool> declared((size_t)statues.count, false);
  for (int32_t j = 0; j < statues.count; j++) {
    const statue *s = pov_statue_at(j);
    if (declared[(size_t)j] || !s->model) continue;
    const char *name = model_name(s->model);
    for (int32_t k = j + 1; k < statues.count; k++) {
      const statue *later = pov_statue_at(k);
      if (later->model && strcmp(model_name(later->model), name) == 0) declared[(size_t)k] = true;
    }
    vfile_printf(f, "#declare ");
    pov_write_identifier(f, name);
    vfile_printf(f, " = ");
    model_write_pov_mesh2(s->model, f);
  }
}

static void pov_write_statues(vfile *f) {
  vfile_printf(f, "#declare statues = union {\n");
  for (int32_t i = 0; i < statues.count; i++) {
    const statue *s = pov_statue_at(i);
    if (!s->model) continue;
    vfile_printf(f, "\tobject {\n\t\t");
    pov_write_identifier(f, model_name(s->model));
    vfile_printf(f, "\n");
    const char *texture = pov_texture_name(s->texture);
    if (texture) {
      const char *file = texture[0] == '@' ? texture + 1 : texture;
      vfile_printf(f, "\t\ttexture { uv_mapping pigment { image_map { %s \"%s\"} } scale <1,-1,1> }\n",
                   pov_is_ppm(texture) ? "ppm" : "png", file);
    }
    // POV-Ray's matrix takes the images of the x, y and z axes in turn: the columns.
    const float *o = s->orientation;
    vfile_printf(f, "\t\tmatrix <%f,%f,%f,%f,%f,%f,%f,%f,%f,0,0,0>\n", o[0], o[3], o[6], o[1], o[4], o[7],
                 o[2], o[5], o[8]);
    vfile_printf(f, "\t\ttranslate <%f,%f,%f>\n", s->x, s->y, s->z);
    vfile_printf(f, "\t}\n");
  }
  vfile_printf(f, "}\n");
}

// Each billboard is a call of a macro named after its texture, which the including
// scene defines.
static void pov_write_billboards(vfile *f) {
  vfile_printf(f, "#declare billboards = union {\n");
  for (int32_t i = 0; i < billboards.count; i++) {
    const billboard *b = (const billboard *)growable_array_get(&billboards, i);
    const char *texture = pov_texture_name(b->texture);
    if (!texture) continue;
    vfile_printf(f, "object {\n\t");
    pov_write_identifier(f, texture);
    vfile_printf(f, "()\n\ttranslate <%f,%f,%f>\n", b->x, b->y, b->z);
    vfile_printf(f, "}\n");
  }
  vfile_printf(f, "}\n");
}

// POV-Ray's unit height field is flipped in z and moved back into the unit square,
// then stretched over [0, extent] squared and the height range, matching the 16-bit
// "terrain.png" (image row 0 at z = 0, sample 0 at height_min).
static void pov_write_ground(vfile *f, const terrain *t) {
  vfile_printf(f, "#declare ground = height_field {\n\tpng \"terrain.png\"\n");
  vfile_printf(f, "\tscale <1, 1, -1>\n\ttranslate <0, 0, 1>\n\tscale <%f,%f,%f>\n", t->extent,
               t->height_max - t->height_min, t->extent);
  vfile_printf(f, "\ttranslate <0,%f,0>\n}\n", t->height_min);
}

void pov_export_track(void) {
  if (!track_dir || !track_terrain) return;
  char name[1024];
  int n = snprintf(name, sizeof name, "@%s/track.pov", track_dir);
  if (n < 0 || n >= (int)sizeof name) return;
  vfile *f = vfile_open(name, "wb");
  if (!f) return;
  if (statues.count > 0) {
    pov_write_models(f);
    pov_write_statues(f);
  }
  pov_write_billboards(f);
  pov_write_ground(f, track_terrain);
  vfile_close(f);
}
