// Triangle-mesh models read from ".km" files: the mesh record, the cache that keeps
// each model once with its lower-detail variants and its generation, and the work on
// meshes that needs no OpenGL (tangents, skinning, detail choice, reflection
// coordinates, the POV-Ray writer). Drawing lives in render/model_draw.h.
#pragma once

#include <cstdint>

#include "data/util.h"

struct vfile;

enum {
  model_lod_variants = 10,  // variants _lod0 .. _lod9 tried beside every model
};

// One mesh, allocated in one block with its arrays and its name. A model is its first
// mesh; its other meshes follow through next_mesh, its variants through next_lod.
struct model {
  const char *name;        // the file name it was loaded by (kept at the end of the block)
  model *next_mesh;        // the model's next mesh, or null
  int32_t generation;      // first mesh: model generation it was last asked for in; 0 = permanent
  int32_t translucent;     // shininess is -1 (reflective); first mesh: some mesh of the model is
  uint32_t display_list;   // compiled OpenGL display list, or 0
  int32_t vertex_count;    // V
  int32_t triangle_count;  // T
  int32_t weight_count;    // W, weights per vertex = bones; 0 for an unskinned mesh
  float colour[4];         // red, green, blue, alpha (1 unless shininess is negative)
  float shininess;         // material shininess; -1 marks a reflective mesh
  float *positions;        // V xyz; skinned: 2V, the deformed ones then the bind pose
  float *normals;          // as positions
  float *tangents;         // as positions
  float *uvs;              // V (u, v), v stored as 1 - v of the file
  float *weights;          // W per vertex summing to 1; null when unskinned
  int32_t *triangles;      // T triples of vertex indices, each 0..V-1
  int32_t lod_index;       // first mesh of a variant: its digit 0..9; 0 for the full model
  model *next_lod;         // first mesh: the next lower-detail variant, or null
};

// Pointers to full models in load order; variants hang off their model.
extern growable_array model_cache;
// Raised by race start; models asked for in an older generation can be unloaded.
extern int32_t model_generation;
// Detail choice: distances are multiplied by the scale, thresholds lowered by the bias.
extern float model_lod_scale;
extern float model_lod_bias;

// The cached or newly loaded model with its variants, or null.
model *model_get(const char *name);
// One ".km" file as a mesh chain, not cached; null when missing or malformed.
model *km_load(const char *name);
// One mesh of an open ".km" file with W weights per vertex, or null.
model *km_read_mesh(vfile *f, const char *name, int32_t weights);

const char *model_name(const model *m);
int model_is_translucent(const model *m);

// The model itself or the variant its distance from the eye calls for.
model *model_choose_lod(model *m, const float position[3], const float eye[3]);
void model_compute_tangents(model *mesh);
// Deforms a skinned mesh for a pose of bones: bind and current origins (xyz per bone),
// rotations (9 per bone, rows). Nothing happens unless bones equals the mesh's W.
void model_skin(model *mesh, const float *bind_origins, const float *origins, const float *rotations,
                int bones);
// Rewrites the texture coordinates as the reflection map seen from the eye, for a mesh
// placed at orientation x p + position (orientation: 3 x 3 in rows).
void model_reflection_map(model *mesh, const float eye[3], const float position[3],
                          const float orientation[9]);
// The first mesh as a POV-Ray "mesh2" block; 1 when every write succeeded.
int model_write_pov_mesh2(const model *m, vfile *f);

// Frees the models asked for in neither generation 0 nor the current one.
void models_unload_unused(void);
// Free a mesh chain, or a chain of variants with their meshes, and their display lists.
void model_free_meshes(model *chain);
void model_free_lods(model *chain);
