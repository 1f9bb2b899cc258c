// The object files of a track: "timing_gates" with the starting gate and the two lap
// lists, "billboards", "statues", "flaggers", "lighting" and "desc", and the ".shp"
// shapes and ".series" files that name tracks. Every record is one line in the form
// the game's own writers use, so the editor saves them back the same way.
#include <cmath>
#include <string>

#include "track_files.h"

// Turns track records into text, one writer per kind of file, built on small helpers that format
// triples, index lists and quoted names and that check words and numbers. A writer returns 1 when
// done and 0 when its input breaks a rule it checks. It replaces the buffer's contents rather than
// adding to them. Several writers check records while already writing, so after a 0 the buffer may
// hold the beginning of a file and must be thrown away. The limits below bound the lists, and
// series_positions is also the length of a points row.
enum {
  gate_places_max = 40,
  checkpoints_max = 256,
  lap_entries_max = 256,
  flare_elements_max = 8,
  series_positions = 40,
};

// One word as the readers' "%1023s" takes it.
static int word_ok(const std::string &word) {
  // An empty word would leave no field on the line, and a "%s" reader would then take the
  // following field in its place.
  if (word.empty() || word.size() > 1023) return 0;
  for (char c : word)
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == 0) return 0;
  return 1;
}

// "%f" prints infinities and NaN as words such as "inf" and "nan", so callers test here for values
// that must stay numbers.
static int finite_all(const float *values, int count) {
  for (int k = 0; k < count; k++)
    if (!std::isfinite(values[k])) return 0;
  return 1;
}

// Six decimals are kept, so 0.0000001 is written as 0.000000. The sun vector, sun colour and
// ambient pass through here, and ground_shade rounds them with the same "%f" in as_written; a
// change of precision must be made in both places.
static void triple_put(byte_buffer *out, const float v[3]) {
  text_printf(out, "[%f %f %f]", (double)v[0], (double)v[1], (double)v[2]);
}

// Entries are printed one at a time because text_printf keeps at most 1023 bytes per call: 256
// entries such as "100003 " take 1792 bytes. The line ends with a blank after its last entry.
static void entries_put(byte_buffer *out, const char *keyword, const std::vector<int> &entries) {
  text_printf(out, "%s\n", keyword);
  for (int e : entries) text_printf(out, "%d ", e);
  text_put(out, "\n");
}

int timing_gates_write(const track_timing *timing, byte_buffer *out) {
  // Everything is checked before the buffer is cleared, so a 0 leaves the caller's bytes as they
  // were. At least one checkpoint is required, but the gate places may be empty.
  if (timing->places.size() > gate_places_max || timing->checkpoints.empty() ||
      timing->checkpoints.size() > checkpoints_max || timing->first_lap.empty() ||
      timing->normal_lap.empty() || timing->first_lap.size() > lap_entries_max ||
      timing->normal_lap.size() > lap_entries_max)
    return 0;
  out->clear();
  // Without gate places the section is left out, keyword included.
  if (!timing->places.empty()) {
    text_put(out, "startinggate:\n");
    for (const gate_place &p : timing->places) {
      const float position[3] = {p.x, p.y, p.z};
      triple_put(out, position);
      text_printf(out, " %f\n", (double)p.heading);
    }
  }
  text_put(out, "checkpoints:\n");
  for (const track_checkpoint &c : timing->checkpoints) {
    text_printf(out, "%f ", (double)c.radius);
    triple_put(out, c.centre);
    text_put(out, " ");
    triple_put(out, c.direction);
    text_put(out, "\n");
  }
  entries_put(out, "firstlap:", timing->first_lap);
  entries_put(out, "normallap:", timing->normal_lap);
  return 1;
}

int billboards_write(const std::vector<track_billboard> &billboards, byte_buffer *out) {
  out->clear();
  for (const track_billboard &b : billboards) {
    if (!word_ok(b.texture)) return 0;
    text_printf(out, "[%f %f %f] %f %f %s\n", (double)b.x, (double)b.height_offset, (double)b.z,
                (double)b.height, (double)b.width_factor, b.texture.c_str());
  }
  return 1;
}

int statues_write(const std::vector<track_statue> &statues, byte_buffer *out) {
  out->clear();
  for (const track_statue &s : statues) {
    // A statue without a shape must say "null"; an empty shape name fails here.
    if (!word_ok(s.model) || !word_ok(s.texture) || !word_ok(s.shape)) return 0;
    text_printf(out, "[%f %f %f] %f %s %s %s\n", (double)s.x, (double)s.height_offset, (double)s.z,
                (double)s.heading, s.model.c_str(), s.texture.c_str(), s.shape.c_str());
  }
  return 1;
}

int flaggers_write(const track_flaggers *f, byte_buffer *out) {
  // The ten fixed texture names are checked before clearing, but those of the flaggers only as
  // their lines are reached.
  for (const std::string &t : f->starter_textures)
    if (!word_ok(t)) return 0;
  for (const std::string &t : f->board_textures)
    if (!word_ok(t)) return 0;
  out->clear();
  triple_put(out, f->starter_start);
  text_put(out, " ");
  triple_put(out, f->starter_end);
  text_printf(out, " %f %f %f", (double)f->starter_height, (double)f->starter_width_factor,
              (double)f->starter_walk_time);
  for (const std::string &t : f->starter_textures) text_printf(out, " %s", t.c_str());
  text_put(out, "\n");
  triple_put(out, f->board);
  text_printf(out, " %f %f", (double)f->board_height, (double)f->board_width_factor);
  for (const std::string &t : f->board_textures) text_printf(out, " %s", t.c_str());
  text_put(out, "\n");
  for (const track_flagger &g : f->flaggers) {
    if (!word_ok(g.texture_a) || !word_ok(g.texture_b)) return 0;
    const float position[3] = {g.x, g.height_offset, g.z};
    triple_put(out, position);
    text_printf(out, " %f %f %d %d %d %d %s %s\n", (double)g.height, (double)g.width_factor, g.checkpoints[0],
                g.checkpoints[1], g.checkpoints[2], g.checkpoints[3], g.texture_a.c_str(),
                g.texture_b.c_str());
  }
  return 1;
}

static void light_line(byte_buffer *out, const char *keyword, const float v[3]) {
  text_printf(out, "%s ", keyword);
  triple_put(out, v);
  text_put(out, "\n");
}

int lighting_write(const track_light_spec *light, byte_buffer *out) {
  static const char *const sky_keywords[6] = {"sky_n", "sky_e", "sky_s", "sky_w", "sky_u", "sky_env"};
  // Written as a negated test so that a NaN density is refused along with negative ones.
  if (!finite_all(light->sun_vector, 3) || !(light->fog_density >= 0)) return 0;
  out->clear();
  light_line(out, "sun_vector", light->sun_vector);
  light_line(out, "sun_color", light->sun_color);
  light_line(out, "ambient", light->ambient);
  light_line(out, "global_ambient", light->global_ambient);
  for (int k = 0; k < 6; k++) {
    // An empty sky name means that side gets no line, which is not an error.
    if (light->sky[k].empty()) continue;
    if (!word_ok(light->sky[k])) return 0;
    text_printf(out, "%s %s\n", sky_keywords[k], light->sky[k].c_str());
  }
  // Density 0 stands for no fog, and the colour is then dropped too.
  if (light->fog_density > 0) {
    text_put(out, "fog ");
    triple_put(out, light->fog_colour);
    text_printf(out, " %f\n", (double)light->fog_density);
  }
  for (const lens_flare_spec &flare : light->flares) {
    if (flare.elements.size() > flare_elements_max) return 0;
    // Elements belong to the flare line that follows them.
    for (const lens_flare_spec::element &e : flare.elements) {
      if (!word_ok(e.texture)) return 0;
      text_printf(out, "flare_element [%f %f] ", (double)e.placement[0], (double)e.placement[1]);
      triple_put(out, e.colour);
      text_printf(out, " %f %s\n", (double)e.size, e.texture.c_str());
    }
    // Written even for a flare without elements. It closes the group, so moving it above the loop
    // would hand the elements to the next flare.
    light_line(out, "flare_vector", flare.anchor);
  }
  return 1;
}

// Only the name is checked; the free text is copied as it is and may span lines or be empty. The
// explicit length 3 below keeps the NUL in the searched set.
int desc_write(const std::string &name, const std::string &text, byte_buffer *out) {
  // The track list takes the name up to the first line break or NUL.
  if (name.empty() || name.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) return 0;
  out->clear();
  text_put(out, name + "\n" + text);
  return 1;
}

// The count comes first and must match the lines after it. No spheres gives just "0", and a radius
// of 0 is accepted.
int shp_write(const std::vector<shape_sphere_spec> &spheres, byte_buffer *out) {
  out->clear();
  text_printf(out, "%d\n", (int)spheres.size());
  for (const shape_sphere_spec &s : spheres) {
    const float numbers[7] = {s.centre[0], s.centre[1], s.centre[2], s.radius,
                              s.friction,  s.spring,    s.damping};
    if (!finite_all(numbers, 7) || s.radius < 0) return 0;
    text_printf(out, "%f %f %f %f %f %f %f\n", (double)numbers[0], (double)numbers[1], (double)numbers[2],
                (double)numbers[3], (double)numbers[4], (double)numbers[5], (double)numbers[6]);
  }
  return 1;
}

// A title or track name: quoted, so that it may hold blanks.
static int quoted_put(byte_buffer *out, const std::string &text) {
  if (text.empty() || text.size() > 1023 ||
      text.find_first_of(std::string("\"\r\n\0", 4)) != std::string::npos)
    return 0;
  // Uses text_put because a text of 1023 bytes with its two quotes makes 1025, more than
  // text_printf would keep.
  text_put(out, "\"" + text + "\"");
  return 1;
}

// Reads exactly 40 numbers, so the caller's array must be that long; unused positions are written
// too.
static void numbers_put(byte_buffer *out, const int *numbers) {
  for (int k = 0; k < series_positions; k++) text_printf(out, k ? " %d" : "%d", numbers[k]);
  text_put(out, "\n");
}

int series_write(const series_spec *series, byte_buffer *out) {
  // The + 1 keeps one position free beyond the listed riders: 39 race numbers give 40 and pass, 40
  // give 41 and fail.
  if (series->race_numbers.size() + 1 > series_positions || !word_ok(series->rider_class)) return 0;
  out->clear();
  if (!quoted_put(out, series->title)) return 0;
  text_printf(out, "\n%d %s\n", (int)series->race_numbers.size(), series->rider_class.c_str());
  for (size_t k = 0; k < series->race_numbers.size(); k++)
    text_printf(out, k ? " %d" : "%d", series->race_numbers[k]);
  // The leading line break ends the race number row, so with no riders that row remains as a blank
  // line.
  text_printf(out, "\n%d\n", (int)series->events.size());
  for (const series_event_spec &e : series->events) {
    if (!quoted_put(out, e.title)) return 0;
    text_put(out, " ");
    if (!quoted_put(out, e.track)) return 0;
    text_printf(out, "\n%d %d\n", e.minutes, e.laps);
    numbers_put(out, e.points);
    numbers_put(out, e.round_points);
  }
  return 1;
}
