// The GLSL text of the five programs (GLSL 1.10 against the fixed-function state), as
// pieces shared between them. All vectors are in eye space. Any vector that the
// inputs can make zero (a zero normal or tangent, a light without direction, a point
// at the eye, a reflection straight up or down) is normalised with a fallback, so no
// program ever writes NaN.
#include "render/shaders.h"

static const char common_text[] = R"(#version 110
// v normalised, or the fallback when v has no direction.
vec3 unit_or(vec3 v, vec3 fallback) {
  float d = dot(v, v);
  return d > 1.0e-24 ? v * inversesqrt(d) : fallback;
}
vec2 unit_or(vec2 v, vec2 fallback) {
  float d = dot(v, v);
  return d > 1.0e-24 ? v * inversesqrt(d) : fallback;
}
)";

// Vertex stage of the lit programs: light 0 and the material, computed as the fixed
// pipeline does, handed on for lighting per fragment.
static const char lit_vertex_text[] = R"(
varying vec3 normal;
varying vec3 light_dir;
varying vec3 viewer;
varying vec4 diffuse;
varying vec4 ambient;
void lit_vertex() {
  gl_Position = ftransform();
  vec4 eye = gl_ModelViewMatrix * gl_Vertex;
  normal = unit_or(gl_NormalMatrix * gl_Normal, vec3(0.0));
  light_dir = unit_or(gl_LightSource[0].position.xyz, vec3(0.0));
  viewer = eye.xyz / eye.w;
  diffuse = gl_FrontMaterial.diffuse * gl_LightSource[0].diffuse;
  ambient = gl_FrontMaterial.ambient * gl_LightSource[0].ambient +
            gl_LightModel.ambient * gl_FrontMaterial.ambient;
  gl_TexCoord[0] = gl_MultiTexCoord0;
}
)";

// Texture coordinate set 1 carries the vertex tangent.
static const char tangent_vertex_text[] = R"(
varying vec3 tangent;
void tangent_vertex() {
  tangent = unit_or(gl_NormalMatrix * gl_MultiTexCoord1.xyz, vec3(0.0));
}
)";

static const char lit_vertex_main[] = R"(
void main() {
  lit_vertex();
}
)";

static const char norm_lit_vertex_main[] = R"(
void main() {
  lit_vertex();
  tangent_vertex();
}
)";

static const char env_vertex_main[] = R"(
varying vec3 normal;
varying vec3 viewer;
void main() {
  gl_Position = ftransform();
  vec4 eye = gl_ModelViewMatrix * gl_Vertex;
  normal = unit_or(gl_NormalMatrix * gl_Normal, vec3(0.0));
  viewer = eye.xyz / eye.w;
  gl_FrontColor = gl_Color;
}
)";

static const char norm_env_vertex_main[] = R"(
varying vec3 normal;
varying vec3 viewer;
void main() {
  gl_Position = ftransform();
  vec4 eye = gl_ModelViewMatrix * gl_Vertex;
  normal = unit_or(gl_NormalMatrix * gl_Normal, vec3(0.0));
  viewer = eye.xyz;
  gl_FrontColor = gl_Color;
  gl_TexCoord[0] = gl_MultiTexCoord0;
  tangent_vertex();
}
)";

// Fragment stage of the lit programs. The lit colour is clamped before it meets the
// texture and the specular light is added after it, as the fixed pipeline does with
// a separate specular colour; alpha is the material's diffuse alpha times the
// texture's, as there.
static const char lit_fragment_text[] = R"(
uniform sampler2D tex;
varying vec3 normal;
varying vec3 light_dir;
varying vec3 viewer;
varying vec4 diffuse;
varying vec4 ambient;
const float neglog2inv = -1.4426950408889634;
// Ambient and diffuse light of surface normal n on the base texture; r is the
// strength of the specular reflection before its exponent.
vec4 lit_base(vec3 n, out float r) {
  float nl = dot(n, light_dir);
  r = max(dot(reflect(unit_or(viewer, vec3(0.0)), n), light_dir), 0.0);
  if (nl <= 0.0) {
    nl = 0.0;
    r = 0.0;
  }
  vec4 colour = vec4(ambient.rgb + diffuse.rgb * nl, gl_FrontMaterial.diffuse.a);
  return clamp(colour, 0.0, 1.0) * texture2D(tex, gl_TexCoord[0].st);
}
float specular_power(float r, float e) {
  return r > 0.0 ? pow(r, e) : 0.0;
}
// Adds the specular light and the exponential fog of the fragment's depth.
vec4 lit_finish(vec4 colour, vec3 specular) {
  vec3 rgb = colour.rgb + clamp(specular, 0.0, 1.0);
  float z = gl_FragCoord.z / gl_FragCoord.w;
  float fog = clamp(exp2(neglog2inv * gl_Fog.density * z), 0.0, 1.0);
  return vec4(mix(gl_Fog.color.rgb, rgb, fog), colour.a);
}
)";

// The normal map (unit 1) bends the normal in the frame of the tangent; without a
// usable tangent, or where the map holds no direction, the normal stays as it is.
static const char normal_map_text[] = R"(
uniform sampler2D nmap;
varying vec3 tangent;
vec3 mapped_normal(vec3 n, vec2 st) {
  vec3 t = unit_or(tangent - n * dot(n, tangent), vec3(0.0));
  if (dot(t, t) == 0.0) return n;
  vec3 b = cross(n, t);
  vec3 m = texture2D(nmap, st).rgb * 2.0 - 1.0;
  return unit_or(mat3(t, b, n) * m, n);
}
)";

static const char lit_fragment_main[] = R"(
void main() {
  float r;
  vec4 colour = lit_base(unit_or(normal, vec3(0.0)), r);
  gl_FragColor = lit_finish(colour, gl_FrontMaterial.specular.rgb * gl_LightSource[0].specular.rgb *
                                        specular_power(r, gl_FrontMaterial.shininess));
}
)";

static const char norm_lit_fragment_main[] = R"(
void main() {
  float r;
  vec3 n = mapped_normal(unit_or(normal, vec3(0.0)), gl_TexCoord[0].st);
  vec4 colour = lit_base(n, r);
  gl_FragColor = lit_finish(colour, gl_FrontMaterial.specular.rgb * gl_LightSource[0].specular.rgb *
                                        specular_power(r, gl_FrontMaterial.shininess));
}
)";

// The specular map (unit 2) gives the specular colour and, in its alpha, the exponent;
// an alpha of 1 stands for the material's shininess.
static const char norm_spec_lit_fragment_main[] = R"(
uniform sampler2D smap;
void main() {
  float r;
  vec3 n = mapped_normal(unit_or(normal, vec3(0.0)), gl_TexCoord[0].st);
  vec4 colour = lit_base(n, r);
  vec4 s = texture2D(smap, gl_TexCoord[0].st);
  float e = s.a * 128.0 + 0.125;
  if (e >= 127.875) e = gl_FrontMaterial.shininess;
  gl_FragColor = lit_finish(colour, s.rgb * gl_LightSource[0].specular.rgb * specular_power(r, e));
}
)";

// The environment texture (unit 0) is an angular map of the world's directions: the
// zenith in its centre, straight down on the circle of radius 0.5, texture x along
// world x and texture y along world z. envmat turns eye space into the world.
static const char env_fragment_text[] = R"(
uniform sampler2D tex;
uniform mat3 envmat;
varying vec3 normal;
varying vec3 viewer;
vec4 environment(vec3 n) {
  vec3 v = unit_or(envmat * reflect(viewer, n), vec3(0.0, 1.0, 0.0));
  vec2 across = unit_or(v.xz, vec2(1.0, 0.0));
  float angle = acos(clamp(v.y, -1.0, 1.0));
  return texture2D(tex, 0.5 + across * angle * 0.15915494309189535);
}
)";

static const char env_fragment_main[] = R"(
void main() {
  gl_FragColor = environment(unit_or(normal, vec3(0.0))) * gl_Color;
}
)";

static const char norm_env_fragment_main[] = R"(
void main() {
  vec3 n = mapped_normal(unit_or(normal, vec3(0.0)), gl_TexCoord[0].st);
  gl_FragColor = environment(n) * gl_Color;
}
)";

const shader_program_source shader_program_sources[SHADER_SLOTS] = {
    {nullptr, {}, {}},
    {"lit",
     {common_text, lit_vertex_text, lit_vertex_main},
     {common_text, lit_fragment_text, lit_fragment_main}},
    {"env", {common_text, env_vertex_main}, {common_text, env_fragment_text, env_fragment_main}},
    {"norm_lit",
     {common_text, lit_vertex_text, tangent_vertex_text, norm_lit_vertex_main},
     {common_text, lit_fragment_text, normal_map_text, norm_lit_fragment_main}},
    {"norm_env",
     {common_text, tangent_vertex_text, norm_env_vertex_main},
     {common_text, env_fragment_text, normal_map_text, norm_env_fragment_main}},
    {"norm_spec_lit",
     {common_text, lit_vertex_text, tangent_vertex_text, norm_lit_vertex_main},
     {common_text, lit_fragment_text, normal_map_text, norm_spec_lit_fragment_main}},
};
