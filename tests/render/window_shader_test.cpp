// The five programs under Mesa's software OpenGL: they build, "lit" draws what the
// fixed pipeline draws, zero vectors give no NaN, the specular map's alpha sets the
// exponent, the map units are left clean, and a failed build leaves the fixed pipeline.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>

#include "render/shaders.h"
#include "gl_window.h"

// The position is transformed by the modelview matrix current at this call, as OpenGL does for
// light positions, so later matrix changes do not move the light. The callers pass w = 0, which
// makes it a direction: the light vector is the same at every vertex and fragment.
static void light_set(const float *position, const float *specular) {
  static const float diffuse[] = {0.8f, 0.7f, 0.6f, 1}, ambient[] = {0.2f, 0.25f, 0.3f, 1},
                     model_ambient[] = {0.1f, 0.1f, 0.15f, 1};
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glLightfv(GL_LIGHT0, GL_POSITION, position);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
  glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
  glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, model_ambient);
  // Specular light is kept out of the texture multiplication and added afterwards, so a highlight
  // is not tinted by the base texture. The reference picture of the fixed pipeline depends on this
  // mode.
  glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
}

// OpenGL accepts a shininess from 0 to 128 only and otherwise records an error, which the
// fixture's TearDown would report. The largest value passed here is about 64.4.
static void material_set(const float *specular, float shininess) {
  static const float ambient[] = {0.9f, 0.8f, 0.7f, 1}, diffuse[] = {0.5f, 0.6f, 0.7f, 1};
  glMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
  glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
  glMaterialf(GL_FRONT, GL_SHININESS, shininess);
}

// Exponential fog as the lighting file sets it; density 0 is no fog.
static void fog_set(float density) {
  static const float colour[] = {0.5f, 0.6f, 0.7f, 1};
  glFogi(GL_FOG_MODE, GL_EXP);
  glFogf(GL_FOG_DENSITY, density);
  glFogfv(GL_FOG_COLOR, colour);
  // A fragment program replaces the fixed fog stage and cannot see this switch. The density is
  // therefore written above even when it is 0, where exp(-0 * distance) = 1 means no fog.
  if (density > 0)
    glEnable(GL_FOG);
  else
    glDisable(GL_FOG);
}

// Red rises with x from 80 to 230, green falls with y from 230 to 110 and blue rises with both
// from 120 to 240. The channels stay within a byte, and swapped or flipped texture coordinates
// would change the picture.
static GLuint texture_gradient(void) {
  std::vector<unsigned char> texels;
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 4; x++)
      texels.insert(texels.end(), {(unsigned char)(80 + 50 * x), (unsigned char)(230 - 40 * y),
                                   (unsigned char)(120 + 20 * (x + y)), 255});
  return texture_make(4, 4, texels);
}

struct quad {
  // Counter-clockwise as the eye sees them, starting at the lower left; quad_draw pairs them by
  // index with its texture coordinates.
  float corners[4][3];
  // Given rather than computed from the corners. Tests copy a quad and zero this field to feed the
  // programs a degenerate normal.
  float normal[3];
  float tangent[3];  // texture coordinate set 1
};

// A plane leaning back from 8 to 12 feet away, so that the fog thickens up the view.
static const quad leaning = {{{-3, -3, -8}, {3, -3, -8}, {3, 3, -12}, {-3, 3, -12}}, {0, 0.8f, 0.6f}, {1, 0, 0}};
// A plane facing the eye 10 feet away.
static const quad facing = {{{-4, -4, -10}, {4, -4, -10}, {4, 4, -10}, {-4, 4, -10}}, {0, 0, 1}, {1, 0, 0}};

static void quad_draw(const quad &q) {
  static const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  glBegin(GL_QUADS);
  for (int i = 0; i < 4; i++) {
    // The entry point is null without multitexture. Like the normal and the texture coordinate,
    // the tangent is current state that glVertex3fv picks up, so it has to be set before the
    // corner is sent.
    if (gl_ext_procs.glMultiTexCoord3fvARB) gl_ext_procs.glMultiTexCoord3fvARB(GL_TEXTURE1_ARB, q.tangent);
    glNormal3fv(q.normal);
    glTexCoord2fv(uv[i]);
    glVertex3fv(q.corners[i]);
  }
  glEnd();
}

// Draws q with the base texture on unit 0 by the fixed pipeline.
static std::vector<unsigned char> draw_fixed(const quad &q, GLuint texture) {
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
  // The lit colour is multiplied by the texel, which is the result the programs are compared with.
  // No program may be current here; draw_programmed sees to that by going back to SHADER_FIXED.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  view_begin();
  quad_draw(q);
  return view_read();
}

// The same by the program that select() chooses.
template <class F> static std::vector<unsigned char> draw_programmed(const quad &q, GLuint texture, F select) {
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
  view_begin();
  // Runs with the base texture already bound on unit 0, so select() has only the program and the
  // extra maps to choose. Its return value is dropped; a caller that cares checks it inside the
  // lambda.
  select();
  quad_draw(q);
  // Takes the program and its maps out again, so that a following draw_fixed really is drawn by
  // the fixed pipeline.
  shader_use(SHADER_FIXED);
  return view_read();
}

class ShaderPrograms : public GlWindow {
 protected:
  void SetUp() override {
    GlWindow::SetUp();
    // A skip or fatal failure in the base SetUp returns only from that function. Without this
    // check the extension loading below would run without a usable window.
    if (IsSkipped() || HasFatalFailure()) return;
    gl_load_extensions();
    ASSERT_EQ(gl_context_present, 1);
    ASSERT_EQ(gl_use_shaders, 1);
    ASSERT_EQ(gl_use_vertex_shader, 1);
    // Unit 0 holds the base texture, unit 1 the normal map and unit 2 the specular map.
    ASSERT_GE(gl_texture_units, 3);
    glEnable(GL_DEPTH_TEST);
  }
  // Googletest also calls this after a skipped or failed SetUp, hence the test of the window. The
  // error is read before the base class tears down, so each test also fails on an OpenGL error it
  // leaves behind.
  void TearDown() override {
    if (window) EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    GlWindow::TearDown();
  }
};

TEST_F(ShaderPrograms, AllFiveBuildAndGetTheirSamplerUnits) {
  ASSERT_EQ(shaders_init(), 1) << test_read_file(log);
  EXPECT_EQ(test_read_file(log).find(" status for "), std::string::npos) << test_read_file(log);
  EXPECT_EQ(shader_current_slot, SHADER_FIXED);
  EXPECT_EQ(shader_program_handle(SHADER_FIXED), 0u);
  // One past the last slot: an index out of range gives 0 instead of reading beyond the table.
  EXPECT_EQ(shader_program_handle(SHADER_SLOTS), 0u);
  for (int slot = SHADER_LIT; slot < SHADER_SLOTS; slot++) {
    GLhandleARB program = shader_program_handle(slot);
    ASSERT_NE(program, 0u) << slot;
    for (int other = SHADER_LIT; other < slot; other++) EXPECT_NE(program, shader_program_handle(other));
    GLint linked = 0;
    // Asks the driver itself, so that the success shaders_init reported is not taken on its word.
    gl_ext_procs.glGetObjectParameterivARB(program, GL_OBJECT_LINK_STATUS_ARB, &linked);
    EXPECT_EQ(linked, 1) << shader_program_sources[slot].name;
  }
  struct {
    int slot;
    const char *sampler;
    GLint unit;
  } samplers[] = {{SHADER_LIT, "tex", 0},         {SHADER_ENV, "tex", 0},
                  {SHADER_NORM_LIT, "tex", 0},    {SHADER_NORM_LIT, "nmap", 1},
                  {SHADER_NORM_ENV, "tex", 0},    {SHADER_NORM_ENV, "nmap", 1},
                  {SHADER_NORM_SPEC_LIT, "tex", 0}, {SHADER_NORM_SPEC_LIT, "nmap", 1},
                  {SHADER_NORM_SPEC_LIT, "smap", 2}};
  for (const auto &s : samplers) {
    GLhandleARB program = shader_program_handle(s.slot);
    GLint location = gl_ext_procs.glGetUniformLocationARB(program, s.sampler);
    // The location is -1 for a misspelt sampler and also for one the linker dropped because the
    // program does not use it.
    ASSERT_NE(location, -1) << s.slot << " " << s.sampler;
    // Starts at -1 so that a query that writes nothing cannot pass for unit 0.
    GLint unit = -1;
    glGetUniformiv(program, location, &unit);
    EXPECT_EQ(unit, s.unit) << s.slot << " " << s.sampler;
  }
}

TEST_F(ShaderPrograms, LitDrawsWhatTheFixedPipelineDraws) {
  ASSERT_EQ(shaders_init(), 1);
  GLuint texture = texture_gradient();
  static const float no_specular[] = {0, 0, 0, 1}, white[] = {1, 1, 1, 1}, some_specular[] = {0.3f, 0.2f, 0.1f, 1};
  static const float slanting[] = {0.3f, 0.5f, 1, 0}, from_the_eye[] = {0, 0, 1, 0};
  struct {
    const char *name;
    const quad *q;
    const float *light;
    const float *specular;
    float fog_density;
    // With an even view_size, view_size / 2 - 1 leaves only the 2 by 2 pixels in the middle, where
    // the highlight is compared; 0 compares the whole picture.
    int margin;  // pixels at each side left out of the comparison
  } scenes[] = {
      {"leaning quad in fog", &leaning, slanting, no_specular, 0.015f, 0},
      // Per-fragment reflection and the fixed pipeline's half vector agree on the axis.
      {"specular highlight", &facing, from_the_eye, some_specular, 0, view_size / 2 - 1},
  };
  for (const auto &s : scenes) {
    light_set(s.light, white);
    material_set(s.specular, 16);
    fog_set(s.fog_density);
    std::vector<unsigned char> fixed = draw_fixed(*s.q, texture);
    std::vector<unsigned char> lit = draw_programmed(*s.q, texture, [] { shader_use(SHADER_LIT); });
    EXPECT_LE(view_difference(fixed, lit, s.margin), 2) << s.name;
    // Two empty pictures would match as well, so the middle pixel must differ from the colour of
    // an undrawn view.
    EXPECT_NE(pixel_at(fixed, view_size / 2, view_size / 2), 0x1a334dU) << s.name << ": nothing drawn";
  }
}

TEST_F(ShaderPrograms, ZeroVectorsLightAsTheFixedPipelineDoes) {
  ASSERT_EQ(shaders_init(), 1);
  GLuint texture = texture_gradient();
  // If the map were applied, the normal would turn from +z to +x and its cosine with the slanting
  // light would fall from about 0.86 to 0.26. Agreement with the fixed pipeline, which knows no
  // normal map, shows that the vertex normal was used instead.
  GLuint sideways = texture_plain(255, 128, 128, 255);  // a normal map bending every normal to +x
  // No specular light, which the two pipelines reflect differently: NaN would show anyway.
  static const float no_specular[] = {0, 0, 0, 1}, white[] = {1, 1, 1, 1}, slanting[] = {0.3f, 0.5f, 1, 0};
  light_set(slanting, white);
  material_set(no_specular, 16);
  fog_set(0);
  quad no_normal = facing;
  // The facing normal is (0, 0, 1), so clearing z leaves a zero vector, which a plain normalize
  // would divide by its zero length.
  no_normal.normal[2] = 0;
  quad no_tangent = facing;
  no_tangent.tangent[0] = 0;
  quad tangent_along_normal = facing;
  tangent_along_normal.tangent[0] = 0;
  // Taking the normal's share out of this tangent, or crossing the two, leaves a zero vector, so
  // no tangent frame can be built from them.
  tangent_along_normal.tangent[2] = 1;
  struct {
    const char *name;
    const quad *q;
    GLuint normal_map;
  } cases[] = {
      {"zero normal", &no_normal, 0},
      {"normal map with a zero tangent", &no_tangent, sideways},
      {"normal map with the tangent along the normal", &tangent_along_normal, sideways},
  };
  for (const auto &c : cases) {
    std::vector<unsigned char> fixed = draw_fixed(*c.q, texture);
    std::vector<unsigned char> programmed =
        draw_programmed(*c.q, texture, [&] { shader_maps_use_lit(c.normal_map, 0); });
    EXPECT_LE(view_difference(fixed, programmed), 2) << c.name;
  }
}

TEST_F(ShaderPrograms, ReflectionStraightUpOrDownReadsTheMapsCentreOrRim) {
  ASSERT_EQ(shaders_init(), 1);
  // An angular environment map: grey, the zenith red in the centre, the rim green at +x.
  std::vector<unsigned char> texels;
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 4; x++) {
      // The centre and the rim are sampled at half height, on the border between rows 1 and 2.
      // Both rows carry the same colours, so filtering between them does not mix in grey.
      bool middle_row = y == 1 || y == 2;
      if (middle_row && (x == 1 || x == 2))
        texels.insert(texels.end(), {200, 40, 40, 255});
      else if (middle_row && x == 3)
        texels.insert(texels.end(), {40, 200, 40, 255});
      else
        texels.insert(texels.end(), {64, 64, 64, 255});
    }
  GLuint environment = texture_make(4, 4, texels);
  GLuint flat = texture_plain(128, 128, 255, 255);
  // The expected colours are bare texels, 200 and 40 being 0xc8 and 0x28, so neither light nor fog
  // may change them.
  glDisable(GL_LIGHTING);
  glDisable(GL_FOG);
  glEnable(GL_TEXTURE_2D);
  // Camera-to-world rotations, row-major: looking straight down and straight up.
  static const float looking_down[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};
  // The ray reflected back to the eye is (0, 0, 1) in camera space, so the rotation's third column
  // is its world direction: (0, 1, 0) for looking_down, the zenith, and (0, -1, 0) here, the
  // nadir.
  static const float looking_up[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};
  struct {
    const char *name;
    const float *rot;
    GLuint normal_map;  // 0: "env", else "norm_env" with a zero tangent
    unsigned expected;
  } cases[] = {
      {"env, reflected to the zenith", looking_down, 0, 0xc82828},
      {"env, reflected to the nadir", looking_up, 0, 0x28c828},
      {"norm_env, reflected to the zenith", looking_down, flat, 0xc82828},
      {"norm_env, reflected to the nadir", looking_up, flat, 0x28c828},
  };
  for (const auto &c : cases) {
    view_begin();
    shader_set_envmat(c.rot);
    glBindTexture(GL_TEXTURE_2D, environment);
    shader_maps_use_env(c.normal_map);
    // A point keeps its vertex's values exactly: the eye ray along the axis meets a
    // surface facing it and is reflected straight back.
    glBegin(GL_POINTS);
    glColor3f(1, 1, 1);
    static const float no_tangent[] = {0, 0, 0};
    if (c.normal_map) gl_ext_procs.glMultiTexCoord3fvARB(GL_TEXTURE1_ARB, no_tangent);
    glNormal3f(0, 0, 1);
    glTexCoord2f(0.5f, 0.5f);
    glVertex3f(0, 0, -5);
    glEnd();
    shader_use(SHADER_FIXED);
    EXPECT_EQ(pixel_at(view_read(), view_size / 2, view_size / 2), c.expected) << std::hex << c.name;
  }
}

TEST_F(ShaderPrograms, SpecularMapAlphaSetsTheExponent) {
  ASSERT_EQ(shaders_init(), 1);
  GLuint white_texture = texture_plain(255, 255, 255, 255);
  GLuint flat = texture_plain(128, 128, 255, 255);
  static const float white[] = {1, 1, 1, 1}, above_the_eye[] = {0, 0.5f, 1, 0};
  // Equal to the specular map's grey, 153 / 255 = 0.6, so the two drawings differ only in where
  // colour and exponent come from.
  static const float map_grey[] = {0.6f, 0.6f, 0.6f, 1};
  light_set(above_the_eye, white);
  fog_set(0);
  struct {
    unsigned char alpha;
    // In general alpha / 255 * 128 + 0.125, so 128 gives about 64.4. Alpha 255 is the exception:
    // it keeps the material's 16 instead of giving 128.125.
    float exponent;  // what the alpha stands for with a material shininess of 16
  } cases[] = {{0, 0.125f}, {128, 128 / 255.0f * 128 + 0.125f}, {255, 16}};
  for (const auto &c : cases) {
    GLuint specular_map = texture_plain(153, 153, 153, c.alpha);
    // "norm_spec_lit" with a white material specular, which it must not use...
    material_set(white, 16);
    std::vector<unsigned char> mapped =
        draw_programmed(facing, white_texture, [&] { shader_maps_use_lit(flat, specular_map); });
    // ...against "norm_lit" with the map's colour as the material's, at that exponent.
    material_set(map_grey, c.exponent);
    std::vector<unsigned char> reference =
        draw_programmed(facing, white_texture, [&] { shader_maps_use_lit(flat, 0); });
    EXPECT_LE(view_difference(mapped, reference), 2) << (int)c.alpha;
    // The driver may hand the freed name to the next round's map. By now shader_use(SHADER_FIXED)
    // has released unit 2, so the old name is no longer bound there.
    glDeleteTextures(1, &specular_map);
  }
}

// What a unit holds: whether texturing is on there and the bound texture.
static std::pair<GLboolean, GLint> unit_state(int unit) {
  // Both queries answer for the active unit only. Unit 0 is made active again before returning,
  // because the drawing code binds its base texture without choosing a unit.
  gl_ext_procs.glActiveTextureARB(GL_TEXTURE0_ARB + unit);
  GLint bound = -1;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  std::pair<GLboolean, GLint> state = {glIsEnabled(GL_TEXTURE_2D), bound};
  gl_ext_procs.glActiveTextureARB(GL_TEXTURE0_ARB);
  return state;
}

TEST_F(ShaderPrograms, MapBindingLeavesNoUnitEnabledForLaterDrawing) {
  ASSERT_EQ(shaders_init(), 1);
  GLuint dark = texture_plain(20, 20, 20, 255);
  GLuint normal_map = dark, specular_map = texture_plain(30, 30, 30, 255);
  const std::pair<GLboolean, GLint> off = {GL_FALSE, 0};
  struct {
    const char *step;
    int (*bind)(GLuint, GLuint);
    GLuint normal, specular;
    // The number of map units whose content changes, releases included. From both maps to the
    // environment pass only unit 2 is released, giving 1; asking for the same maps again gives 0.
    int slot, binds;
    std::pair<GLboolean, GLint> unit1, unit2;
  } steps[] = {
      // A statue with a specular map and no normal map: lit as having no maps at all.
      {"specular map only", [](GLuint n, GLuint s) { return shader_maps_use_lit(n, s); }, 0, specular_map,
       SHADER_LIT, 0, off, off},
      {"both maps", [](GLuint n, GLuint s) { return shader_maps_use_lit(n, s); }, normal_map, specular_map,
       SHADER_NORM_SPEC_LIT, 2, {GL_TRUE, (GLint)normal_map}, {GL_TRUE, (GLint)specular_map}},
      {"both maps again", [](GLuint n, GLuint s) { return shader_maps_use_lit(n, s); }, normal_map,
       specular_map, SHADER_NORM_SPEC_LIT, 0, {GL_TRUE, (GLint)normal_map}, {GL_TRUE, (GLint)specular_map}},
      {"environment pass", [](GLuint n, GLuint) { return shader_maps_use_env(n); }, normal_map, 0,
       SHADER_NORM_ENV, 1, {GL_TRUE, (GLint)normal_map}, off},
      {"specular map only after both", [](GLuint n, GLuint s) { return shader_maps_use_lit(n, s); }, 0,
       specular_map, SHADER_LIT, 1, off, off},
      {"normal map", [](GLuint n, GLuint s) { return shader_maps_use_lit(n, s); }, normal_map, 0,
       SHADER_NORM_LIT, 1, {GL_TRUE, (GLint)normal_map}, off},
  };
  // The steps run in order on the same state, so each expected count depends on the step before;
  // reordering the table changes the counts.
  for (const auto &s : steps) {
    EXPECT_EQ(s.bind(s.normal, s.specular), s.binds) << s.step;
    EXPECT_EQ(shader_current_slot, s.slot) << s.step;
    EXPECT_EQ(unit_state(1), s.unit1) << s.step;
    EXPECT_EQ(unit_state(2), s.unit2) << s.step;
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    EXPECT_EQ(active, GL_TEXTURE0_ARB) << s.step;
  }
  shader_maps_use_lit(normal_map, specular_map);
  shader_use(SHADER_FIXED);
  EXPECT_EQ(unit_state(1), off);
  EXPECT_EQ(unit_state(2), off);
  GLint program = -1;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  EXPECT_EQ(program, 0);

  // What the fixed pipeline draws next is not darkened by a map left behind.
  GLuint white_texture = texture_plain(255, 255, 255, 255);
  glDisable(GL_LIGHTING);
  glDisable(GL_FOG);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, white_texture);
  view_begin();
  glColor3f(0.5f, 0.5f, 0.5f);
  quad_draw(facing);
  unsigned grey = pixel_at(view_read(), view_size / 2, view_size / 2);
  // Half of 255 is 127.5 and may round either way. With the dark map still multiplying, the value
  // would be about 10.
  EXPECT_NEAR((int)(grey >> 16), 128, 1);
  EXPECT_NEAR((int)(grey & 0xff), 128, 1);
}

TEST_F(ShaderPrograms, ABrokenProgramReleasesEverySlot) {
  ASSERT_EQ(shaders_init(), 1);
  // The handles are copied first because the failed build clears the slots, and the last check
  // still needs them.
  std::vector<GLhandleARB> built;
  for (int slot = SHADER_LIT; slot < SHADER_SLOTS; slot++) built.push_back(shader_program_handle(slot));
  static const char *const broken[] = {"void main() { gl_FragColor = no_such_colour; }\n", nullptr};
  // Only SHADER_ENV is rebuilt, with a fragment source that uses an undeclared name, yet the
  // failure has to empty the other slots too. The null pointer ends the list of source strings.
  EXPECT_EQ(shader_program_build(SHADER_ENV, shader_program_sources[SHADER_ENV].vertex, broken, "broken"), 0);
  std::string text = test_read_file(log);
  EXPECT_NE(text.find("fragment shader status for broken:\n"), std::string::npos) << text;
  EXPECT_NE(text.find("no_such_colour"), std::string::npos) << text;
  for (int slot = 0; slot < SHADER_SLOTS; slot++) {
    EXPECT_EQ(shader_programs[slot].program, 0u) << slot;
    EXPECT_EQ(shader_programs[slot].vertex, 0u) << slot;
    EXPECT_EQ(shader_programs[slot].fragment, 0u) << slot;
  }
  // Cleared slots alone would not show that the driver's objects were deleted. No program is in
  // use here, so deletion is not put off.
  for (GLhandleARB program : built) EXPECT_FALSE(glIsProgram(program)) << program;
}

// Kept at file scope because the replacement below is a plain function pointer and cannot capture
// anything.
static PFNGLGETOBJECTPARAMETERIVARBPROC driver_parameter;
static int links_answered;

// The driver as one that refuses to link the third program.
static void APIENTRY parameter_refusing_third_link(GLhandleARB object, GLenum name, GLint *value) {
  // The real driver answers first, so compile states and log lengths stay true and only the third
  // link status is overwritten. The counter moves on link queries alone, because the name is
  // tested before it.
  driver_parameter(object, name, value);
  if (name == GL_OBJECT_LINK_STATUS_ARB && ++links_answered == 3) *value = 0;
}

TEST_F(ShaderPrograms, AProgramTheDriverRefusesLeavesTheFixedPipeline) {
  driver_parameter = gl_ext_procs.glGetObjectParameterivARB;
  gl_ext_procs.glGetObjectParameterivARB = parameter_refusing_third_link;
  EXPECT_EQ(shaders_init(), 0);
  // Put back before the checks, so that later queries reach the driver directly.
  gl_ext_procs.glGetObjectParameterivARB = driver_parameter;
  EXPECT_EQ(gl_use_shaders, 0);
  EXPECT_EQ(gl_use_vertex_shader, 0);
  // The first two programs had linked by then, so this also shows that they were given up along
  // with the refused one.
  for (int slot = 0; slot < SHADER_SLOTS; slot++) EXPECT_EQ(shader_program_handle(slot), 0u) << slot;

  // Drawing then binds no maps and no program, and the fixed pipeline draws the part.
  GLuint dark = texture_plain(20, 20, 20, 255);
  GLuint white_texture = texture_plain(255, 255, 255, 255);
  static const float white[] = {1, 1, 1, 1}, no_specular[] = {0, 0, 0, 1}, from_the_eye[] = {0, 0, 1, 0};
  light_set(from_the_eye, white);
  material_set(no_specular, 16);
  fog_set(0);
  std::vector<unsigned char> fixed = draw_fixed(facing, white_texture);
  std::vector<unsigned char> fallback =
      draw_programmed(facing, white_texture, [&] { EXPECT_EQ(shader_maps_use_lit(dark, dark), 0); });
  EXPECT_EQ(shader_current_slot, SHADER_FIXED);
  EXPECT_EQ(unit_state(1).first, GL_FALSE);
  // Both pictures come from the same fixed pipeline, so they must be identical, without the
  // tolerance of 2 allowed between pipelines.
  EXPECT_EQ(view_difference(fixed, fallback), 0);
  EXPECT_NE(pixel_at(fallback, view_size / 2, view_size / 2), 0x1a334dU);
}
