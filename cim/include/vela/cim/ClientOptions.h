#ifndef VELA_CIM_CLIENTOPTIONS_H
#define VELA_CIM_CLIENTOPTIONS_H

// The settings of a CIMClient's connection, and the trace of its requests.

#include <cstddef>
#include <functional>
#include <string>

#include "vela/cim/String.h"

namespace cim {

// One CIM-XML request as it went, for a trace of a client's traffic. It never
// holds a password or an Authorization header.
struct RequestTrace {
  std::string operation;  // "EnumerateInstanceNames"
  // The CIMOM's URL without any password, the namespace, and the class or
  // the instance path the request names.
  std::string target;
  int httpStatus = 0;  // 0 when no HTTP status came back
  long elapsedMs = 0;
  // "OK", the CIM status name of an ERROR reply ("CIM_ERR_NOT_FOUND"), or
  // the failure ("timed out", "connection failed", "unusable reply").
  std::string outcome;
};

// Settings of a connection. Credentials given here take precedence over those
// in the URL; neither ever appears in a message.
struct ClientOptions {
  String user;
  String password;
  long connectTimeoutMs = 10000;
  long requestTimeoutMs = 60000;
  // HTTPS: verify the server's certificate and host name (the default).
  // Turning this off is an explicit choice.
  bool verifyPeer = true;
  // HTTPS: a PEM file of certificate authorities to trust instead of the
  // system's.
  std::string caFile;
  // Replies larger than this are refused (TransportException TOO_LARGE).
  std::size_t maxResponseBytes = 256u * 1024u * 1024u;
  // Called after each request over HTTP(S), a failed one too, on the
  // client's thread; nothing is traced when empty.
  std::function<void(const RequestTrace&)> trace;
};

}  // namespace cim

#endif
