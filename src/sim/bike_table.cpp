// The racing slots: which bike rides in each, and who drives it.
#include "sim/bike.h"

bike *bike_table[bike_slot_count];

// Empty slots count as not simulated here.
int32_t bike_kind[bike_slot_count] = {
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
};
