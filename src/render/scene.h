// One frame of the race world from one camera: the projection, the world renderer
// with its sky, fog, light, terrain, bikes, statues, sorted billboards and lens
// flares, the two camera builders that call it, and the loading screen. The camera
// globals it publishes are in camera_globals.h.
#pragma once

#include <cstdint>

#include <ode/ode.h>

#include "render/camera_globals.h"

struct billboard;
struct lens_flare;
struct vemo_window;

enum { scene_slot_count = 40 };  // racing slots the renderer draws

extern float view_extent_x;  // half width of the view at distance 1, set by view_set_projection
extern float view_extent_y;  // half height of the view at distance 1
extern int32_t view_width;   // drawable area in pixels, kept current by the frame loop
extern int32_t view_height;
extern float bike_draw_alpha;     // opacity bike drawing applies; 1 but around the translucent pass
extern int32_t billboards_drawn;  // billboards in the last frame
extern int32_t texture_changes;   // texture binds counted by the passes of the last frame
extern int32_t flat_shading;      // "--fugly": the frame is cleared instead of showing the sky

// Projection.
// The half extents at distance 1 of a width x height view with the "Field Of View"
// horizontal angle of a 4:3 view: wider windows widen, narrower ones grow taller.
void view_extents(float width, float height, float fov_degrees, float *ex, float *ey);
// Viewport, perspective projection (near 0.25, far 5000) and the view extents; leaves
// the model-view matrix selected and reset.
void view_set_projection(float width, float height);
// A depth-buffer value 0..1 as a linear depth 0..1 between the near and far planes.
float render_depth_to_linear(float depth);

// Cameras. rot is row-major 3 x 3 with the camera's right, up and back axes as columns.
// Looks from eye at target with world +y up. Straight above or below the target the
// right axis is world +x; with eye and target equal the rotation is the identity.
void camera_look_at_rotation(const float eye[3], const float target[3], float rot[9]);
// The ride camera's rotation: the body rotation (ODE's 3 x 4 layout) pitched down by
// angle radians about its right axis.
void camera_ride_rotation(const dReal *body_rotation, float angle, float rot[9]);
void render_scene_look_at(const float eye[3], const float target[3]);
void render_scene_from_bike(dBodyID body, int32_t viewer);

// The world renderer; viewer is the racing slot seen from inside, -1 for none.
void render_scene(const float eye[3], const float rot[9], int32_t viewer);

// Track-side animation of one frame: the starter's walk, the lap board, the gate
// flags of the riders who need a marker and the flaggers that show them.
void scene_animate_track_side(void);

// The bikes' passes: fade 1 is opaque, below 1 the bike waits for the translucent pass.
struct scene_bike_plan {
  float fade[scene_slot_count];    // per slot, 1 = opaque
  int32_t mode[scene_slot_count];  // bike_draw mode: 0 others, 1 viewer hidden, 2 viewer's body
};
// Fade of a played-back rider d feet from the local human with fade distance g:
// 0 nearer than g/2, 1 at g or farther.
float scene_ghost_fade(float d, float g);
void scene_bike_plan_make(int32_t viewer, scene_bike_plan *plan);
void scene_bikes_draw_opaque(const scene_bike_plan *plan, const float eye[3]);
void scene_bikes_draw_translucent(const scene_bike_plan *plan, const float eye[3]);

// Billboards. The key of a distance along the back axis (feet).
int32_t scene_billboard_key(double along_back);
// Stores each taking part billboard's key, lists those in front of the eye in order
// (entries 0..k-1, farthest first, index order among equal keys) and ends the list
// with -1 at entry k; order has room for 2 x count entries. Returns k.
int32_t scene_billboards_order(billboard *boards, int32_t count, const float eye[3], const float rot[9],
                               int32_t *order);
// The horizontal right vector of the billboards; 0 when the camera looks straight up
// or down and no billboard can face it.
int scene_billboard_right(const float rot[9], float right[3]);
// Moves same-texture billboards up to lookahead - 1 places forward where their
// footprints seen from the eye cross none of the skipped ones.
void scene_billboards_batch(int32_t *order, const billboard *boards, const float right[3], const float eye[3],
                            int32_t lookahead);
// The whole pass: order, batch and draw; counts billboards_drawn and texture_changes.
void scene_billboards_draw(const float eye[3], const float rot[9]);

void sky_box_draw(void);
void scene_racing_lines_draw(const float eye[3]);

// Lens flares. Tests one flare for camera extents ex, ey: its screen position is
// stored; returns 1 with the pixel to read when it lies inside the view, else 0.
int lens_flare_place(lens_flare *flare, const float eye[3], const float rot[9], float ex, float ey,
                     int32_t width, int32_t height, int32_t *px, int32_t *py);
// The flare's own linear depth, compared with the depth read at its pixel.
float lens_flare_depth(const lens_flare *flare, const float eye[3], const float rot[9]);
// The fade near the view's edges of a screen position, 0..1.
float lens_flare_edge_fade(float sx, float sy, float ex, float ey);
void render_lens_flares(const float eye[3], const float rot[9]);

// The splash with a status message (may be empty); the caller brackets it with the frame.
void draw_loading_screen(const char *message);
// Registers the loading screen as the track loader's and race start's loading hook,
// drawing on window whenever one of its frames can begin.
void loading_screen_install_track_hooks(vemo_window *window);
