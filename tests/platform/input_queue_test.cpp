// The event queue: time-stamp order, arrival order among equal stamps, the 256-event
// limit, wrapping of its ring, and taking only events up to a time.
#include <gtest/gtest.h>

#include <vector>

#include "platform/vemo.h"

// Pushes events straight into queues, with no window or mutex around them, and checks what comes
// out and in which order. The queues are function-local statics, so they start zeroed, and a
// zeroed queue is an empty one that needs no set-up call. pop_all drains a queue in pop order with
// the stamps kept; the tests where a single pop is the point call the pop functions themselves.
struct popped {
  int32_t code, pressed, seconds, microseconds;
};

static std::vector<popped> pop_all(vemo_event_queue *queue) {
  std::vector<popped> events;
  popped e;
  while (vemo_event_pop_stamped(queue, &e.code, &e.pressed, &e.seconds, &e.microseconds)) events.push_back(e);
  return events;
}

TEST(InputQueue, KeepsTimeStampOrderAndArrivalOrderForEqualStamps) {
  static vemo_event_queue queue;
  vemo_event_push(&queue, 1, 1, 5, 0);
  vemo_event_push(&queue, 2, 0, 5, 200000);
  vemo_event_push(&queue, 3, 7, 5, 100000);   // any nonzero value is a press
  vemo_event_push(&queue, 4, 1, 5, 100000);   // same stamp: after 3
  // Stamp 4.999 comes before 5.0, though its microseconds are the largest here, so comparing
  // microseconds alone would put this event last instead of first.
  vemo_event_push(&queue, 5, 1, 4, 999000);   // earlier second, later microseconds
  std::vector<popped> events = pop_all(&queue);
  ASSERT_EQ(events.size(), 5u);
  int32_t order[] = {5, 1, 3, 4, 2};
  for (int i = 0; i < 5; i++) EXPECT_EQ(events[i].code, order[i]) << i;
  EXPECT_EQ(events[2].pressed, 1);
  EXPECT_EQ(events[4].pressed, 0);
  EXPECT_EQ(events[4].seconds, 5);
  EXPECT_EQ(events[4].microseconds, 200000);
}

TEST(InputQueue, DropsThe257thEventAndKeepsTheFirst256) {
  static vemo_event_queue queue;
  for (int32_t i = 0; i < 256; i++) EXPECT_EQ(vemo_event_push(&queue, 0x1000 + i, 1, 1, i), 1);
  // Stamp 0 would sort this event to the front. A full queue must still refuse it and report 0,
  // not push out an event it already holds.
  EXPECT_EQ(vemo_event_push(&queue, 0xDEAD, 1, 0, 0), 0);
  std::vector<popped> events = pop_all(&queue);
  ASSERT_EQ(events.size(), 256u);
  for (int32_t i = 0; i < 256; i++) EXPECT_EQ(events[i].code, 0x1000 + i);
}

TEST(InputQueue, StaysOrderedWhenTheRingWraps) {
  static vemo_event_queue queue;
  int32_t code, pressed;
  for (int round = 0; round < 3; round++) {
    // 200 events in, 200 out: the head passes the end of the ring each time.
    for (int32_t i = 0; i < 200; i++) vemo_event_push(&queue, i, 1, round, 199 - i);
    // Codes rise while stamps fall, so each later push belongs in front and the codes come out
    // from 199 down to 0.
    for (int32_t i = 0; i < 200; i++) {
      ASSERT_EQ(vemo_event_pop(&queue, &code, &pressed), 1);
      EXPECT_EQ(code, 199 - i);
    }
  }
  EXPECT_EQ(vemo_event_pop(&queue, &code, &pressed), 0);
}

TEST(InputQueue, PopUntilTakesOnlyEventsAtOrBeforeTheTime) {
  static vemo_event_queue queue;
  vemo_event_push(&queue, 0x1011, 1, 10, 500000);
  vemo_event_push(&queue, 0x1011, 0, 11, 0);
  int32_t code = -1, pressed = -1;
  // One microsecond too early: the call must fail, leave both outputs at -1 and keep both events
  // queued.
  EXPECT_EQ(vemo_event_pop_until(&queue, &code, &pressed, 10, 499999), 0);
  EXPECT_EQ(code, -1);
  EXPECT_EQ(queue.count, 2);
  EXPECT_EQ(vemo_event_pop_until(&queue, &code, &pressed, 10, 500000), 1);
  EXPECT_EQ(code, 0x1011);
  EXPECT_EQ(pressed, 1);
  // The remaining event is stamped 11.0, so 10.999999 is still too early.
  EXPECT_EQ(vemo_event_pop_until(&queue, &code, &pressed, 10, 999999), 0);
  EXPECT_EQ(vemo_event_pop_until(&queue, &code, &pressed, 11, 0), 1);
  EXPECT_EQ(pressed, 0);
}

TEST(InputQueue, ReleaseBitTravelsInTheQueueOnly) {
  static vemo_event_queue queue;
  vemo_event_push_now(&queue, 0x2002, 0);
  // Inside the ring a release is a bit in the code; the pop below removes it and reports pressed
  // as 0.
  EXPECT_EQ(queue.codes[queue.head], 0x2002u | VEMO_EVENT_RELEASED);
  int32_t code, pressed, seconds, microseconds;
  ASSERT_EQ(vemo_event_pop_stamped(&queue, &code, &pressed, &seconds, &microseconds), 1);
  EXPECT_EQ(code, 0x2002);
  EXPECT_EQ(pressed, 0);
  EXPECT_EQ(microseconds % 1000, 0);
}
