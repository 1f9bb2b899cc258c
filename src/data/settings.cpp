// The setting records with their compiled defaults, and the key table of "@config"
// made from the same list, so a setting's name is written only once (config.h).
#include <iterator>

#include "data/config.h"

// The race server a fresh installation offers; a deployment sets its own.
#ifndef TARVEX_DEFAULT_SERVER
#define TARVEX_DEFAULT_SERVER "localhost"
#endif

// Turns one list, CONFIG_SETTINGS, into both the setting objects and the table that finds them by
// key. The list is expanded twice with eight macros, one per kind of setting: the first pass
// defines each object with its default, the second emits a table entry pointing at it. The gates
// stand apart, because their defaults differ from gate to gate. A choice stores its default as an
// index into one of the option lists here, so the order of a list matters as much as its text.
static const char *options_no_yes[] = {"No", "Yes"};
static const char *options_skills[] = {"Novice", "Amateur", "Expert"};
static const char *options_bikes[] = {
    "crf250(2009)", "kx250f(2009)", "rmz250(2009)", "yz250f(2009)", "crf250(2008)", "kx250f(2008)",
    "rmz250(2008)", "yz250f(2008)", "crf250(2007)", "kx250f(2007)", "rmz250(2007)", "yz250f(2007)",
    "yz250f_se(2006)", "cr125", "kx125", "rm125", "yz125"};
static const char *options_brakes[] = {"Normal", "Antilock"};
static const char *options_wheelies[] = {"No", "Yes", "Front Only"};
// Option i is the size 32 << i, so index 3 is 256x256.
static const char *options_texture_sizes[] = {"32x32",   "64x64",   "128x128",
                                              "256x256", "512x512", "1024x1024"};
static const char *options_playback_modes[] = {"Playback Only", "Race Against"};
// A gate's option index is the rider code the race start receives for it.
static const char *options_gate_riders[] = {"Empty", "Human", "Robot", "Robot (2 stroke)",
                                            "Robot (4 stroke)"};

// An option list and its length, as a choice record holds them.
#define OPTIONS(list) options_##list, (int32_t)std::size(options_##list)

#define DEFINE_INTEGER(name, value) int32_t name = value;
#define DEFINE_CHOICE(name, label, list, current) \
  setting_choice setting_##name = {label, OPTIONS(list), current, {}};
// Starts with no options at all, a null list and a count of 0, unlike a choice with a fixed list.
#define DEFINE_LIST(name, label) setting_choice setting_##name = {label, nullptr, 0, 0, {}};
#define DEFINE_REAL(name, label, value, step, min, max) \
  setting_real setting_##name = {label, value, step, min, max, {}, 0, 0};
// The extra byte holds the terminator, and the buffer is writable storage of its own. With a
// max_length of 4, a default of four characters fits and one of five does not compile.
#define DEFINE_TEXT(name, label, max_length, insert, text) \
  static char name##_buffer[max_length + 1] = text;        \
  setting_text setting_##name = {label, max_length, name##_buffer, 0, insert, {}};
#define DEFINE_GATES(format)  // the gates are spelled out below, one record each
// Has no initializer, so static storage makes every history line an empty string at the start.
#define DEFINE_HISTORY(format) \
  char server_name_history[server_history_count][server_history_size];
#define DEFINE_BINDING(name, label, key) \
  control_binding binding_##name = {label, key, 0, nullptr, nullptr, 0, 1, {}};
// The macros are matched by position, so their order here and in the table below must follow the
// parameters of CONFIG_SETTINGS. Each one brings its own semicolon.
CONFIG_SETTINGS(DEFINE_INTEGER, DEFINE_CHOICE, DEFINE_LIST, DEFINE_REAL, DEFINE_TEXT, DEFINE_GATES,
                DEFINE_HISTORY, DEFINE_BINDING)

enum { gate_empty = 0, gate_human = 1, gate_robot = 2 };
// The rider is an index into options_gate_riders, so the enum values must keep step with that
// list: gate_robot is 2, "Robot".
#define GATE(number, rider) {"Gate " #number, OPTIONS(gate_riders), rider, {}}
// Gate n sits at index n - 1. By default gate 20 is the human, with robots in 18, 19 and 21 to 23.
// Fewer records than gate_count would still compile, but leave the last gates without label or
// options.
setting_choice setting_gates[gate_count] = {
    GATE(1, gate_empty),  GATE(2, gate_empty),  GATE(3, gate_empty),  GATE(4, gate_empty),
    GATE(5, gate_empty),  GATE(6, gate_empty),  GATE(7, gate_empty),  GATE(8, gate_empty),
    GATE(9, gate_empty),  GATE(10, gate_empty), GATE(11, gate_empty), GATE(12, gate_empty),
    GATE(13, gate_empty), GATE(14, gate_empty), GATE(15, gate_empty), GATE(16, gate_empty),
    GATE(17, gate_empty), GATE(18, gate_robot), GATE(19, gate_robot), GATE(20, gate_human),
    GATE(21, gate_robot), GATE(22, gate_robot), GATE(23, gate_robot), GATE(24, gate_empty),
    GATE(25, gate_empty), GATE(26, gate_empty), GATE(27, gate_empty), GATE(28, gate_empty),
    GATE(29, gate_empty), GATE(30, gate_empty), GATE(31, gate_empty), GATE(32, gate_empty),
    GATE(33, gate_empty), GATE(34, gate_empty), GATE(35, gate_empty), GATE(36, gate_empty),
    GATE(37, gate_empty), GATE(38, gate_empty), GATE(39, gate_empty), GATE(40, gate_empty),
};

// The field parameter names the pointer member to set, so integer becomes .integer = &name. The
// other parameters avoid the names key, kind and count, which would otherwise be replaced in the
// designators too.
#define ENTRY(key_text, entry_kind, entry_count, field, record) \
  {.key = key_text, .kind = entry_kind, .count = entry_count, .field = record},
#define ENTRY_INTEGER(name, ...) ENTRY(#name, config_integer, 1, integer, &name)
#define ENTRY_CHOICE(name, ...) ENTRY(#name, config_choice, 1, choice, &setting_##name)
#define ENTRY_REAL(name, ...) ENTRY(#name, config_real, 1, real, &setting_##name)
#define ENTRY_TEXT(name, ...) ENTRY(#name, config_text, 1, text, &setting_##name)
// One entry covers the whole array: the key is the format text and count says how many records
// follow the pointer.
#define ENTRY_GATES(format) ENTRY(format, config_choice, gate_count, choice, setting_gates)
#define ENTRY_HISTORY(format) \
  ENTRY(format, config_history, server_history_count, history, server_name_history)
// Adds "_key" to the name, so a binding x is stored in binding_x but listed as "x_key".
#define ENTRY_BINDING(name, ...) ENTRY(#name "_key", config_binding, 1, binding, &binding_##name)
// ENTRY_CHOICE appears twice because fixed choices and initially empty lists are the same record
// type and need the same kind of entry.
const config_entry config_entries[] = {CONFIG_SETTINGS(ENTRY_INTEGER, ENTRY_CHOICE, ENTRY_CHOICE,
                                                       ENTRY_REAL, ENTRY_TEXT, ENTRY_GATES,
                                                       ENTRY_HISTORY, ENTRY_BINDING)};
const int32_t config_entry_count = (int32_t)std::size(config_entries);
