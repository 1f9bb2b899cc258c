// The content of "tracks.vrk": the shared ground tiles, scenery, flaggers, starting
// gate and hay bales; the tracks "ostvane", "oval" and the test track "straight"; and
// the points series raced on Ostvane. Also the helpers every track uses to store its
// folder and to compute the digest the race server compares.
#include "data/rmd160.h"
#include "track_build.h"

const byte_buffer *archive_member(const vrk_archive *archive, const std::string &name) {
  std::string plain = !name.empty() && name[0] == '@' ? name.substr(1) : name;
  for (const vrk_member &member : archive->members)
    if (member.name == plain) return &member.bytes;
  return nullptr;
}

int track_folder_file(track_folder *folder, const char *name, const byte_buffer &bytes, int gzip) {
  folder->files.push_back({name, bytes, gzip});
  return 1;
}

int track_folder_add(vrk_archive *archive, const track_folder *folder) {
  for (const track_member &file : folder->files) {
    std::string name = folder->name + "/" + file.name;
    if (!file.gzip) {
      if (!vrk_add(archive, name.c_str(), file.bytes)) return 0;
      continue;
    }
    byte_buffer packed;
    if (!gzip_write(file.bytes.data(), file.bytes.size(), &packed) ||
        !vrk_add(archive, (name + ".gz").c_str(), packed))
      return 0;
  }
  return 1;
}

std::string track_digest_hex(const track_folder *folder, const std::vector<std::string> &shapes,
                             const vrk_archive *archive) {
  static const char *const order[] = {"terrain.hf", "terrain.png",  "texturelist", "tilemap",
                                      "tileinfo",   "timing_gates", "statues"};
  rmd160_ctx ctx;
  rmd160_init(&ctx);
  for (const char *name : order)
    for (const track_member &file : folder->files)
      if (file.name == name) rmd160_update(&ctx, file.bytes.data(), file.bytes.size());
  std::vector<std::string> seen;
  for (const std::string &shape : shapes) {
    int again = 0;
    for (const std::string &s : seen) again |= s == shape;
    if (again) continue;
    seen.push_back(shape);
    if (const byte_buffer *bytes = archive_member(archive, shape))
      rmd160_update(&ctx, bytes->data(), bytes->size());
  }
  rmd160_final(&ctx);
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char b : ctx.digest) hex += std::string(1, digits[b >> 4]) + digits[b & 15];
  return hex;
}

// Two motos a round over two rounds at Ostvane, against eleven amateur robots, scored
// 25, 22, 20, 18, 16, 15 ... 1 for the first twenty places, motos and rounds alike.
static int series_add(vrk_archive *archive) {
  static const int points[20] = {25, 22, 20, 18, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
  series_spec series = {"Ostvane Cup", "Amateur", {21, 24, 27, 33, 38, 42, 45, 51, 57, 63, 71}, {}};
  for (int round = 1; round <= 2; round++)
    for (int moto = 1; moto <= 2; moto++) {
      series_event_spec event = {};
      event.title = "Round " + std::to_string(round) + " Moto " + std::to_string(moto);
      event.track = "ostvane";
      event.minutes = 0;
      event.laps = 4;
      for (int k = 0; k < 20; k++) {
        event.points[k] = points[k];
        event.round_points[k] = moto == 2 ? points[k] : 0;
      }
      series.events.push_back(event);
    }
  byte_buffer bytes;
  return series_write(&series, &bytes) && vrk_add(archive, "series/ostvane.series", bytes);
}

int content_tracks_add(vrk_archive *archive, std::vector<track_built> *built) {
  if (!ground_textures_add(archive) || !scenery_textures_add(archive, "scenery") ||
      !flagger_textures_add(archive) || !startgate_add(archive) || !haybale_add(archive))
    return 0;
  track_built ostvane, oval, straight;
  if (!track_ostvane_add(archive, &ostvane) || !track_small_add(archive, &oval) ||
      !track_straight_add(archive, &straight) || !series_add(archive))
    return 0;
  built->push_back(ostvane);
  built->push_back(oval);
  built->push_back(straight);
  return 1;
}
