// The contacts the program finds itself and hands to the physics library as soft
// contact joints in contact_group, made before a world step and dropped after it:
// a wheel (a torus) or a sphere against the terrain's triangles, and the spheres of
// collision shapes against the ground, each other and the wheels.
#pragma once

#include <cstdint>

#include <ode/ode.h>

struct terrain;
struct shape;
struct shape_sphere;
struct wheel;

// Contact surface modes, built from the library's flags.
enum {
  // Soft ERP and CFM, friction-pyramid approximation in both directions: 0x3018.
  contact_mode_soft = dContactSoftERP | dContactSoftCFM | dContactApprox1_1 | dContactApprox1_2,
  contact_mode_wheel = contact_mode_soft | dContactFDir1,           // 0x301A: first friction direction
  contact_mode_dozer = contact_mode_soft | dContactFDir1 | dContactMu2,  // 0x301B: and a second coefficient
};

// A spring kp and damper kd as the library's error reduction and constraint force
// mixing over one tick: ERP = dt kp / (dt kp + kd), CFM = 1 / (dt kp + kd).
void contact_soft_params(float kp, float kd, float *erp, float *cfm);
// A contact record: mode, the soft spring, point, normal, depth and friction mu set,
// everything else zero.
void contact_soft_init(dContact *c, int mode, const float point[3], const float normal[3], float depth, float mu,
                       float kp, float kd);
// The contact joint in contact_group, attached to body1 and body2 (null: the world).
dJointID contact_joint_add(const dContact *c, dBodyID body1, dBodyID body2);

// Tile tables under a contact. Friction at a squared contact speed, and the
// rolling-resistance pair (tyre not compressed, fully compressed) at a speed: the
// first point below the first key, the last one past the last key, else linear
// between the two points around the speed.
float tile_friction(const terrain *t, int tile, float speed_squared);
void tile_rolling_resistance(const terrain *t, int tile, float speed, float *first, float *second);
// Tyre spring and damper at a compression (depth over tyre radius, capped at 1).
void wheel_contact_softness(float compression, float *kp, float *kd);
// The first friction direction of a wheel's contact, from its contact fields: across
// the normal and the contact velocity, or across the normal and the axle when the
// contact barely slides sideways of the normal. 0 when there is none.
int wheel_friction_direction(float out[3], const wheel *w);

// What a sphere pair contact leaves for a caller that keeps the deepest one.
struct contact_record {
  float point[3];               // middle of the overlap, ft
  float velocity[3];            // first body's velocity at the point, ft/s (zero without a body)
  float normal[3];              // unit, from the first sphere towards the second
  float depth;                  // overlap, ft
  dJointFeedback feedback;      // zeroed
};

// The deepest torus contact of the wheel with the ground; 1 when it penetrates.
int wheel_find_ground_contact(const terrain *t, const wheel *w, float point[3], float normal[3], float *depth);
// The wheel's ground contact joint with tyre friction (scaled by grip) and rolling
// resistance; fills the wheel's contact fields (depth 0 without contact). 1 when made.
int wheel_ground_contact(const terrain *t, wheel *w, float grip);

// The highest terrain corner under the square of half side reach about the centre,
// as the contact search reads the corners; infinity for a centre without finite x and z.
float ground_top_under(const terrain *t, const float centre[3], float reach);
// 1 when a sphere lies so far above top that the contact search, under a square
// whose corners reach no higher, finds no ground: the search's own first test.
int sphere_clear_above(const float centre[3], float radius, float top);
int sphere_find_ground_contact(const terrain *t, const float centre[3], float radius, float point[3],
                               float normal[3], float *depth);
// A sphere of a body against the ground with friction, and a second coefficient
// along the direction across the normal and dir (the dozer's wheels); a joint only
// when body is given. 1 when the sphere touches.
int sphere_ground_contact(const terrain *t, const float centre[3], float radius, float friction,
                          float second_friction, const float dir[3], dBodyID body);

// Sphere a of body_a against sphere b of body_b (either body may be null: a statue).
// force_mode 0 makes a contact joint, otherwise a penalty force on each body.
int sphere_pair_contact(const shape_sphere *a, dBodyID body_a, const shape_sphere *b, dBodyID body_b,
                        int32_t force_mode, contact_record *out);

// Shapes are posed at a position and a rotation (three rows of three floats): each
// sphere's centre is written into the instance in world space before testing.
int shape_shape_collide(shape *a, dBodyID body_a, const float position_a[3], const float rotation_a[9], shape *b,
                        dBodyID body_b, const float position_b[3], const float rotation_b[9], int32_t force_mode);
int shape_wheel_collide(shape *s, dBodyID body, const float position[3], const float rotation[9], wheel *w,
                        int32_t force_mode);
int shape_ground_collide(shape *s, dBodyID body, const float position[3], const float rotation[9],
                         const terrain *t);
