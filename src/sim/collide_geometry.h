// How deep a wheel (a torus: ring circle swept by a tube) or a part sphere reaches
// into one ground triangle. Single precision, no allocation: these run for every
// wheel and sphere against every triangle under it, every tick.
//
// A triangle is 9 floats, vertices T0, T1, T2; its face normal is
// n = (T1 - T0) x (T2 - T0), and edge i runs from T_i to T_(i+1) mod 3.
// Each depth function returns the penetration (above 0 when touching) with the
// deepest point and a unit normal pointing out of the triangle towards the part.
#pragma once

// The point of the circle (centre c, axis a of any length, radius) nearest to x.
void circle_closest_point(float out[3], const float c[3], const float a[3], float radius, const float x[3]);

// The intersection of the line p + t d with the plane through q with normal n:
// 1, or 0 with out = p when the line runs parallel to the plane.
int line_plane_intersect(float out[3], const float p[3], const float d[3], const float q[3], const float n[3]);

// Depth of the torus (ring centre c, axle a, ring radius, tube radius) into the triangle.
float torus_triangle_depth(float point[3], float normal[3], const float c[3], const float a[3], float ring,
                           float tube, const float triangle[9]);

// The distance from the ring circle to the nearest point of the triangle's boundary
// (its edges, and its vertices measured against the ring's disc), with the contact
// point and unit normal of that nearest place; n is the triangle's face normal.
float torus_triangle_refine(float point[3], float normal[3], const float c[3], const float a[3], float ring,
                            float tube, const float triangle[9], const float n[3]);

// Depth of the sphere into the triangle.
float sphere_triangle_depth(float point[3], float normal[3], const float centre[3], float radius,
                            const float triangle[9]);
