// The window's input devices: the list and its codes, axis handles with their
// reference counts, and the list of absolute axis names built at window open.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/vemo.h"
#include "platform/vemo_window.h"

// Keeps a window's input devices on a linked list, hands out axis handles on them and collects the
// names of their axes. A new code is checked only against listed devices, so codes stay unique
// only if each device is added before the next code is requested. Axis handles share their device
// through a count: the first opens the axes and the last releases them. Axis names gather in a
// building array until vemo_axis_names_finish turns it into the null-ended list that
// vemo_axis_names returns.
vemo_device *vemo_device_list(vemo_window *window) { return window->devices; }

vemo_device *vemo_device_find(vemo_window *window, const char *name) {
  for (vemo_device *device = window->devices; device; device = device->next)
    if (strcmp(device->name, name) == 0) return device;
  return nullptr;
}

void vemo_device_add(vemo_window *window, vemo_device *device) {
  device->next = window->devices;
  window->devices = device;
}

void vemo_devices_poll(vemo_window *window) {
  for (vemo_device *device = window->devices; device; device = device->next)
    if (device->active) device->poll(device);
}

void vemo_devices_close(vemo_window *window) {
  vemo_device *device = window->devices;
  window->devices = nullptr;
  while (device) {
    // Read before destroy, which frees the record that holds the link.
    vemo_device *next = device->next;
    if (device->references) {
      device->references = 0;
      device->release(device);
    }
    device->destroy(device);
    device = next;
  }
}

static int code_taken(vemo_window *window, uint32_t code) {
  for (vemo_device *device = window->devices; device; device = device->next)
    if (device->code == code) return 1;
  return 0;
}

uint32_t vemo_device_code(vemo_window *window, const char *name) {
  int32_t even = 0, odd = 0;
  // Characters at even positions add to the low part and those at odd positions count 256-fold:
  // "ab" gives 256 * 98 + 97 = 0x6261, so its code starts as 0x62610000.
  for (size_t i = 0; name[i]; i++) (i % 2 ? odd : even) += (signed char)name[i];
  // Fifteen bits, taken as a true modulus so names with negative sums stay clear of
  // bit 31, which marks releases in the queue.
  uint32_t code = ((uint32_t)(256 * odd + even) & 0x7FFF) << 16;
  for (int attempt = 0; attempt < 65535; attempt++) {
    if (code != 0 && !code_taken(window, code)) return code;
    // A taken code moves on to the next one; past 0x7FFF0000 the mask wraps it to 0, which is
    // skipped because 0 means failure.
    code = (code + 0x10000) & 0x7FFF0000;
  }
  return 0;
}

// "<device>.axis[<i>]" or "<device> axis <i>" of a device on the list.
static vemo_device *axis_parse(vemo_window *window, const char *name, int32_t *index) {
  char device_name[64];
  int value;
  if (sscanf(name, "%63[^.].axis[%d]", device_name, &value) != 2 &&
      sscanf(name, "%63s axis %d", device_name, &value) != 2)
    return nullptr;
  vemo_device *device = vemo_device_find(window, device_name);
  if (value < 0 || !device || value >= device->axis_count) return nullptr;
  *index = value;
  return device;
}

vemo_axis *vemo_axis_find(vemo_window *window, const char *name) {
  int32_t index;
  vemo_device *device = axis_parse(window, vemo_alias_lookup(name), &index);
  if (!device) return nullptr;
  // Allocated before the axes are opened, so running out of memory can't leave them open with no
  // handle to release them.
  vemo_axis *axis = (vemo_axis *)malloc(sizeof *axis);
  if (!axis) return nullptr;
  if (device->references == 0 && !device->open_axes(device)) {
    free(axis);
    return nullptr;
  }
  device->references++;
  axis->device = device;
  axis->index = index;
  return axis;
}

int32_t vemo_axis_read(vemo_axis *axis) { return axis->device->read_axis(axis->device, axis->index); }

void vemo_axis_release(vemo_axis *axis) {
  vemo_device *device = axis->device;
  if (device->references > 0 && --device->references == 0) device->release(device);
  free(axis);
}

static const char *const no_axis_names[1] = {nullptr};

const char *const *vemo_axis_names(vemo_window *window) {
  return window->axis_names ? window->axis_names : no_axis_names;
}

void vemo_axis_name_add(vemo_window *window, const char *device_name, int32_t index) {
  char text[256];
  snprintf(text, sizeof text, "%.200s axis %d", device_name, index);
  const char *name = vemo_name_intern(text);
  if (!name) return;
  growable_array *list = &window->axis_names_building;
  if (!list->data) *list = {malloc(16 * sizeof name), 16, 0, (int32_t)sizeof name};
  if (!list->data) return;
  const char **names = (const char **)list->data;
  // Interned names have one copy per text, so comparing pointers finds duplicates.
  for (int32_t i = 0; i < list->count; i++)
    if (names[i] == name) return;
  vemo_log("Adding axis \"%s\"\n", name);
  vemo_array_append(list, &name);
}

void vemo_axis_names_finish(vemo_window *window) {
  growable_array *list = &window->axis_names_building;
  const char *end = nullptr;
  // With no names added, the list still needs room for its null entry.
  if (!list->data) *list = {malloc(sizeof end), 1, 0, (int32_t)sizeof end};
  if (list->data && vemo_array_append(list, &end)) {
    // If trimming fails, the untrimmed block is still valid and is used instead.
    void *trimmed = realloc(list->data, (size_t)list->count * sizeof end);
    window->axis_names = (const char **)(trimmed ? trimmed : list->data);
  } else {
    free(list->data);
  }
  *list = {};
}
