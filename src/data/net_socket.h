// UDP sockets for the race-server client: a resolved server address, a
// non-blocking datagram socket, and a short name for every socket error, which
// the callers print. POSIX sockets need no library start-up or clean-up.
#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>

struct net_address {
  int32_t length;              // bytes of address in use: 16 for IPv4
  struct sockaddr_in address;  // family AF_INET, port and address in network byte order
  unsigned char room[16];      // zero; room for a longer sender address
};

// Name of the last socket error; null after a call that succeeded, and when the
// error means only "try again" (interrupted, or no datagram waiting).
extern const char *net_error;

// Fills the address from "host" or "host:port"; 1 resolved, 0 not.
int net_resolve(net_address *address, const char *text, int default_port);
// Length of the host part of text; the port after the last ':' goes to *port when
// it is a decimal number 0..65535, else the whole text is the host and *port keeps
// its value.
size_t net_split_port(const char *text, int *port);
// A non-blocking UDP socket, or -1.
int net_open_udp(void);
// One datagram to the address: the bytes sent, or -1.
int net_send(int sock, const void *bytes, int length, const net_address *address);
// One datagram and its sender: the bytes received, or -1 (with net_error null when
// none is waiting; a datagram larger than the buffer is dropped with "WSAEMSGSIZE").
int net_recv(int sock, void *buffer, int size, net_address *sender);
int net_close(int sock);
// 1 when both name the same IPv4 address and port, so a datagram can be checked
// against the server's address.
int net_address_equal(const net_address *a, const net_address *b);
// The error name for an errno value, or null for those that only mean "try again".
const char *net_error_name(int error);
