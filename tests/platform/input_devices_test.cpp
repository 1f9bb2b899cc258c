// Input devices on a window record without a display: device codes and names, and
// joysticks through SDL's virtual joysticks — the roll call, button binding by name,
// button events from the polls, axis handles and their reference counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sdl_input.h"
#include "platform/vemo.h"
#include "test_support.h"

// Gives each test a zeroed window with its two mutexes and a log file of its own, and takes them
// down again. Devices are added to the window's list either by hand, as counting stubs, or by the
// joystick roll call; names are then resolved against that list to key codes and axis handles, and
// polls put button changes into the window's event queue. Teardown closes the device list while
// the mutexes still exist. Some tests have closed or emptied the list by then, so closing must
// accept an empty one.
class InputDevices : public testing::Test {
 protected:
  vemo_window window = {};
  std::string log;
  void SetUp() override {
    log = test_home + "/log.txt";
    vemo_log(("VEMO_LOGFILE=" + log).c_str());
    window.input_mutex = vemo_mutex_create();
    window.window_mutex = vemo_mutex_create();
  }
  void TearDown() override {
    vemo_devices_close(&window);
    sdl_joysticks_close();
    free(window.axis_names);
    vemo_mutex_close(window.input_mutex);
    vemo_mutex_close(window.window_mutex);
  }
};

// A device that only counts what is done to it.
struct counted_device {
  // Has to stay the first member: the callbacks receive a vemo_device pointer and cast it back to
  // the whole struct.
  vemo_device device;
  int opens, releases, destroys;
};

// The comma expression counts the call and then returns 1 for success.
static int counted_open(vemo_device *d) { return ++((counted_device *)d)->opens, 1; }
static void counted_release(vemo_device *d) { ((counted_device *)d)->releases++; }
static void counted_destroy(vemo_device *d) { ((counted_device *)d)->destroys++; }
// The result carries the axis number, so a read of 102 proves that axis 2 was asked for.
static int32_t counted_read(vemo_device *d, int32_t axis) { return 100 + axis; }
static void counted_poll(vemo_device *d) {}

// The code is worked out against the devices already in the window, so add one device before
// making the next. The list keeps the address of the struct, which must therefore stay in place
// while it is listed.
static counted_device counted(vemo_window *window, const char *name) {
  counted_device c = {};
  c.device = {nullptr, window, name, vemo_device_code(window, name), 0, 0, 4, 3,
              counted_open, counted_open, counted_release, counted_read, counted_poll, counted_destroy};
  return c;
}

TEST_F(InputDevices, DeviceCodesAreDistinctFifteenBitHashes) {
  uint32_t code = vemo_device_code(&window, "abcd");
  // The odd letters give 256 * 198 and the even ones 196, together 0xC6C4; 15 bits of that are
  // 0x46C4, so the code is 0x46C40000. The low 16 bits stay free for a button number.
  EXPECT_EQ(code, ((256u * ('b' + 'd') + 'a' + 'c') & 0x7FFF) << 16);
  counted_device first = counted(&window, "abcd");
  vemo_device_add(&window, &first.device);
  // Same even and odd sums: the same hash, so the next free code.
  EXPECT_EQ(vemo_device_code(&window, "cbad"), code + 0x10000);
  // Names with bytes above 127 sum negative; the code stays in bits 16..30.
  uint32_t high = vemo_device_code(&window, "\xc3\xa9\xc3\xa9");
  EXPECT_NE(high, 0u);
  EXPECT_EQ(high & ~0x7FFF0000u, 0u);
  // The stub lives on this test's stack and is gone when TearDown walks the list, so it is
  // unlinked here.
  window.devices = nullptr;
}

TEST_F(InputDevices, AxisHandlesCountReferences) {
  counted_device pedal = counted(&window, "Pedals");
  vemo_device_add(&window, &pedal.device);
  vemo_axis *a = vemo_axis_find(&window, "Pedals.axis[2]");
  vemo_axis *b = vemo_axis_find(&window, "Pedals axis 0");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(vemo_axis_find(&window, "Pedals.axis[3]"), nullptr);
  EXPECT_EQ(vemo_axis_find(&window, "Pedals.axis[-1]"), nullptr);
  EXPECT_EQ(vemo_axis_find(&window, "Wheel.axis[0]"), nullptr);
  // Two handles on one device open it once; the device is released when the last of them goes.
  EXPECT_EQ(pedal.opens, 1);
  EXPECT_EQ(pedal.device.references, 2);
  EXPECT_EQ(vemo_axis_read(a), 102);
  vemo_axis_release(a);
  EXPECT_EQ(pedal.releases, 0);
  vemo_axis_release(b);
  EXPECT_EQ(pedal.releases, 1);
  EXPECT_EQ(pedal.device.references, 0);
  // Closing the list releases a device still referenced, then destroys it.
  vemo_axis *c = vemo_axis_find(&window, "Pedals axis 1");
  ASSERT_NE(c, nullptr);
  vemo_devices_close(&window);
  EXPECT_EQ(pedal.releases, 2);
  EXPECT_EQ(pedal.destroys, 1);
  EXPECT_EQ(vemo_device_list(&window), nullptr);
  // Closing the list does not free axis handles, and releasing this one would go back to a device
  // that is already closed, so its memory is freed directly.
  free(c);
}

TEST_F(InputDevices, VirtualJoysticksAreRolledCalledNamedAndBound) {
  ASSERT_EQ(SDL_Init(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
  // The numbers are axes, buttons and hats: two axes and four buttons here, one axis and two
  // buttons on the second stick.
  int first = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
  int second = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 1, 2, 0);
  ASSERT_GE(first, 0) << SDL_GetError();
  ASSERT_GE(second, 0) << SDL_GetError();
  std::string instance = SDL_JoystickNameForIndex(first);
  std::string name;
  // Device names lose their spaces and dots, because those characters separate the device from the
  // axis or button in a full name.
  for (char c : instance)
    if (c != ' ' && c != '.') name += c;

  sdl_joysticks_roll_call(&window);
  vemo_axis_names_finish(&window);
  ASSERT_NE(vemo_device_find(&window, name.c_str()), nullptr) << name;
  ASSERT_NE(vemo_device_find(&window, (name + "#2").c_str()), nullptr);
  vemo_device *stick = vemo_device_find(&window, name.c_str());
  EXPECT_EQ(stick->button_count, 4);
  EXPECT_EQ(stick->axis_count, 2);

  std::vector<std::string> axes;
  for (const char *const *n = vemo_axis_names(&window); *n; n++) axes.push_back(*n);
  std::vector<std::string> expected_axes = {name + " axis 0", name + " axis 1", name + "#2 axis 0"};
  // A space sorts before '#', so the first stick's axes come before those of its "#2" twin, as in
  // the expected list.
  std::sort(axes.begin(), axes.end());
  EXPECT_EQ(axes, expected_axes);

  int32_t by_key = -1, by_button = -1, code;
  EXPECT_EQ(stick->active, 0);
  EXPECT_EQ(vemo_key_parse(&window, &by_key, (name + ".key[3]").c_str()), 1);
  EXPECT_EQ(vemo_key_parse(&window, &by_button, (name + " button 3").c_str()), 1);
  EXPECT_EQ(by_key, by_button);
  EXPECT_EQ((uint32_t)by_key, stick->code | 3);
  // Binding a button by name marks the stick active; before the first parse it was not.
  EXPECT_EQ(stick->active, 1);
  // Buttons count from 0, so 4 is the first one past the end of a stick with four.
  EXPECT_EQ(vemo_key_parse(&window, &code, (name + " button 4").c_str()), 0);
  EXPECT_EQ(vemo_key_parse(&window, &code, (name + " button 300").c_str()), 0);
  EXPECT_EQ(vemo_key_name(&window, by_key), name + " button 3");
  EXPECT_STREQ(vemo_alias_lookup("joystick-a-1"), "Joystick1.key[0]");

  // Button changes become events when the window's devices are polled.
  SDL_Joystick *virtual_stick = SDL_JoystickOpen(first);
  SDL_JoystickSetVirtualButton(virtual_stick, 3, SDL_PRESSED);
  vemo_devices_poll(&window);
  vemo_devices_poll(&window);  // no change, no event
  SDL_JoystickSetVirtualButton(virtual_stick, 3, SDL_RELEASED);
  vemo_devices_poll(&window);
  int32_t pressed;
  ASSERT_EQ(vemo_event_pop(&window.events, &code, &pressed), 1);
  EXPECT_EQ(code, by_key);
  EXPECT_EQ(pressed, 1);
  ASSERT_EQ(vemo_event_pop(&window.events, &code, &pressed), 1);
  EXPECT_EQ(code, by_key);
  EXPECT_EQ(pressed, 0);
  EXPECT_EQ(vemo_event_pop(&window.events, &code, &pressed), 0);

  // Axes run from -0x7FFF to 0x7FFF; each read brings the joystick up to date.
  vemo_axis *axis = vemo_axis_find(&window, (name + ".axis[1]").c_str());
  ASSERT_NE(axis, nullptr);
  SDL_JoystickSetVirtualAxis(virtual_stick, 1, -32768);
  // The lowest value is clamped, not scaled: -32768 becomes -32767, while 12345 below comes
  // through unchanged.
  EXPECT_EQ(vemo_axis_read(axis), -0x7FFF);
  SDL_JoystickSetVirtualAxis(virtual_stick, 1, 12345);
  EXPECT_EQ(vemo_axis_read(axis), 12345);
  vemo_axis_release(axis);

  SDL_JoystickClose(virtual_stick);
  vemo_devices_close(&window);
  std::string text = test_read_file(log);
  EXPECT_NE(text.find("Joystick roll call...\n"), std::string::npos);
  EXPECT_NE(text.find("2 axes, 4 keys\n"), std::string::npos);
  EXPECT_NE(text.find("Adding axis \"" + name + " axis 1\"\n"), std::string::npos);
  EXPECT_NE(text.find("Killing " + name + "#2\n"), std::string::npos);
  // Detaching a joystick shifts the indices above it down, so the higher one goes first.
  SDL_JoystickDetachVirtual(second);
  SDL_JoystickDetachVirtual(first);
  SDL_Quit();
}
