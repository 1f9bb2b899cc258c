// Clock and sleep on POSIX: a 64-bit monotonic millisecond count (it never wraps)
// and a sleep that stops a millisecond early and yields until the target.
#include <sched.h>
#include <time.h>

#include "platform/vemo.h"

uint64_t vemo_clock_ms(void) {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (uint64_t)ts.tv_sec * 1000u + (uint64_t)ts.tv_nsec / 1000000u;
}

int vemo_time(int32_t *seconds, int32_t *microseconds) {
  uint64_t ms = vemo_clock_ms();
  *seconds = (int32_t)(ms / 1000);
  *microseconds = (int32_t)(ms % 1000) * 1000;
  return 1;
}

static uint64_t clock_ns(void) {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (uint64_t)ts.tv_sec * 1000000000u + (uint64_t)ts.tv_nsec;
}

// The target is kept on the same clock at full resolution, so a sleep that starts
// late in a millisecond does not end early.
void vemo_sleep(int32_t seconds, int32_t microseconds) {
  uint64_t start_ns = clock_ns();
  int64_t ms = (int64_t)seconds * 1000 + microseconds / 1000;
  int64_t coarse = ms >= 2 ? ms - 1 : ms;
  if (coarse > 0) {
    timespec ts = {(time_t)(coarse / 1000), (long)(coarse % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0) {
    }
  }
  uint64_t target_ns = start_ns + (uint64_t)seconds * 1000000000u + (uint64_t)microseconds * 1000u;
  while (clock_ns() < target_ns) sched_yield();
}
