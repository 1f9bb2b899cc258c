// UDP sockets on POSIX: name resolution with getaddrinfo (IPv4 only), one
// non-blocking datagram socket per connection, and the errno values turned into
// the Winsock error names that the game's messages print.
#include "data/net_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

struct net_error_entry {
  int error;         // errno value
  const char *name;  // the name shown, or null when the error only means "try again"
};

static const net_error_entry net_error_names[] = {
    {EINTR, nullptr},
    {EAGAIN, nullptr},  // also EWOULDBLOCK
    {EFAULT, "WSAEFAULT"},
    {EINVAL, "WSAEINVAL"},
    {EINPROGRESS, "WSAEINPROGRESS"},
    {ENOTSOCK, "WSAENOTSOCK"},
    {EBADF, "WSAENOTSOCK"},  // a closed or invalid descriptor is "not a socket" to Winsock
    {EMSGSIZE, "WSAEMSGSIZE"},
    {EOPNOTSUPP, "WSAEOPNOTSUPP"},
    {ENETDOWN, "WSAENETDOWN"},
    {ENETRESET, "WSAENETRESET"},
    {ECONNRESET, "WSAECONNRESET"},
    {EISCONN, "WSAEISCONN"},
    {ESHUTDOWN, "WSAESHUTDOWN"},
    {EPIPE, "WSAESHUTDOWN"},  // sending after shutdown
    {ETIMEDOUT, "WSAETIMEDOUT"},
};

const char *net_error = nullptr;

// The most address bytes a record can hand to the system.
static const int32_t net_address_room = (int32_t)(sizeof(sockaddr_in) + 16);

const char *net_error_name(int error) {
  for (const net_error_entry &entry : net_error_names)
    if (entry.error == error) return entry.name;
  return "Programmer too lazy error";
}

size_t net_split_port(const char *text, int *port) {
  size_t length = strlen(text);
  const char *colon = strrchr(text, ':');
  if (!colon) return length;
  char *end;
  errno = 0;
  long value = strtol(colon + 1, &end, 10);
  if (end == colon + 1 || errno == ERANGE || value < 0 || value > 65535) return length;
  *port = (int)value;
  return (size_t)(colon - text);
}

int net_resolve(net_address *address, const char *text, int default_port) {
  net_error = nullptr;
  memset(address, 0, sizeof *address);
  address->length = (int32_t)sizeof(sockaddr_in);
  int port = default_port;
  size_t host_length = net_split_port(text, &port);
  char *host = (char *)malloc(host_length + 1);
  if (!host) return 0;
  memcpy(host, text, host_length);
  host[host_length] = 0;
  addrinfo hints;
  memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo *found = nullptr;
  int failed = getaddrinfo(host, nullptr, &hints, &found);
  free(host);
  if (failed || !found) return 0;
  address->address.sin_family = AF_INET;
  address->address.sin_port = htons((uint16_t)port);
  address->address.sin_addr = ((const sockaddr_in *)found->ai_addr)->sin_addr;
  freeaddrinfo(found);
  return 1;
}

int net_open_udp(void) {
  net_error = nullptr;
  int sock = socket(AF_INET, SOCK_DGRAM, 0);
  if (sock == -1) {
    net_error = net_error_name(errno);
    return -1;
  }
  int flags = fcntl(sock, F_GETFL);
  if (flags == -1 || fcntl(sock, F_SETFL, flags | O_NONBLOCK) == -1) {
    net_error = net_error_name(errno);
    close(sock);
    return -1;
  }
  return sock;
}

int net_send(int sock, const void *bytes, int length, const net_address *address) {
  net_error = nullptr;
  if (length < 0 || address->length < 0 || address->length > net_address_room) {
    net_error = net_error_name(EINVAL);
    return -1;
  }
  ssize_t sent = sendto(sock, bytes, (size_t)length, 0, (const sockaddr *)&address->address,
                        (socklen_t)address->length);
  if (sent == -1) net_error = net_error_name(errno);
  return (int)sent;
}

int net_recv(int sock, void *buffer, int size, net_address *sender) {
  net_error = nullptr;
  if (size < 0) {
    net_error = net_error_name(EINVAL);
    return -1;
  }
  socklen_t length = (socklen_t)sizeof(sockaddr_in);
  // MSG_TRUNC reports the datagram's whole size, so one too large for the buffer
  // fails as it does under Winsock instead of arriving cut short.
  ssize_t received =
      recvfrom(sock, buffer, (size_t)size, MSG_TRUNC, (sockaddr *)&sender->address, &length);
  if (received == -1) {
    net_error = net_error_name(errno);
    return -1;
  }
  if (received > size) {
    net_error = net_error_name(EMSGSIZE);
    return -1;
  }
  sender->length = (int32_t)length;
  return (int)received;
}

int net_close(int sock) { return close(sock); }

int net_address_equal(const net_address *a, const net_address *b) {
  return a->address.sin_family == b->address.sin_family &&
         a->address.sin_port == b->address.sin_port &&
         a->address.sin_addr.s_addr == b->address.sin_addr.s_addr;
}
