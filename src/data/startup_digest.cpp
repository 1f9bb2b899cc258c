// The expected digest of the start-up data check: the RIPEMD-160 of the first MiB of
// the "zzzz.vrk" that tools/databuild makes. Change it only together with the builder.
#include "data/data_dirs.h"

const char startup_data_digest[41] = "f4ebdd52fdc904f63e5d95b44a279cb87c77ad24";
