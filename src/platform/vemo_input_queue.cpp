// The 256-entry event queue: kept in time-stamp order as events are pushed, so
// device events stamped in the past slot in before later window events.
#include "platform/vemo.h"
#include "platform/vemo_input.h"

// Stores events in a ring of parallel arrays sorted by time stamp, oldest at the head. A push
// finds its place from the tail and the pops take from the head, so a timed pop needs to look at
// one event only. The press or release state travels in bit 31 of the stored code and is split off
// again on the way out. Nothing here locks, so threads sharing a queue need a lock around these
// calls.
static int stamp_later(int32_t s1, int32_t us1, int32_t s2, int32_t us2) {
  return s1 > s2 || (s1 == s2 && us1 > us2);
}

int vemo_event_push(vemo_event_queue *queue, int32_t code, int32_t pressed, int32_t seconds,
                    int32_t microseconds) {
  if (queue->count >= vemo_event_queue_size) return 0;
  uint32_t stored = (uint32_t)code & ~VEMO_EVENT_RELEASED;
  if (!pressed) stored |= VEMO_EVENT_RELEASED;
  // Walk back from the tail past every queued event stamped later than this one.
  int32_t place = queue->count;
  while (place > 0) {
    int32_t before = (queue->head + place - 1) % vemo_event_queue_size;
    // Only strictly later events move, so an event with an equal stamp goes behind those already
    // queued.
    if (!stamp_later(queue->seconds[before], queue->microseconds[before], seconds, microseconds)) break;
    // With head 254 and three events queued, slots 254, 255 and 0 are in use, and the newest moves
    // to slot 1 first.
    int32_t at = (queue->head + place) % vemo_event_queue_size;
    queue->codes[at] = queue->codes[before];
    queue->seconds[at] = queue->seconds[before];
    queue->microseconds[at] = queue->microseconds[before];
    place--;
  }
  int32_t at = (queue->head + place) % vemo_event_queue_size;
  queue->codes[at] = stored;
  queue->seconds[at] = seconds;
  queue->microseconds[at] = microseconds;
  queue->count++;
  return 1;
}

int vemo_event_push_now(vemo_event_queue *queue, int32_t code, int32_t pressed) {
  int32_t seconds, microseconds;
  vemo_time(&seconds, &microseconds);
  return vemo_event_push(queue, code, pressed, seconds, microseconds);
}

int vemo_event_pop_stamped(vemo_event_queue *queue, int32_t *code, int32_t *pressed, int32_t *seconds,
                           int32_t *microseconds) {
  if (queue->count == 0) return 0;
  int32_t at = queue->head;
  *code = (int32_t)(queue->codes[at] & ~VEMO_EVENT_RELEASED);
  *pressed = (queue->codes[at] & VEMO_EVENT_RELEASED) == 0;
  *seconds = queue->seconds[at];
  *microseconds = queue->microseconds[at];
  queue->head = (at + 1) % vemo_event_queue_size;
  queue->count--;
  return 1;
}

int vemo_event_pop(vemo_event_queue *queue, int32_t *code, int32_t *pressed) {
  int32_t seconds, microseconds;
  return vemo_event_pop_stamped(queue, code, pressed, &seconds, &microseconds);
}

int vemo_event_pop_until(vemo_event_queue *queue, int32_t *code, int32_t *pressed, int32_t seconds,
                         int32_t microseconds) {
  if (queue->count == 0) return 0;
  int32_t at = queue->head;
  // The limit is inclusive; if the head is later, so is the rest of the queue, and nothing is
  // taken.
  if (stamp_later(queue->seconds[at], queue->microseconds[at], seconds, microseconds)) return 0;
  return vemo_event_pop(queue, code, pressed);
}
