// Feeds one file to the ".km" reader, then poses and re-maps what it accepted, so
// every count, index and weight a file can carry is run through the mesh code.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/model.h"

static std::string input_file;

static void remove_input(void) { remove(input_file.c_str()); }

static const char *input_path(void) {
  if (input_file.empty()) {
    const char *tmp = getenv("TMPDIR");
    input_file = std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz_model_" + std::to_string(getpid()) + ".km";
    atexit(remove_input);
  }
  return input_file.c_str();
}

// A pose of turned, shifted bones for a mesh with few enough weights.
static void pose(model *mesh) {
  int bones = mesh->weight_count;
  if (bones <= 0 || bones > 64) return;
  std::vector<float> bind(3 * bones), now(3 * bones), turns(9 * bones);
  for (int b = 0; b < bones; b++) {
    float c = 0.6f, s = 0.8f, *r = &turns[9 * b];
    r[0] = c, r[1] = -s, r[2] = 0, r[3] = s, r[4] = c, r[5] = 0, r[6] = 0, r[7] = 0, r[8] = 1;
    bind[3 * b] = (float)b;
    now[3 * b + 1] = (float)-b;
  }
  model_skin(mesh, bind.data(), now.data(), turns.data(), bones);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const char *path = input_path();
  FILE *out = fopen(path, "wb");
  if (!out) return 0;
  fwrite(data, 1, size, out);
  fclose(out);
  model *m = km_load(path);
  static const float eye[3] = {1, 2, 3}, at[3] = {0, 0, 0}, identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (model *mesh = m; mesh; mesh = mesh->next_mesh) {
    pose(mesh);
    model_reflection_map(mesh, eye, at, identity);
  }
  model_free_meshes(m);
  return 0;
}
