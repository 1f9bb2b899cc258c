// Where each part of the bike and rider models looks in its texture. The layout
// follows the plain skins the menus offer ("-alt1", "-alt2"...): a base colour, a
// stripe across rows 3/8 to 5/8 and a darker band below 7/8. So panels that span the
// middle wear the stripe, the mechanical parts sit in the dark band, and any skin
// painted that way fits every model. u is across from the left, y down from the top.
#pragma once

#include "content_bike_mesh.h"

#include <string>
#include <vector>

// Bike graphics ("@crf250.png" and the other makes).
constexpr uv_box bike_uv_shroud = {0.02f, 0.48f, 0.04f, 0.84f};     // radiator shrouds, across the stripe
constexpr uv_box bike_uv_tank = {0.02f, 0.48f, 0.04f, 0.30f};       // tank, plain colour
constexpr uv_box bike_uv_fender = {0.52f, 0.73f, 0.04f, 0.32f};     // fenders, fork guards, bar pad
constexpr uv_box bike_uv_plate = {0.77f, 0.98f, 0.04f, 0.32f};      // number plate backgrounds
constexpr uv_box bike_uv_fork_tube = {0.52f, 0.73f, 0.40f, 0.60f};  // inner fork tubes
constexpr uv_box bike_uv_spring = {0.77f, 0.98f, 0.40f, 0.60f};     // shock spring
constexpr uv_box bike_uv_seat = {0.02f, 0.23f, 0.90f, 0.98f};       // seat, grips, black parts
constexpr uv_box bike_uv_alloy = {0.27f, 0.48f, 0.90f, 0.98f};      // frame, swingarm, clamps, bars
constexpr uv_box bike_uv_engine = {0.52f, 0.73f, 0.90f, 0.98f};     // engine, radiators, chain
constexpr uv_box bike_uv_pipe = {0.77f, 0.98f, 0.90f, 0.98f};       // exhaust

// "@wheels.png".
constexpr uv_box wheel_uv_tyre = {0.0f, 1.0f, 0.02f, 0.34f};    // tyre carcass, bead to bead
constexpr uv_box wheel_uv_knob = {0.0f, 1.0f, 0.68f, 0.84f};    // knobs
constexpr uv_box wheel_uv_rim = {0.0f, 1.0f, 0.40f, 0.60f};     // rims
constexpr uv_box wheel_uv_hub = {0.02f, 0.23f, 0.90f, 0.98f};   // hub
constexpr uv_box wheel_uv_spoke = {0.27f, 0.48f, 0.90f, 0.98f}; // spokes and the far spoke disc
constexpr uv_box wheel_uv_disc = {0.52f, 0.73f, 0.90f, 0.98f};  // brake discs
constexpr uv_box wheel_uv_sprocket = {0.77f, 0.98f, 0.90f, 0.98f};

// "@rider_body.png": the columns for torso, arms and legs run neck, shoulder or hip
// first; gloves and boots in the dark band.
constexpr uv_box rider_uv_torso = {0.0f, 0.5f, 0.86f, 0.02f};  // crotch (first ring) to neck
constexpr uv_box rider_uv_arm = {0.5f, 0.75f, 0.02f, 0.86f};   // shoulder to wrist
constexpr uv_box rider_uv_leg = {0.75f, 1.0f, 0.02f, 0.86f};   // hip to boot top
constexpr uv_box rider_uv_glove = {0.02f, 0.48f, 0.90f, 0.98f};
constexpr uv_box rider_uv_boot = {0.52f, 0.98f, 0.90f, 0.98f};
constexpr float rider_jersey_end = 0.62f;  // torso rows below this are the pants

// "@rider_head.png".
constexpr uv_box helmet_uv_shell = {0.0f, 0.5f, 0.86f, 0.02f};  // bottom rim (first ring) to crown
constexpr uv_box helmet_uv_visor = {0.52f, 0.98f, 0.06f, 0.30f};
constexpr uv_box helmet_uv_strap = {0.02f, 0.48f, 0.90f, 0.98f};
constexpr uv_box helmet_uv_lens = {0.52f, 0.98f, 0.90f, 0.98f};

// The whole number texture, for the plates.
constexpr uv_box plate_uv = {0.0f, 1.0f, 0.0f, 1.0f};

// One model file of the archive.
struct bike_model_file {
  std::string name;  // data name without the ".gz"
  km_model model;
};

// The models of one make's stem ("crf250" ...), of the wheels and of the rider.
void bike_part_models(const char *stem, std::vector<bike_model_file> *out);
void bike_wheel_models(std::vector<bike_model_file> *out);
void bike_rider_models(std::vector<bike_model_file> *out);
// The base textures: each make's graphics, the wheels, riding gear and helmet.
int bike_textures_add(vrk_archive *archive);
