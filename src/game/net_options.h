// The race server to join and the password to prove, as the command line gave them.
#pragma once

// Host, optionally followed by ":" and a port; null when no server was named.
extern const char *net_connect_host;
// Password for the client info packet; null when none was given.
extern const char *net_password;
