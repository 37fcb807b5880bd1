#ifndef VELA_TESTS_SUPPORT_LOOPBACKSOCKET_H
#define VELA_TESTS_SUPPORT_LOOPBACKSOCKET_H

// Plain TCP on 127.0.0.1 for the suites that play a client, a server or a
// network: listening, connecting, whole writes, and the two ways of ending a
// connection (FIN and RST).

#include <cstddef>
#include <string>

namespace vela_test {

// Returns: a socket listening on 127.0.0.1:`port` (0: any free port) with
// `backlog`; sets `port` to the bound one.
// Throws: std::runtime_error when the port cannot be bound.
int listenOnLoopback(int& port, int backlog = 128);
// Returns: a socket connected to 127.0.0.1:`port`; -1 when refused.
int connectToLoopback(int port);
// Starts a connection to 127.0.0.1:`port` without waiting for it.
// Returns: the (non-blocking) socket.
int connectWithoutWaiting(int port);
// Returns: a loopback port that nothing listens on (bound, then released).
// Throws: std::runtime_error when no port can be bound.
int unusedLoopbackPort();

// Writes all of `bytes`, or the `size` bytes at `data` (no SIGPIPE).
// Returns: false when the peer went away.
bool sendAll(int fd, const std::string& bytes);
bool sendAll(int fd, const char* data, std::size_t size);
// Closes `fd` with an RST instead of a FIN (SO_LINGER 0): the peer's next
// read fails with "connection reset".
void resetAndClose(int fd);
void closeSocket(int fd);
// Waits until `fd` is readable or `timeoutMs` passed. Returns: whether it is.
bool waitReadable(int fd, int timeoutMs);
// Returns: true when the peer has closed `fd` (or reset it): a read would
// return 0 or fail. Does not consume data.
bool peerClosed(int fd);
// Reads and drops what arrives until the peer closes `fd` (or it is shut
// down).
void waitForClose(int fd);

}  // namespace vela_test

#endif
