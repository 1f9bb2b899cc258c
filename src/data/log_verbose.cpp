// The game's diagnostic verbosity, raised by "--debug" (1) and "--super-debug" (2);
// the caches and loaders decide by it whether to log their diagnostic lines.
#include "data/console.h"

int32_t log_verbose;
