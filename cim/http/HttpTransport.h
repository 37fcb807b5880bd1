#ifndef VELA_CIM_HTTP_HTTPTRANSPORT_H
#define VELA_CIM_HTTP_HTTPTRANSPORT_H

// CIM operation requests over HTTP(S) (DSP0200) on one libcurl easy handle:
// moves bytes, knows no CIM-XML.

#include <memory>
#include <string>
#include <vector>

#include "http/Url.h"
#include "vela/cim/CIMClient.h"

struct curl_slist;

namespace cim {
namespace http {

struct Reply;

// One client connection to one CIMOM. Every request is a POST to /cimom on
// the same curl handle, so the connection is kept open and reused (HTTP/1.1
// keep-alive) until the server closes it or a failed transfer leaves it in
// an unknown state; curl then opens a new one. A request is sent at most
// once: when a reused connection breaks after a request went out, it is not
// sent again on a new connection (the server may have acted on it); the post
// fails instead, and the caller decides.
//
// Credentials: the user and password of `options` when given, else those of
// the URL; sent with HTTP Basic. They never appear in a message. Requests go
// straight to the server: proxies named by the environment are not used.
//
// Not synchronised: one transport per thread. Not copyable (it owns the curl
// handle and its connection).
class HttpTransport {
 public:
  HttpTransport(const Url& url, const ClientOptions& options);
  ~HttpTransport();
  HttpTransport(const HttpTransport&) = delete;
  HttpTransport& operator=(const HttpTransport&) = delete;

  // Posts `body` as the CIM operation request `method` (the CIMMethod header)
  // on `nameSpace` (the CIMObject header, percent-encoded).
  // Returns: the body of the server's "200 OK" reply, in a buffer of the
  // transport's that the next post() reuses (so that a large reply's memory
  // is not given back and faulted in again per request; one larger than
  // 16 MB is given back at the next post).
  // Throws: TransportException naming `method` and where():
  //   CONNECTION      refused, reset, not resolved, reply cut short ("none
  //                   of it arrived" when the server may have acted on a
  //                   request whose reply never began)
  //   TIMEOUT         no connection within the connect timeout, or no
  //                   complete reply within the request timeout
  //   TLS             handshake or certificate verification failed
  //   AUTHENTICATION  HTTP 401;  FORBIDDEN  HTTP 403
  //   PROTOCOL        a CIMError header (the server rejected the request
  //                   itself), or a reply that is not XML
  //   HTTP_STATUS     any other status than 200
  //   TOO_LARGE       a reply body larger than options.maxResponseBytes
  // Every exception with a status carries it (getHttpStatus). A CIM error the
  // server reported in a CIMStatusCode header or trailer field (other than
  // 0) is a CIMException with that code and the percent-decoded
  // CIMStatusCodeDescription, whatever the body says.
  const std::string& post(const std::string& method, const std::string& nameSpace,
                          const std::string& body);

  // The redacted URL of the server, with the user actually sent:
  // "https://admin@cimom:5989".
  const std::string& where() const { return m_where; }
  // Connections opened so far: 1 after any number of requests that all
  // reused the first.
  long connectionsOpened() const { return m_connectionsOpened; }

 private:
  void configure(const Url& url, const ClientOptions& options);
  // `attempts`: how many times curl set out to send the request on a
  // connection (0: none was made; 2: the second, refused, would have sent
  // it again).
  [[noreturn]] void failTransfer(const std::string& method, int code, const Reply& reply,
                                 int attempts) const;
  [[noreturn]] void failStatus(const std::string& method, const Reply& reply) const;
  // Throws: as post() says, for a CIMStatusCode in `reply`.
  void failCimStatus(const std::string& method, const Reply& reply) const;
  std::string scrubbed(std::string text) const;
  // The request headers for `method` on `nameSpace`, built on first use and
  // kept for the requests alike.
  curl_slist* headersFor(const std::string& method, const std::string& nameSpace);

  struct CurlDeleter {
    void operator()(void* curl) const;
  };
  struct HeaderListDeleter {
    void operator()(curl_slist* list) const;
  };
  struct RequestHeaders {
    std::string method;
    std::string nameSpace;
    std::unique_ptr<curl_slist, HeaderListDeleter> list;
  };
  std::unique_ptr<void, CurlDeleter> m_curl;
  std::string m_endpoint;  // origin + "/cimom"
  std::string m_where;
  bool m_https = false;
  std::string m_user;
  std::string m_password;
  std::size_t m_maxResponseBytes;
  long m_connectTimeoutMs;
  long m_requestTimeoutMs;
  long m_connectionsOpened = 0;
  std::unique_ptr<char[]> m_errorBuffer;
  std::string m_body;  // what post() returned last
  std::vector<RequestHeaders> m_headerLists;
};

}  // namespace http
}  // namespace cim

#endif
