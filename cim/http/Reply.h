#ifndef VELA_CIM_HTTP_REPLY_H
#define VELA_CIM_HTTP_REPLY_H

// What the transport learns of one HTTP reply while curl receives it.

#include <cstddef>
#include <string>

namespace cim {
namespace http {

struct Reply {
  long status = 0;     // of the last status line; 0 before one arrived
  std::string reason;  // its reason phrase, control bytes replaced
  std::string contentType;
  std::string cimError;  // the CIMError header, empty when absent
  // CIMStatusCode and CIMStatusCodeDescription (as received, percent-encoded),
  // from the headers or from the trailer of a chunked reply: a server that
  // was sent TE: trailers reports a CIM error there and nowhere in the body.
  std::string cimStatusCode;
  std::string cimStatusDescription;
  bool hasLength = false;     // a Content-Length header was seen
  std::size_t length = 0;     // its value, when it is a number
  bool chunked = false;       // Transfer-Encoding: chunked
  bool cutAtHeaders = false;  // the transfer was stopped after the headers
  bool tooLarge = false;      // the body passed the size cap
  std::string body;

  // Takes one header line as curl delivers it (CRLF included). A new status
  // line starts the reply afresh (after an interim 1xx), keeping only the
  // body's buffer, emptied.
  // Returns false to stop the transfer: at the end of the headers of an
  // error reply (a final status other than 200 and 204) that has neither a length nor
  // chunking. Such a reply ends only when the server closes the connection,
  // and a server that keeps it open would leave the client waiting for the
  // whole request timeout; its body is of no use anyway.
  bool onHeaderLine(const char* data, std::size_t size);
  // Appends body bytes, first making room for the whole declared length (up
  // to `cap`, and at most 16 MB at once). Returns false, setting tooLarge,
  // when the body would exceed `cap` bytes.
  bool onBody(const char* data, std::size_t size, std::size_t cap);
};

}  // namespace http
}  // namespace cim

#endif
