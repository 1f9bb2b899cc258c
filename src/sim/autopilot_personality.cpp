// The robot personalities: which line costs a robot rides by, and how fast it
// reacts to the gate drop.
#include <cstring>

#include "platform/vemo.h"
#include "sim/autopilot.h"

const autopilot_personality_row autopilot_personality[autopilot_personality_count] = {
    {"empty", 0, 0, 0.0f, 0.0f, 0.0f},
    {"dobb", 0, 0, 1.0f, 0.2f, 0.4f},
    {"korvan", 2, 1, 10.0f, 0.2f, 0.4f},
    {"selm", 1, 0, 10.0f, 0.0f, 0.1f},
    {"tester", 3, 3, 1.0f, 0.2f, 0.4f},
};

void bike_personality_set(bike *b, const char *name) {
  for (int32_t i = 1; i < autopilot_personality_count; i++)
    if (name && strcmp(name, autopilot_personality[i].name) == 0) {
      b->personality = i;
      return;
    }
  vemo_log("auto pilot personality '%s' not found\n", name ? name : "");
  b->personality = 1;
}
