#ifndef VELA_TESTS_RELIABILITY_LOOPBACKSOCKET_H
#define VELA_TESTS_RELIABILITY_LOOPBACKSOCKET_H

// Plain TCP on 127.0.0.1 for the reliability suites: listening, connecting,
// whole writes, and the two ways of ending a connection (FIN and RST).

#include <string>

namespace reliability_test {

// Returns a socket listening on 127.0.0.1:`port` (0: any free port) and sets
// `port` to the bound one.
// Throws: std::runtime_error when the port cannot be bound.
int listenOnLoopback(int& port);
// Returns a socket connected to 127.0.0.1:`port`, or -1 when refused.
int connectToLoopback(int port);

// Writes all of `bytes` (no SIGPIPE). Returns false when the peer went away.
bool sendAll(int fd, const std::string& bytes);
// Closes `fd` with an RST instead of a FIN (SO_LINGER 0): the peer's next
// read fails with "connection reset".
void resetAndClose(int fd);
// Waits until `fd` is readable or `timeoutMs` passed. Returns whether it is.
bool waitReadable(int fd, int timeoutMs);
// True when the peer has closed `fd` (or reset it): a read would return 0
// or fail. Does not consume data.
bool peerClosed(int fd);

}  // namespace reliability_test

#endif
