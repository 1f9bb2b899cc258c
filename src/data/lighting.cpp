// The track's light: sun, ambient light, sky box and environment map, fog and lens
// flares, read from the "lighting" file of keyword lines.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "data/console.h"
#include "data/track_objects.h"
#include "data/vfile.h"
#include "platform/gl_extensions.h"

track_lighting_record track_lighting;
uint32_t sky_textures[sky_texture_count];
float fog_density;
float fog_colour[4] = {1, 1, 1, 1};
growable_array lens_flares;

static const float unit_diagonal = 0.57735026f;  // each component of (1, 1, 1) normalised
static const track_lighting_record lighting_defaults = {
    {unit_diagonal, unit_diagonal, unit_diagonal}, {1, 1, 1}, {0.5f, 0.5f, 0.5f}, {0.2f, 0.2f, 0.2f}};

static const char *const sky_keywords[sky_texture_count] = {"sky_n", "sky_e", "sky_s", "sky_w", "sky_u", "sky_env"};
static const char *const sky_defaults[sky_texture_count] = {"@sky-n.ppm", "@sky-e.ppm", "@sky-s.ppm",
                                                            "@sky-w.ppm", "@sky-u.ppm", "@sky-env.ppm"};

static void flare_reset(lens_flare *flare) {
  *flare = {};
  flare->kind = lens_flare_vector;
  for (lens_flare_element &e : flare->elements) {
    e.colour[0] = e.colour[1] = e.colour[2] = 1;
    e.size = 1;
  }
}

// Cuts a line into its keyword and its argument, in place; 0 for an empty line.
static int lighting_split(char *line, char **keyword, char **argument) {
  char *p = line + strspn(line, " \t");
  if (*p == '\0' || *p == '\n' || *p == '\r') return 0;
  *keyword = p;
  p += strcspn(p, " \t\r\n");
  char *keyword_end = p;
  p += strspn(p, " \t");
  *argument = p;
  p[strcspn(p, "\r\n")] = '\0';
  *keyword_end = '\0';
  return 1;
}

// " [ x y z ] " into a triple; the values up to the first one that does not scan are taken.
static void lighting_triple(const char *argument, float triple[3]) {
  float v[3];
  int n = sscanf(argument, " [ %f %f %f ] ", &v[0], &v[1], &v[2]);
  n = n < 0 ? 0 : track_finite_count(v, n);
  for (int k = 0; k < n; k++) triple[k] = v[k];
}

static void flare_element_read(const char *argument, lens_flare *pending) {
  if (pending->element_count == lens_flare_max_elements) return;
  float v[6];
  char name[1024];
  if (sscanf(argument, " [ %f %f ] [ %f %f %f ] %f %1023s", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], name) != 7 ||
      track_finite_count(v, 6) != 6)
    return;
  lens_flare_element &e = pending->elements[pending->element_count++];
  e.placement[0] = v[0];
  e.placement[1] = v[1];
  for (int k = 0; k < 3; k++) e.colour[k] = v[2 + k];
  e.size = v[5];
  e.texture = track_texture_get(name);
}

// Closes the pending flare as a point or vector flare and starts the next one.
static void flare_close(const char *argument, lens_flare *pending, int kind) {
  lighting_triple(argument, pending->anchor);
  pending->kind = kind;
  vemo_array_append(&lens_flares, pending);  // a flare the array cannot hold is dropped
  flare_reset(pending);
}

static void fog_read(const char *argument) {
  float v[4];
  if (sscanf(argument, " [ %f %f %f ] %f ", &v[0], &v[1], &v[2], &v[3]) != 4 || track_finite_count(v, 4) != 4)
    return;
  for (int k = 0; k < 3; k++) fog_colour[k] = v[k];
  fog_density = v[3];
}

// One keyword line; 0 for an unknown keyword, which ends the file.
static int lighting_line(const char *keyword, const char *argument, lens_flare *pending) {
  float *triples[] = {track_lighting.sun_vector, track_lighting.sun_color, track_lighting.ambient,
                      track_lighting.global_ambient};
  const char *triple_keywords[] = {"sun_vector", "sun_color", "ambient", "global_ambient"};
  for (int k = 0; k < 4; k++)
    if (strcmp(keyword, triple_keywords[k]) == 0) {
      lighting_triple(argument, triples[k]);
      return 1;
    }
  for (int k = 0; k < sky_texture_count; k++)
    if (strcmp(keyword, sky_keywords[k]) == 0) {
      sky_textures[k] = track_texture_get(argument);
      return 1;
    }
  if (strcmp(keyword, "flare_element") == 0)
    flare_element_read(argument, pending);
  else if (strcmp(keyword, "flare_point") == 0)
    flare_close(argument, pending, lens_flare_point);
  else if (strcmp(keyword, "flare_vector") == 0)
    flare_close(argument, pending, lens_flare_vector);
  else if (strcmp(keyword, "fog") == 0)
    fog_read(argument);
  else
    return 0;
  return 1;
}

// A sun vector of no length points nowhere; the default direction stands in for it.
static void sun_normalise(float v[3]) {
  double length = sqrt((double)v[0] * v[0] + (double)v[1] * v[1] + (double)v[2] * v[2]);
  if (length == 0) {
    memcpy(v, lighting_defaults.sun_vector, sizeof lighting_defaults.sun_vector);
    return;
  }
  for (int k = 0; k < 3; k++) v[k] = (float)(v[k] / length);
}

void lighting_load(const char *file_name) {
  growable_array_free(&lens_flares);
  growable_array_init(&lens_flares, sizeof(lens_flare));
  track_lighting = lighting_defaults;
  memset(sky_textures, 0, sizeof sky_textures);
  fog_density = 0;
  vfile *f = vfile_open(file_name, "rb");
  if (!f) return;
  lens_flare pending;
  flare_reset(&pending);
  char line[1024], *keyword, *argument;
  while (vfile_gets(f, line, sizeof line)) {
    if (!lighting_split(line, &keyword, &argument)) continue;
    if (!lighting_line(keyword, argument, &pending)) {
      char message[1024];
      snprintf(message, sizeof message, "Error reading lighting: Unknown identifier '%.950s'\n", keyword);
      console_print(message);
      break;
    }
  }
  sun_normalise(track_lighting.sun_vector);
  vfile_close(f);
  for (int k = 0; k < sky_texture_count; k++)
    if (!sky_textures[k]) sky_textures[k] = track_texture_get(sky_defaults[k]);
  if (gl_context_present) {
    glFogi(GL_FOG_MODE, GL_EXP);
    glFogf(GL_FOG_DENSITY, fog_density);
    glFogfv(GL_FOG_COLOR, fog_colour);
  }
}
