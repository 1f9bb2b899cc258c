// UDP sockets, on the loopback address only: resolution, a datagram each way with
// its sender reported, the empty non-blocking receive, and the error names.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "data/net_socket.h"
#include "test_support.h"

// A socket bound to an ephemeral loopback port, standing in for the race server.
static int open_server(net_address *address) {
  int sock = net_open_udp();
  sockaddr_in bound = {};
  bound.sin_family = AF_INET;
  bound.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 is left in the address, so the system picks a free one and parallel runs do not
  // collide.
  if (sock == -1 || bind(sock, (const sockaddr *)&bound, sizeof bound) != 0) return -1;
  socklen_t length = sizeof bound;
  // Reads back the port the system chose, which the caller needs in order to send here.
  getsockname(sock, (sockaddr *)&bound, &length);
  char text[32];
  snprintf(text, sizeof text, "127.0.0.1:%d", ntohs(bound.sin_port));
  return net_resolve(address, text, 19800) ? sock : -1;
}

// Waits for a datagram without ever blocking the socket itself.
static int receive_soon(int sock, void *buffer, int size, net_address *sender) {
  // Gives up after 1000 tries a millisecond apart, roughly a second, and then returns -1 with
  // net_error still null.
  for (int tries = 0; tries < 1000; tries++) {
    int received = net_recv(sock, buffer, size, sender);
    // A result of -1 with no net_error means only that nothing has arrived yet. A real error ends
    // the wait at once, so callers can check its name.
    if (received != -1 || net_error) return received;
    usleep(1000);
  }
  return -1;
}

TEST(NetSocket, ResolvesAnAddressAndAnOptionalPort) {
  net_address address;
  // Fills the struct with a nonzero pattern, so the zero checks on sin_zero and room below prove
  // that net_resolve wrote those bytes.
  memset(&address, 0x55, sizeof address);
  ASSERT_EQ(net_resolve(&address, "127.0.0.1:19801", 19800), 1);
  EXPECT_EQ(address.length, 16);
  EXPECT_EQ(address.address.sin_family, AF_INET);
  EXPECT_EQ(ntohs(address.address.sin_port), 19801);
  EXPECT_EQ(ntohl(address.address.sin_addr.s_addr), INADDR_LOOPBACK);
  for (unsigned char byte : address.address.sin_zero) EXPECT_EQ(byte, 0);
  for (unsigned char byte : address.room) EXPECT_EQ(byte, 0);

  ASSERT_EQ(net_resolve(&address, "127.0.0.1", 19800), 1);
  EXPECT_EQ(ntohs(address.address.sin_port), 19800);

  // An empty host is refused without asking any name server.
  EXPECT_EQ(net_resolve(&address, ":19801", 19800), 0);
  EXPECT_EQ(net_error, nullptr);
}

TEST(NetSocket, PortIsTheNumberAfterTheLastColon) {
  // Without a usable port the whole text counts as the host and the default stays:
  // "race.example:x" gives length 14 and 19800. A number may have a space before it or letters
  // after it, but 70000 and -1 are out of range for a port.
  const struct {
    const char *text;
    size_t host_length;
    int port;
  } cases[] = {
      {"race.example:19801", 12, 19801}, {"race.example", 12, 19800},   {"race.example:x", 14, 19800},
      {"a:b:7", 3, 7},                   {"race.example:", 13, 19800},  {"host: 42", 4, 42},
      {"host:42x", 4, 42},               {"host:70000", 10, 19800},     {"host:-1", 7, 19800},
      {"host:99999999999999", 19, 19800}, {":0", 0, 0},
  };
  for (const auto &c : cases) {
    // Set again for each case, because net_split_port leaves it alone when the text has no valid
    // port.
    int port = 19800;
    EXPECT_EQ(net_split_port(c.text, &port), c.host_length) << c.text;
    EXPECT_EQ(port, c.port) << c.text;
  }
}

TEST(NetSocket, DatagramsTravelBothWaysAndNameTheirSender) {
  net_address server;
  int server_sock = open_server(&server);
  ASSERT_NE(server_sock, -1);
  int client_sock = net_open_udp();
  ASSERT_NE(client_sock, -1);

  // The client must send first: its socket has no port of its own until then, and the server
  // learns the address from this datagram.
  EXPECT_EQ(net_send(client_sock, "hello", 5, &server), 5);
  EXPECT_EQ(net_error, nullptr);
  char buffer[64];
  net_address client;
  ASSERT_EQ(receive_soon(server_sock, buffer, sizeof buffer, &client), 5);
  EXPECT_EQ(std::string(buffer, 5), "hello");
  EXPECT_EQ(client.length, 16);
  EXPECT_EQ(ntohl(client.address.sin_addr.s_addr), INADDR_LOOPBACK);

  EXPECT_EQ(net_send(server_sock, "welcome", 7, &client), 7);
  net_address sender;
  ASSERT_EQ(receive_soon(client_sock, buffer, sizeof buffer, &sender), 7);
  EXPECT_EQ(std::string(buffer, 7), "welcome");
  // Compares the reported sender with the resolved address, so both must agree on host and port.
  EXPECT_EQ(net_address_equal(&sender, &server), 1);

  // A datagram from anyone else is told apart from the server's.
  net_address stranger;
  int stranger_sock = open_server(&stranger);
  ASSERT_NE(stranger_sock, -1);
  EXPECT_EQ(net_send(stranger_sock, "x", 1, &client), 1);
  ASSERT_EQ(receive_soon(client_sock, buffer, sizeof buffer, &sender), 1);
  EXPECT_EQ(net_address_equal(&sender, &stranger), 1);
  EXPECT_EQ(net_address_equal(&sender, &server), 0);

  EXPECT_EQ(net_close(stranger_sock), 0);
  EXPECT_EQ(net_close(client_sock), 0);
  EXPECT_EQ(net_close(server_sock), 0);
}

TEST(NetSocket, EmptySocketWouldBlockWithoutAnErrorName) {
  net_address server;
  int sock = open_server(&server);
  ASSERT_NE(sock, -1);
  char buffer[16];
  net_address sender;
  net_send(sock, buffer, -1, &server);  // leaves an error name behind
  ASSERT_NE(net_error, nullptr);
  // An empty socket gives -1 like a failure does, but net_error must be null afterwards. The name
  // left by the failed send shows that net_recv clears it.
  EXPECT_EQ(net_recv(sock, buffer, sizeof buffer, &sender), -1);
  EXPECT_EQ(net_error, nullptr);
  net_close(sock);
}

TEST(NetSocket, FailuresNameTheirError) {
  net_address server;
  int sock = open_server(&server);
  ASSERT_NE(sock, -1);
  // 70000 bytes is more than one UDP datagram can carry over IPv4, so the send fails before
  // anything leaves. Being static keeps the array off the stack.
  static char big[70000];
  EXPECT_EQ(net_send(sock, big, sizeof big, &server), -1);
  EXPECT_STREQ(net_error, "WSAEMSGSIZE");

  // A datagram too large for the buffer is refused, not cut short, and gone.
  EXPECT_EQ(net_send(sock, "0123456789abcdefXYZ", 19, &server), 19);
  // Queued behind the 19-byte datagram before either is read, so that receiving it later shows the
  // large one was dropped from the queue.
  EXPECT_EQ(net_send(sock, "next", 4, &server), 4);
  net_address sender;
  // The buffer size is given as 16, though big has room for more, so 19 bytes do not fit.
  EXPECT_EQ(receive_soon(sock, big, 16, &sender), -1);
  EXPECT_STREQ(net_error, "WSAEMSGSIZE");
  EXPECT_EQ(receive_soon(sock, big, 16, &sender), 4);

  // A pipe end is an open descriptor that is not a socket, which gives ENOTSOCK rather than a bad
  // descriptor error.
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  EXPECT_EQ(net_recv(pipe_ends[0], big, 16, &sender), -1);
  EXPECT_STREQ(net_error, "WSAENOTSOCK");
  close(pipe_ends[0]);
  close(pipe_ends[1]);

  net_close(sock);
  // The descriptor is closed now, which POSIX reports as EBADF, yet the name expected is the same
  // as for a descriptor that is no socket.
  EXPECT_EQ(net_send(sock, "x", 1, &server), -1);
  EXPECT_STREQ(net_error, "WSAENOTSOCK");
}

TEST(NetSocket, ErrnoValuesMapToTheirNames) {
  // A null name marks the conditions that count as "try again" rather than as errors. ENOENT
  // stands for values without a name of their own, which share one fallback text.
  const struct {
    int error;
    const char *name;
  } cases[] = {
      {EINTR, nullptr},          {EAGAIN, nullptr},           {EWOULDBLOCK, nullptr},
      {EFAULT, "WSAEFAULT"},     {EINVAL, "WSAEINVAL"},       {EINPROGRESS, "WSAEINPROGRESS"},
      {ENOTSOCK, "WSAENOTSOCK"}, {EMSGSIZE, "WSAEMSGSIZE"},   {EOPNOTSUPP, "WSAEOPNOTSUPP"},
      {ENETDOWN, "WSAENETDOWN"}, {ENETRESET, "WSAENETRESET"}, {ECONNRESET, "WSAECONNRESET"},
      {EISCONN, "WSAEISCONN"},   {ESHUTDOWN, "WSAESHUTDOWN"}, {ETIMEDOUT, "WSAETIMEDOUT"},
      {ENOENT, "Programmer too lazy error"},
  };
  // EXPECT_STREQ treats two null pointers as equal, so the rows with a null name need no separate
  // check.
  for (const auto &c : cases) EXPECT_STREQ(net_error_name(c.error), c.name) << c.error;
}
