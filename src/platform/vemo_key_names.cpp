// Names of event codes: the special codes, the fixed key table over PC set-1 scan
// codes, "0x.." for scan codes the table does not name, and device buttons. The names
// are the layer's own, not the keyboard layout's, so a binding stored in the
// configuration means the same physical key on every machine.
#include <cstdio>
#include <cstring>

#include "platform/vemo.h"
#include "platform/vemo_input.h"

struct key_name {
  int32_t code;      // event code (special keys) or scan code (key table)
  const char *name;
};

static const key_name special_keys[] = {
    {VEMO_CLOSE_EVENT, "Close"},
    {VEMO_MOUSE_LEFT, "Mouse Left"},
    {VEMO_MOUSE_MIDDLE, "Mouse Middle"},
    {VEMO_MOUSE_RIGHT, "Mouse Right"},
};

// First row first: where two rows share a scan code the first one names it.
static const key_name key_table[] = {
    {0x01, "Esc"},        {0x0B, "0"},          {0x02, "1"},          {0x03, "2"},
    {0x04, "3"},          {0x05, "4"},          {0x06, "5"},          {0x07, "6"},
    {0x08, "7"},          {0x09, "8"},          {0x0A, "9"},          {0x1E, "A"},
    {0x30, "B"},          {0x2E, "C"},          {0x20, "D"},          {0x12, "E"},
    {0x21, "F"},          {0x22, "G"},          {0x23, "H"},          {0x17, "I"},
    {0x24, "J"},          {0x25, "K"},          {0x26, "L"},          {0x32, "M"},
    {0x31, "N"},          {0x18, "O"},          {0x19, "P"},          {0x10, "Q"},
    {0x13, "R"},          {0x1F, "S"},          {0x14, "T"},          {0x16, "U"},
    {0x2F, "V"},          {0x11, "W"},          {0x2D, "X"},          {0x15, "Y"},
    {0x2C, "Z"},          {0x0C, "-"},          {0x0D, "="},          {0x1A, "["},
    {0x1B, "]"},          {0x27, ";"},          {0x28, "'"},          {0x29, "`"},
    {0x2B, "\\"},         {0x33, ","},          {0x34, "."},          {0x35, "/"},
    {0x0E, "Backspace"},  {0x0F, "Tab"},        {0x1C, "Enter"},      {0x1D, "Left Ctrl"},
    {0x2A, "Left Shift"}, {0x36, "Right Shift"}, {0x39, "Space"},     {0x39, " "},
    {0x3A, "Caps Lock"},  {0x11D, "Right Ctrl"}, {0x152, "Insert"},   {0x153, "Delete"},
    {0x147, "Home"},      {0x14F, "End"},       {0x149, "Page Up"},   {0x151, "Page Down"},
    {0x148, "Up"},        {0x150, "Down"},      {0x14B, "Left"},      {0x14D, "Right"},
    {0x3B, "F1"},         {0x3C, "F2"},         {0x3D, "F3"},         {0x3E, "F4"},
    {0x3F, "F5"},         {0x40, "F6"},         {0x41, "F7"},         {0x42, "F8"},
    {0x43, "F9"},         {0x44, "F10"},        {0x57, "F11"},        {0x58, "F12"},
    {0x45, "Pause"},      {0x145, "Num Lock"},  {0x135, "Keypad /"},  {0x37, "Keypad *"},
    {0x4A, "Keypad -"},   {0x47, "Keypad 7"},   {0x48, "Keypad 8"},   {0x49, "Keypad 9"},
    {0x4E, "Keypad +"},   {0x4B, "Keypad 4"},   {0x4C, "Keypad 5"},   {0x4D, "Keypad 6"},
    {0x4F, "Keypad 1"},   {0x50, "Keypad 2"},   {0x51, "Keypad 3"},   {0x11C, "Keypad Enter"},
    {0x52, "Keypad 0"},   {0x53, "Keypad ."},
};

typedef int (*name_match)(const char *a, const char *b);

static int key_lookup(const char *name, name_match same, int32_t *code) {
  for (const key_name &key : special_keys)
    if (same(key.name, name) == 0) return *code = key.code, 1;
  for (const key_name &key : key_table)
    if (same(key.name, name) == 0) return *code = VEMO_KEY_BASE + key.code, 1;
  return 0;
}

// "<device>.key[<i>]" or "<device> button <i>"; binding a button activates its device.
static int button_parse(vemo_window *window, const char *name, int32_t *code) {
  char device_name[64];
  int index;
  if (sscanf(name, "%63[^.].key[%d]", device_name, &index) != 2 &&
      sscanf(name, "%63s button %d", device_name, &index) != 2)
    return 0;
  if ((unsigned)index > 255) return 0;
  vemo_device *device = vemo_device_find(window, device_name);
  if (!device || index >= device->button_count) return 0;
  device->active = device->activate(device);
  *code = (int32_t)device->code | index;
  return 1;
}

int vemo_key_parse(vemo_window *window, int32_t *code, const char *name) {
  name = vemo_alias_lookup(name);
  // An empty name binds nothing (it is what an unset binding is stored as).
  if (!*name) return 0;
  if (key_lookup(name, strcmp, code) || key_lookup(name, vemo_name_compare, code)) return 1;
  unsigned scan;
  if (sscanf(name, "0x%x", &scan) == 1) {
    if (scan > 0x1FF) return 0;
    *code = VEMO_KEY_BASE + (int32_t)scan;
    return 1;
  }
  return button_parse(window, name, code);
}

const char *vemo_key_name(vemo_window *window, int32_t code) {
  for (const key_name &key : special_keys)
    if (key.code == code) return vemo_name_intern(key.name);
  if (code >= VEMO_KEY_BASE && code <= VEMO_KEY_LAST) {
    int32_t scan = code - VEMO_KEY_BASE;
    for (const key_name &key : key_table)
      if (key.code == scan) return vemo_name_intern(key.name);
    char text[16];
    snprintf(text, sizeof text, "0x%x", (unsigned)scan);
    return vemo_name_intern(text);
  }
  uint32_t device_code = (uint32_t)code & VEMO_DEVICE_CODE_MASK;
  for (vemo_device *device = vemo_device_list(window); device && device_code; device = device->next)
    if (device->code == device_code) return vemo_button_name(device, code);
  return nullptr;
}

const char *vemo_button_name(vemo_device *device, int32_t code) {
  int32_t index = code & ~(int32_t)VEMO_DEVICE_CODE_MASK;
  if (index > 255) return nullptr;
  char text[1100];
  snprintf(text, sizeof text, "%.1000s button %d", device->name, index);
  return vemo_name_intern(text);
}
