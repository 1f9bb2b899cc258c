// The ".km" model writer of the data builder: meshes as the game's model reader takes
// them, "KM1" for rigid models and "KM2" with the bone weights of skinned ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "databuild.h"

enum { km_vertex_fixed = 8 };  // numbers of a vertex before its weights

// One mesh: a material and its triangles.
struct km_mesh {
  float shininess;                 // material shininess; -1 marks a reflective mesh
  float colour[4];                 // red, green, blue (the specular colour) and alpha
  std::vector<float> vertices;     // per vertex: x y z, normal x y z, u, v as the file holds it, weights
  std::vector<int32_t> triangles;  // three vertex indices each
};

// A model: its meshes in drawing order, and the bones each vertex is weighted to.
struct km_model {
  int32_t weights;              // weights per vertex: 0 writes "KM1", more "KM2"
  std::string word;             // "KM2" only: the word after the bone count (the reader skips it)
  std::vector<km_mesh> meshes;  // at least one
};

// The ".km" text; 0 when the reader would not take it back whole: no mesh, a negative
// weight count, a KM2 word that is empty, holds white space or passes 1023 characters,
// vertex numbers not a whole count of vertices, an index outside its mesh, or a number
// that is not finite.
int km_write(const km_model *model, byte_buffer *out);
