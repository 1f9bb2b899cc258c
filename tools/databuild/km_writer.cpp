// The ".km" writer: a header, then each mesh's header line, one line per vertex and
// one per triangle. Numbers are written in the fewest digits that read back as the
// same float, so the same model always gives the same bytes.
#include "km_writer.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// Checks a whole model before formatting any of it, then builds the text in one string and
// replaces the output buffer's contents with it, so a refused model leaves the buffer untouched.
// Checking and formatting both step through vertices by km_vertex_fixed plus the model's weight
// count, and the two must agree on that stride.
enum { km_word_max = 1023 };  // the reader's "%1023s"

static void km_put_number(std::string *text, float value) {
  char number[32];
  // Nine significant digits identify any finite float, so the loop ends with an exact value: 0.1f
  // stops at six digits, 1.0f/3 needs eight (0.33333334).
  for (int digits = 6; digits <= 9; digits++) {
    snprintf(number, sizeof number, "%.*g", digits, (double)value);
    if (strtof(number, nullptr) == value) break;
  }
  *text += number;
}

// The word goes into the header unquoted, so whitespace inside it would split it in two.
static int km_word_ok(const std::string &word) {
  if (word.empty() || word.size() > km_word_max) return 0;
  for (char c : word)
    if (isspace((unsigned char)c) || c == 0) return 0;
  return 1;
}

static int km_mesh_ok(const km_mesh &mesh, int32_t weights) {
  size_t per_vertex = km_vertex_fixed + (size_t)weights;
  if (mesh.vertices.size() % per_vertex || mesh.triangles.size() % 3) return 0;
  size_t vertex_count = mesh.vertices.size() / per_vertex;
  // The triangle limit keeps three indices per triangle within int32_t as well.
  if (vertex_count > INT32_MAX || mesh.triangles.size() / 3 > INT32_MAX / 3) return 0;
  for (int32_t index : mesh.triangles)
    if (index < 0 || (size_t)index >= vertex_count) return 0;
  if (!std::isfinite(mesh.shininess)) return 0;
  for (float c : mesh.colour)
    if (!std::isfinite(c)) return 0;
  for (float v : mesh.vertices)
    if (!std::isfinite(v)) return 0;
  return 1;
}

static void km_put_mesh(std::string *text, const km_mesh &mesh, int32_t weights) {
  size_t per_vertex = km_vertex_fixed + (size_t)weights;
  // Values are told apart by position alone; colour[3] goes ahead of colour[0] to colour[2].
  const float header[5] = {mesh.shininess, mesh.colour[3], mesh.colour[0], mesh.colour[1], mesh.colour[2]};
  for (float value : header) {
    km_put_number(text, value);
    *text += ' ';
  }
  *text += std::to_string(mesh.vertices.size() / per_vertex) + " " +
           std::to_string(mesh.triangles.size() / 3) + "\n";
  for (size_t i = 0; i < mesh.vertices.size(); i++) {
    km_put_number(text, mesh.vertices[i]);
    *text += (i + 1) % per_vertex ? ' ' : '\n';
  }
  for (size_t i = 0; i < mesh.triangles.size(); i++)
    *text += std::to_string(mesh.triangles[i]) + ((i + 1) % 3 ? " " : "\n");
}

int km_write(const km_model *model, byte_buffer *out) {
  // Negative weights must be refused before km_mesh_ok casts them to size_t for the stride.
  if (model->meshes.empty() || model->weights < 0) return 0;
  if (model->weights > 0 && !km_word_ok(model->word)) return 0;
  for (const km_mesh &mesh : model->meshes)
    if (!km_mesh_ok(mesh, model->weights)) return 0;
  std::string text =
      model->weights ? "KM2\n" + std::to_string(model->weights) + " " + model->word + "\n" : "KM1\n";
  for (const km_mesh &mesh : model->meshes) km_put_mesh(&text, mesh, model->weights);
  out->assign(text.begin(), text.end());
  return 1;
}
