// Reading ".km" models: the "KM1" and "KM2" forms (the latter with bone weights) and
// the older form without the magic. A mesh's counts are checked against what the file
// can still hold, and its numbers are read into a buffer that grows with the data
// actually there, so no count of a damaged file decides how much memory is taken.
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/console.h"
#include "data/model.h"
#include "data/vfile.h"

enum {
  km_word_size = 1024,          // room for the ignored word of a version 2 header
  km_vertex_numbers = 8,        // position, normal, u, v
  km_first_stage = 65536,       // numbers the staging buffer starts with at most
  deflate_max_ratio = 1032,     // the most output deflate makes of one input byte
  inflate_pending_max = 16384,  // bytes inflate may hold back beyond that bound
};

// What a mesh header says.
struct km_header {
  float shininess;    // -1 marks a reflective mesh
  float colour[4];    // red, green, blue, alpha as read
  int32_t vertices;   // V
  int32_t triangles;  // T
  int32_t weights;    // W, weights per vertex
};

// Numbers of 4 bytes (floats or indices) read so far, in a buffer that doubles.
struct km_stage {
  unsigned char *data;  // the numbers
  size_t count;         // numbers held
  size_t capacity;      // numbers there is room for
};

static void km_warn(const char *format, const char *name) {
  char message[1024];
  snprintf(message, sizeof message, format, name);
  console_print(message);
}

// An upper bound on the bytes still to be read from f: its extent and the file's real
// size for plain data; for gzip data what the compressed bytes left can inflate to.
static uint64_t km_bytes_left(vfile *f) {
  uint64_t left = f->position < f->limit ? f->limit - f->position : 0;
  struct stat st;
  int sized = fstat(fileno(f->stream), &st) == 0 && S_ISREG(st.st_mode);
  if (!f->gzip) {
    if (sized) {
      uint64_t end = st.st_size > f->base ? (uint64_t)st.st_size - (uint64_t)f->base : 0;
      uint64_t file_left = end > f->position ? end - f->position : 0;
      if (file_left < left) left = file_left;
    }
  } else {
    uint64_t window = (uint64_t)(f->stream_state.next_out - f->read_pointer);
    uint64_t compressed = f->compressed_size - f->compressed_read;
    off_t at = ftello(f->stream);
    if (sized && at >= 0) {
      uint64_t file_left = st.st_size > at ? (uint64_t)(st.st_size - at) : 0;
      if (file_left < compressed) compressed = file_left;
    }
    compressed += f->stream_state.avail_in;
    uint64_t bound = f->ended ? window : window + compressed * deflate_max_ratio + inflate_pending_max;
    if (bound < left) left = bound;
  }
  return left + (f->pushback >= 0);
}

// Every number in the file takes a digit and a separator (or sign) at least, so a
// mesh's numbers must fit twice into the bytes left. Sums stay far below 2^64.
static int km_counts_fit(vfile *f, const km_header *h) {
  if (h->vertices < 0 || h->triangles < 0 || h->weights < 0) return 0;
  if (h->triangles > INT32_MAX / 3) return 0;  // 3T indices are drawn in one call
  uint64_t numbers =
      (uint64_t)h->vertices * (km_vertex_numbers + (uint64_t)h->weights) + 3 * (uint64_t)h->triangles;
  return numbers <= km_bytes_left(f) / 2;
}

// Room for n more numbers.
static unsigned char *km_stage_room(km_stage *s, size_t n, size_t expected) {
  if (s->count + n > s->capacity) {
    size_t capacity = s->capacity ? s->capacity * 2 : (expected < km_first_stage ? expected : km_first_stage);
    while (capacity < s->count + n) capacity *= 2;
    s->data = (unsigned char *)xrealloc(s->data, capacity * 4);
    s->capacity = capacity;
  }
  unsigned char *room = s->data + s->count * 4;
  s->count += n;
  return room;
}

static int km_read_vertices(vfile *f, const km_header *h, km_stage *s) {
  size_t per_vertex = km_vertex_numbers + (size_t)h->weights;
  size_t expected = (size_t)h->vertices * per_vertex;
  for (int32_t i = 0; i < h->vertices; i++) {
    float *numbers = (float *)km_stage_room(s, per_vertex, expected);
    for (size_t k = 0; k < per_vertex; k++)
      if (vfile_scanf(f, "%f", &numbers[k]) != 1) return 0;
  }
  return 1;
}

static int km_read_triangles(vfile *f, const km_header *h, km_stage *s) {
  size_t expected = 3 * (size_t)h->triangles;
  for (int32_t i = 0; i < h->triangles; i++) {
    int32_t *corner = (int32_t *)km_stage_room(s, 3, expected);
    for (int k = 0; k < 3; k++)
      if (vfile_scanf(f, "%d", &corner[k]) != 1) return 0;
  }
  return 1;
}

// The record, its arrays and its name in one block; skinned meshes hold their
// positions, normals and tangents twice (deformed, then bind pose).
static model *km_allocate(const char *name, const km_header *h) {
  size_t v = (size_t)h->vertices, w = (size_t)h->weights, halves = w > 0 ? 2 : 1;
  size_t floats = 3 * 3 * halves * v + 2 * v + w * v;
  size_t name_bytes = strlen(name) + 1;
  model *m = (model *)xmalloc(sizeof(model) + 4 * floats + 4 * 3 * (size_t)h->triangles + name_bytes);
  memset(m, 0, sizeof(model));
  m->positions = (float *)(m + 1);
  m->normals = m->positions + 3 * halves * v;
  m->tangents = m->normals + 3 * halves * v;
  m->uvs = m->tangents + 3 * halves * v;
  m->weights = w > 0 ? m->uvs + 2 * v : nullptr;
  m->triangles = (int32_t *)(m->uvs + 2 * v + w * v);
  char *stored_name = (char *)(m->triangles + 3 * (size_t)h->triangles);
  memcpy(stored_name, name, name_bytes);
  m->name = stored_name;
  m->vertex_count = h->vertices;
  m->triangle_count = h->triangles;
  m->weight_count = h->weights;
  m->shininess = h->shininess;
  m->translucent = h->shininess == -1;
  memcpy(m->colour, h->colour, sizeof m->colour);
  if (h->shininess >= 0) m->colour[3] = 1;
  return m;
}

// Weights are made to sum to 1; all zero means an even share of every bone.
static void km_normalize_weights(float *w, int32_t count) {
  float sum = 0;
  for (int32_t b = 0; b < count; b++) sum += w[b];
  for (int32_t b = 0; b < count; b++) w[b] = sum == 0 ? 1.0f / (float)count : w[b] / sum;
}

static void km_fill_vertices(model *m, const float *numbers) {
  size_t v = (size_t)m->vertex_count, w = (size_t)m->weight_count;
  for (size_t i = 0; i < v; i++) {
    const float *r = numbers + i * (km_vertex_numbers + w);
    memcpy(m->positions + 3 * i, r, sizeof(float) * 3);
    memcpy(m->normals + 3 * i, r + 3, sizeof(float) * 3);
    m->uvs[2 * i] = r[6];
    m->uvs[2 * i + 1] = 1 - r[7];
    if (w > 0) {
      memcpy(m->weights + w * i, r + 8, sizeof(float) * w);
      km_normalize_weights(m->weights + w * i, m->weight_count);
    }
  }
  if (w > 0) {
    memcpy(m->positions + 3 * v, m->positions, sizeof(float) * 3 * v);
    memcpy(m->normals + 3 * v, m->normals, sizeof(float) * 3 * v);
  }
}

static int km_indices_fit(const int32_t *corners, size_t count, int32_t vertices) {
  for (size_t i = 0; i < count; i++)
    if (corners[i] < 0 || corners[i] >= vertices) return 0;
  return 1;
}

// The vertices and triangles behind a header; the mesh, or null.
static model *km_read_body(vfile *f, const char *name, const km_header *h) {
  if (!km_counts_fit(f, h)) {
    km_warn("Warning: bad counts in model '%.900s'", name);
    return nullptr;
  }
  km_stage vertices = {}, triangles = {};
  model *m = nullptr;
  if (km_read_vertices(f, h, &vertices) && km_read_triangles(f, h, &triangles)) {
    if (km_indices_fit((const int32_t *)triangles.data, triangles.count, h->vertices)) {
      m = km_allocate(name, h);
      km_fill_vertices(m, (const float *)vertices.data);
      if (triangles.count) memcpy(m->triangles, triangles.data, 4 * triangles.count);
      model_compute_tangents(m);
    } else {
      km_warn("Warning: bad triangle in model '%.900s'", name);
    }
  }
  free(vertices.data);
  free(triangles.data);
  return m;
}

model *km_read_mesh(vfile *f, const char *name, int32_t weights) {
  km_header h;
  h.weights = weights;
  if (vfile_scanf(f, "%f %f %f %f %f %d %d", &h.shininess, &h.colour[3], &h.colour[0], &h.colour[1],
                  &h.colour[2], &h.vertices, &h.triangles) < 7)
    return nullptr;
  return km_read_body(f, name, &h);
}

// Meshes to the end of the file; the first that cannot be read ends the model.
static model *km_read_meshes(vfile *f, const char *name, int32_t weights) {
  model *first = km_read_mesh(f, name, weights);
  for (model *last = first; last; last = last->next_mesh) {
    last->next_mesh = km_read_mesh(f, name, weights);
    if (last->next_mesh) first->translucent |= last->next_mesh->translucent;
  }
  return first;
}

static model *km_read_versioned(vfile *f, const char *name, int version) {
  if (version == 1) return km_read_meshes(f, name, 0);
  if (version != 2) return nullptr;
  int32_t weights;
  char word[km_word_size];
  if (vfile_scanf(f, "%d %1023s", &weights, word) != 2) return nullptr;
  return km_read_meshes(f, name, weights);
}

// The form without the magic: one plain white mesh.
static model *km_read_older(vfile *f, const char *name) {
  km_header h = {32, {1, 1, 1, 1}, 0, 0, 0};
  if (vfile_scanf(f, "%d %d", &h.vertices, &h.triangles) != 2) return nullptr;
  return km_read_body(f, name, &h);
}

model *km_load(const char *name) {
  vfile *f = vfile_open(name, "rb");
  if (!f) return nullptr;
  int version;
  // A file not led by "KM" and a number is the older form; the scan's look-ahead
  // left its first byte unread.
  model *m =
      vfile_scanf(f, "KM%d", &version) == 1 ? km_read_versioned(f, name, version) : km_read_older(f, name);
  vfile_close(f);
  return m;
}
