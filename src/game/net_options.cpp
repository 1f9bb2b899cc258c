// Set by the command line before the window opens; the network client reads them
// when it contacts the server.
#include "game/net_options.h"

const char *net_connect_host;
const char *net_password;
