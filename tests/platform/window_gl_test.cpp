// The OpenGL window on a virtual X display, with and without the message thread:
// drawing and reading back a frame, mode switches waiting for the frame being drawn,
// hidden windows, the close box, input through the window's own event path, the
// cursor device, and opening without a display.
#include <GL/gl.h>
#include <dlfcn.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "platform/vemo.h"
#include "test_support.h"

// The test main clears DISPLAY before any test runs; the virtual server's is kept here.
static const std::string x_display = getenv("DISPLAY") ? getenv("DISPLAY") : "";

// Mesa unloads its software driver when the display closes, and with it the roots of
// the driver's own allocations; kept loaded, the leak check at exit sees only ours.
static void *mesa_driver_keep(void) {
  // Tries the usual driver directories and stops at the first that loads. RTLD_NODELETE keeps the
  // library in memory even after its last dlclose. Finding none is no error.
  for (const char *path : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib64/dri/swrast_dri.so",
                           "/usr/lib/dri/swrast_dri.so"})
    if (void *driver = dlopen(path, RTLD_NOW | RTLD_NODELETE)) return driver;
  return nullptr;
}
// Initialised before main runs, and so before any test opens a display. The value itself is not
// used; loading the driver is the point.
static void *const mesa_driver = mesa_driver_keep();

struct event {
  int32_t code, pressed;
  bool operator==(const event &o) const { return code == o.code && pressed == o.pressed; }
};

static std::ostream &operator<<(std::ostream &out, const event &e) {
  return out << std::hex << "{0x" << e.code << ", " << e.pressed << "}";
}

// Handles the window's events until done() holds or the time is up.
template <class F> static bool settle(vemo_window *window, F done, int ms = 5000) {
  // The loop tests its condition at the end, so events are handled and done() is asked at least
  // once, even with a time of 0.
  uint64_t end = vemo_clock_ms() + (uint64_t)ms;
  do {
    // Without a message thread, the window's events are handled only when this thread does it, so
    // merely waiting for done() would never end well.
    vemo_window_dispatch(window);
    if (done()) return true;
    SDL_Delay(5);
  } while (vemo_clock_ms() < end);
  return false;
}

static bool frame_size_is(vemo_window *window, int32_t width, int32_t height) {
  // A frame that was handed out holds the window mutex until vemo_frame_end, so each successful
  // begin needs its end. A null frame holds nothing and must not be ended.
  vemo_frame_rect *frame = vemo_frame_begin(window);
  if (!frame) return false;
  bool same = frame->width == width && frame->height == height;
  vemo_frame_end(window);
  return same;
}

// Every event that arrives within the time.
static std::vector<event> events_within(vemo_window *window, int ms) {
  std::vector<event> all;
  uint64_t end = vemo_clock_ms() + (uint64_t)ms;
  // Runs for the whole time even after events have come in, so that one event too many is seen as
  // well.
  while (vemo_clock_ms() < end) {
    event e;
    while (vemo_poll_event(window, &e.code, &e.pressed)) all.push_back(e);
    SDL_Delay(5);
  }
  return all;
}

// True when another thread can take the mutex, that is this thread does not hold it.
static bool mutex_free(vemo_mutex *m) {
  // The mutex is recursive, so this thread could lock it again and notice nothing. Only a
  // different thread can tell whether it is still held.
  auto other = std::async(std::launch::async, [m] {
    vemo_mutex_lock(m);
    vemo_mutex_unlock(m);
  });
  if (other.wait_for(std::chrono::seconds(2)) == std::future_status::ready) return true;
  // The future's destructor waits for its thread. This gives up the caller's hold so that the
  // blocked thread can finish and the function can return false instead of hanging.
  vemo_mutex_unlock(m);
  return false;
}

static void push_key(SDL_Scancode scancode, bool down) {
  SDL_Event e = {};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = scancode;
  // SDL copies the record into its queue and sets the time stamp itself, so a local variable
  // without a stamp will do.
  SDL_PushEvent(&e);
}

class WindowFixture : public testing::Test {
 protected:
  // Stays null when open() skips or fails. A test that closes the window itself must set it back
  // to null, or TearDown would close it a second time.
  vemo_window *window = nullptr;
  std::string log;
  bool message_thread = false;
  bool threaded() const { return message_thread; }
  void open(bool with_thread) {
    // SetUp calls this, so a skip here, like the fatal assertion below, also keeps the test body
    // from running.
    if (x_display.empty()) GTEST_SKIP() << "no X display";
    message_thread = with_thread;
    setenv("DISPLAY", x_display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);  // no silent fallback to an off-screen driver
    // Has to be set before the window is opened, because that is when the options are read.
    setenv("VEMO_OPTIONS", with_thread ? "[threaded:on]" : "[threaded:off]", 1);
    log = test_home + "/log.txt";
    vemo_log(("VEMO_LOGFILE=" + log).c_str());
    // What the game asks for: 16-bit colour, a 16-bit depth buffer.
    window = vemo_gl_window_open("Tarvex", 640, 480, 16, 0, 16, 0, 0);
    ASSERT_NE(window, nullptr) << test_read_file(log);
  }
  void TearDown() override { vemo_gl_window_close(window); }
};

// Each test with and without the message thread.
class Window : public WindowFixture, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override { open(GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(MessageThread, Window, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &info) { return info.param ? "Threaded" : "Unthreaded"; });

// For a test that needs a second thread to attempt the mode switch while the test thread holds a
// frame.
class ThreadedWindow : public WindowFixture {
 protected:
  void SetUp() override { open(true); }
};

// The test thread owns the window, so it may call SDL's video itself.
class UnthreadedWindow : public WindowFixture {
 protected:
  void SetUp() override { open(false); }
};

TEST_P(Window, DrawsWithTheFixedPipelineAndReadsBack) {
  // The window belongs to the message thread if there is one, otherwise to the thread that opened
  // it.
  EXPECT_EQ(window->owning_thread != SDL_ThreadID(), threaded());
  // In both variants the OpenGL context is current on the test's thread, which does the drawing.
  EXPECT_EQ(SDL_GL_GetCurrentContext(), window->gl_context);
  const char *version = (const char *)glGetString(GL_VERSION);
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(strstr(version, "Core"), nullptr) << version;

  vemo_frame_rect *frame = vemo_frame_begin(window);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->width, 640);
  EXPECT_EQ(frame->height, 480);
  // Drawing goes through OpenGL, so the frame offers no pixel memory.
  EXPECT_EQ(frame->pixels, nullptr);
  EXPECT_EQ(frame->pitch, 0);
  glViewport(0, 0, frame->width, frame->height);
  glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // Immediate mode exists only in a compatibility profile.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glColor3f(1, 0, 0);
  // Both matrices are the identity, so the vertices are clip coordinates: (-1, -1) to (0, 0) is
  // the lower left quarter, pixels 0 to 319 across and 0 to 239 up in a 640x480 frame.
  glBegin(GL_QUADS);
  glVertex2f(-1, -1);
  glVertex2f(0, -1);
  glVertex2f(0, 0);
  glVertex2f(-1, 0);
  glEnd();
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
  unsigned char cleared[4], drawn[4];
  // OpenGL counts rows from the bottom. (480, 360) lies in the upper right quarter and shows the
  // clear colour; (160, 120) is the middle of the quad.
  glReadPixels(480, 360, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, cleared);
  glReadPixels(160, 120, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, drawn);
  // 0.25, 0.5 and 0.75 of 255 are about 64, 128 and 191. The tolerance of 8 leaves room for 16-bit
  // colour, where a 5-bit channel moves in steps of about 8.
  EXPECT_NEAR(cleared[0], 64, 8);
  EXPECT_NEAR(cleared[1], 128, 8);
  EXPECT_NEAR(cleared[2], 191, 8);
  EXPECT_NEAR(drawn[0], 255, 8);
  EXPECT_NEAR(drawn[1], 0, 8);
  EXPECT_EQ(vemo_frame_end(window), 1);
  EXPECT_TRUE(mutex_free(window->window_mutex));

  vemo_gl_window_close(window);
  window = nullptr;
  std::string text = test_read_file(log);
  std::vector<std::string> in_order = {"Options:\n", threaded() ? "threaded: [on]\n" : "threaded: [off]\n",
                                       "Creating window\n", "Creating OpenGL context\n",
                                       "Deleting OpenGL context\n", "Closing input devices\n",
                                       "Destroying window\n", "Window shutdown complete\n"};
  // Goes in after the two option lines and before "Creating window": the thread has to run first,
  // because it creates the window it will own.
  if (threaded()) in_order.insert(in_order.begin() + 2, "Starting message processing thread\n");
  size_t at = 0;
  for (const std::string &line : in_order) {
    // Each search starts where the last match was found, so the lines must appear in this order,
    // though others may stand between them.
    at = text.find(line, at);
    ASSERT_NE(at, std::string::npos) << line << text;
  }
  EXPECT_EQ(text.find("Message processing thread done\n") != std::string::npos, threaded());
}

TEST_P(Window, ResizesWindowedAndToTheDesktopSize) {
  vemo_window_set_mode(window, 800, 600, 0);
  EXPECT_TRUE(settle(window, [&] { return frame_size_is(window, 800, 600); }));
  // The new size is also logged when the window's size message is handled, which may come later
  // than the first frame of that size.
  EXPECT_TRUE(settle(window, [&] { return test_read_file(log).find("WM_SIZE message 800x600\n") != std::string::npos; }));
  // A size of 0x0 asks for the desktop's size, 1024x768 on this display, while the window stays
  // windowed.
  vemo_window_set_mode(window, 0, 0, 0);
  EXPECT_TRUE(settle(window, [&] { return frame_size_is(window, 1024, 768); }));
  EXPECT_EQ(window->flags & VEMO_WINDOW_FULLSCREEN_NOW, 0);
}

TEST_P(Window, GoesFullscreenAtTheClosestListedModeAndBack) {
  vemo_window_set_mode(window, 800, 600, VEMO_OPEN_FULLSCREEN);
  // With a message thread the switch happens some time after the request, so the flag is waited
  // for before the chosen size is read.
  EXPECT_TRUE(settle(window, [&] { return (window->flags & VEMO_WINDOW_FULLSCREEN_NOW) != 0; }));
  // The mode chosen for 800x600 is 1024x768, and the frames take the size of the mode, not the
  // size requested.
  EXPECT_EQ(window->fullscreen_width, 1024);
  EXPECT_EQ(window->fullscreen_height, 768);
  EXPECT_TRUE(settle(window, [&] { return frame_size_is(window, 1024, 768); }));
  vemo_window_set_mode(window, 640, 480, 0);
  EXPECT_TRUE(settle(window, [&] { return frame_size_is(window, 640, 480); }));
  EXPECT_EQ(window->flags & VEMO_WINDOW_FULLSCREEN_NOW, 0);
}

TEST_P(Window, CloseBoxQueuesOneCloseEventAndTheWindowStays) {
  SDL_Event close = {};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  // The event must carry the real window's id, since a close meant for another window is ignored.
  close.window.windowID = SDL_GetWindowID(vemo_window_hwnd(window));
  SDL_PushEvent(&close);
  SDL_Event quit = {};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);  // SDL's own follow-up when its last window is closed
  EXPECT_EQ(events_within(window, 300), (std::vector<event>{{VEMO_CLOSE_EVENT, 1}}));
  // The close box only reports the request. The window still hands out frames until the program
  // closes it.
  EXPECT_TRUE(frame_size_is(window, 640, 480));
}

TEST_P(Window, KeysAndTextArriveThroughTheWindowInOrder) {
  uint64_t before = vemo_clock_ms() - 1000;
  push_key(SDL_SCANCODE_W, true);
  SDL_Event text = {};
  text.type = SDL_TEXTINPUT;
  strcpy(text.text.text, "w");
  SDL_PushEvent(&text);
  push_key(SDL_SCANCODE_W, false);
  // Waits until all three events are queued, so that the polls below see them together. The count
  // is read under the input mutex because the message thread may be adding events at that moment.
  EXPECT_TRUE(settle(window, [&] {
    vemo_mutex_lock(window->input_mutex);
    int32_t count = window->events.count;
    vemo_mutex_unlock(window->input_mutex);
    return count == 3;
  }));
  int32_t code = -1, pressed, seconds, microseconds;
  // The limit lies at least a second before the keys were pushed and is cut to whole seconds, so
  // nothing is due yet and the three events stay queued.
  EXPECT_EQ(vemo_poll_event_until(window, &code, &pressed, (int32_t)(before / 1000), 0), 0);
  std::vector<event> got;
  while (vemo_poll_event_stamped(window, &code, &pressed, &seconds, &microseconds)) {
    got.push_back({code, pressed});
    EXPECT_GE((uint64_t)seconds * 1000 + (uint64_t)microseconds / 1000, before);
  }
  EXPECT_EQ(got, (std::vector<event>{{0x1011, 1}, {'w', 1}, {0x1011, 0}}));
}

TEST_F(ThreadedWindow, ModeSwitchWaitsForTheFrameBeingDrawn) {
  ASSERT_NE(vemo_frame_begin(window), nullptr);
  // The request must return while the frame is still open. If it waited for the switch, this
  // thread could never reach vemo_frame_end.
  vemo_window_set_mode(window, 800, 600, 0);
  // Time enough for the message thread to resize the window if the open frame did not hold it
  // back.
  SDL_Delay(300);
  int width, height;
  SDL_GetWindowSize(vemo_window_hwnd(window), &width, &height);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
  EXPECT_EQ(vemo_frame_end(window), 1);
  EXPECT_TRUE(settle(window, [&] { return frame_size_is(window, 800, 600); }));
}

TEST_F(UnthreadedWindow, HiddenWindowGivesNoFrameAndHoldsNoLock) {
  SDL_HideWindow(vemo_window_hwnd(window));
  // The caller gets null and so makes no matching vemo_frame_end call, which means
  // vemo_frame_begin must release the mutex itself.
  EXPECT_EQ(vemo_frame_begin(window), nullptr);
  EXPECT_TRUE(mutex_free(window->window_mutex));
  SDL_ShowWindow(vemo_window_hwnd(window));
  EXPECT_TRUE(frame_size_is(window, 640, 480));
}

TEST_F(UnthreadedWindow, CursorAxesFollowThePointer) {
  vemo_axis *x = vemo_axis_find(window, "cursor-x");
  // The second form picks an axis by number, counted from 0, so axis 1 is the vertical one.
  vemo_axis *y = vemo_axis_find(window, "cursor axis 1");
  ASSERT_NE(x, nullptr);
  ASSERT_NE(y, nullptr);
  SDL_WarpMouseInWindow(vemo_window_hwnd(window), 100, 50);
  // The warp goes through the X server, so the new position shows up only after a short wait.
  EXPECT_TRUE(settle(window, [&] { return vemo_axis_read(x) == 100 && vemo_axis_read(y) == 50; }));
  // Outside the window the axes go on counting from its corner.
  int left, top;
  SDL_GetWindowPosition(vemo_window_hwnd(window), &left, &top);
  // 700 is beyond the 640-pixel width, and the axis must read 700 rather than stop at the edge.
  SDL_WarpMouseGlobal(left + 700, top + 10);
  EXPECT_TRUE(settle(window, [&] { return vemo_axis_read(x) == 700 && vemo_axis_read(y) == 10; }));
  // The axes were found through the window, so they are given back before TearDown closes it.
  vemo_axis_release(x);
  vemo_axis_release(y);
  int32_t code;
  EXPECT_EQ(vemo_key_parse(window, &code, "cursor-right"), 1);
  EXPECT_EQ(code, VEMO_MOUSE_RIGHT);
}

TEST(WindowOpen, FailsWhenVideoCannotStartAndDoesNotHang) {
  for (const char *options : {"[threaded:off]", "[threaded:on]"}) {
    // Options are read at the first open of a process, so each case runs in a child.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The environment changes stay in the child; the parent and the next case are not affected.
      setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
      setenv("VEMO_OPTIONS", options, 1);
      vemo_window *window = vemo_gl_window_open("Tarvex", 640, 480, 16, 0, 16, 0, 0);
      // Leaves at once, without running the exit handlers copied from the parent. The exit status
      // is the child's only answer: 0 when opening failed as expected.
      _exit(window == nullptr ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // WIFEXITED comes first so that a child killed by a signal also counts as a failure.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << options;
  }
}

TEST(WindowOpen, StartsFullscreenAtTheClosestListedMode) {
  if (x_display.empty()) GTEST_SKIP() << "no X display";
  setenv("DISPLAY", x_display.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  // The open flags share one argument with the colour depth, here 16 bits.
  vemo_window *window = vemo_gl_window_open("Tarvex", 800, 600, 16 | VEMO_OPEN_FULLSCREEN, 0, 16, 0, 0);
  ASSERT_NE(window, nullptr);
  // Checked without waiting: unlike a later mode switch, the opening one is complete when the call
  // returns.
  EXPECT_NE(window->flags & VEMO_WINDOW_FULLSCREEN_NOW, 0);
  EXPECT_EQ(window->fullscreen_width, 1024);
  EXPECT_EQ(window->fullscreen_height, 768);
  EXPECT_TRUE(settle(window, [&] { return frame_size_is(window, 1024, 768); }));
  vemo_gl_window_close(window);
}

TEST(WindowOpen, AWindowWithoutOpenGLGivesNoFrames) {
  if (x_display.empty()) GTEST_SKIP() << "no X display";
  setenv("DISPLAY", x_display.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  vemo_window *window = vemo_window_open("Tarvex", 320, 240, 16 | VEMO_OPEN_FIXED_SIZE);
  ASSERT_NE(window, nullptr);
  // This window has no OpenGL context, so there is no frame to begin, and ending one reports 0.
  EXPECT_EQ(vemo_frame_begin(window), nullptr);
  EXPECT_EQ(vemo_frame_end(window), 0);
  vemo_window_close(window);
}
