// The model cache: each ".km" file is loaded once with its lower-detail variants and
// kept under the generation it was last asked for in, so a race start can free the
// models the new race no longer uses. Without a GL context it works all the same;
// display lists only exist once something has been drawn.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/console.h"
#include "data/model.h"
#include "data/util.h"
#include "platform/gl_extensions.h"

growable_array model_cache;
int32_t model_generation;

static void model_print(const char *format, const char *name) {
  char message[960];
  snprintf(message, sizeof message, format, name);
  console_print(message);
}

static model *cached_at(int32_t i) { return *(model **)growable_array_get(&model_cache, i); }

static model *model_find(const char *name) {
  for (int32_t i = 0; i < model_cache.count; i++) {
    model *m = cached_at(i);
    if (data_names_equal(m->name, name, 0)) return m;
    if (data_names_equal(m->name, name, 1)) {
      model_print("Warning: case mismatch on '%.900s'", name);
      return m;
    }
  }
  return nullptr;
}

// "_lod" and the digit before the extension of the last part of the name; null when
// that part has no extension.
static char *variant_name(const char *name, int digit) {
  const char *slash = strrchr(name, '/');
  const char *dot = strrchr(slash ? slash : name, '.');
  if (!dot) return nullptr;
  size_t stem = (size_t)(dot - name), length = strlen(name);
  char *out = (char *)xmalloc(length + 6);
  memcpy(out, name, stem);
  snprintf(out + stem, length + 6 - stem, "_lod%d%s", digit, dot);
  return out;
}

static void load_variants(model *m, const char *name) {
  model **tail = &m->next_lod;
  for (int digit = 0; digit < model_lod_variants; digit++) {
    char *variant = variant_name(name, digit);
    if (!variant) return;
    model *v = km_load(variant);
    free(variant);
    if (!v) continue;
    v->lod_index = digit;
    *tail = v;
    tail = &v->next_lod;
  }
}

model *model_get(const char *name) {
  if (!model_cache.data) growable_array_init(&model_cache, (int32_t)sizeof(model *));
  model *m = model_find(name);
  if (m) {
    m->generation = model_generation;
    return m;
  }
  m = km_load(name);
  if (!m) return nullptr;
  m->generation = model_generation;
  // A cache that cannot grow leaves the model working but never shared or unloaded.
  vemo_array_append(&model_cache, &m);
  load_variants(m, name);
  return m;
}

const char *model_name(const model *m) { return m->name; }

int model_is_translucent(const model *m) { return m->translucent; }

void model_free_meshes(model *chain) {
  while (chain) {
    model *next = chain->next_mesh;
    if (chain->display_list && gl_context_present) glDeleteLists(chain->display_list, 1);
    free(chain);
    chain = next;
  }
}

void model_free_lods(model *chain) {
  while (chain) {
    model *next = chain->next_lod;
    model_free_meshes(chain);
    chain = next;
  }
}

void models_unload_unused(void) {
  for (int32_t i = model_cache.count - 1; i >= 0; i--) {
    model *m = cached_at(i);
    if (m->generation == 0 || m->generation == model_generation) continue;
    if (log_verbose) model_print("deleting model %.900s", m->name);
    model_free_lods(m->next_lod);
    model_free_meshes(m);
    model **slots = (model **)model_cache.data;
    memmove(slots + i, slots + i + 1, sizeof(model *) * (size_t)(model_cache.count - 1 - i));
    model_cache.count--;
  }
}
