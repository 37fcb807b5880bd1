#ifndef VELA_CIM_EXCEPTION_H
#define VELA_CIM_EXCEPTION_H

#include <exception>
#include <string>

#include "vela/cim/Export.h"
#include "vela/cim/String.h"

namespace cim {

// The root of every error the CIM layer throws. Messages say what happened
// and where, and never contain a password.
class VELA_CIM_EXPORT Exception : public std::exception {
 public:
  explicit Exception(std::string message) : m_message(std::move(message)) {}
  const char* what() const noexcept override { return m_message.c_str(); }

 protected:
  std::string m_message;
};

// CIM status codes (DSP0200). They travel on the wire: never renumber.
enum CIMStatusCode {
  CIM_ERR_SUCCESS = 0,
  CIM_ERR_FAILED = 1,
  CIM_ERR_ACCESS_DENIED = 2,
  CIM_ERR_INVALID_NAMESPACE = 3,
  CIM_ERR_INVALID_PARAMETER = 4,
  CIM_ERR_INVALID_CLASS = 5,
  CIM_ERR_NOT_FOUND = 6,
  CIM_ERR_NOT_SUPPORTED = 7,
  CIM_ERR_CLASS_HAS_CHILDREN = 8,
  CIM_ERR_CLASS_HAS_INSTANCES = 9,
  CIM_ERR_INVALID_SUPERCLASS = 10,
  CIM_ERR_ALREADY_EXISTS = 11,
  CIM_ERR_NO_SUCH_PROPERTY = 12,
  CIM_ERR_TYPE_MISMATCH = 13,
  CIM_ERR_QUERY_LANGUAGE_NOT_SUPPORTED = 14,
  CIM_ERR_INVALID_QUERY = 15,
  CIM_ERR_METHOD_NOT_AVAILABLE = 16,
  CIM_ERR_METHOD_NOT_FOUND = 17
};

// A CIM status error reported by a server (or the embedded repository): the
// status code and the server's description. Only status errors are
// CIMExceptions; every other failure has its own type below.
class VELA_CIM_EXPORT CIMException : public Exception {
 public:
  // The names OpenWBEM callers use: CIMException::NOT_FOUND and so on.
  enum ErrNoType {
    SUCCESS = CIM_ERR_SUCCESS,
    FAILED = CIM_ERR_FAILED,
    ACCESS_DENIED = CIM_ERR_ACCESS_DENIED,
    INVALID_NAMESPACE = CIM_ERR_INVALID_NAMESPACE,
    INVALID_PARAMETER = CIM_ERR_INVALID_PARAMETER,
    INVALID_CLASS = CIM_ERR_INVALID_CLASS,
    NOT_FOUND = CIM_ERR_NOT_FOUND,
    NOT_SUPPORTED = CIM_ERR_NOT_SUPPORTED,
    CLASS_HAS_CHILDREN = CIM_ERR_CLASS_HAS_CHILDREN,
    CLASS_HAS_INSTANCES = CIM_ERR_CLASS_HAS_INSTANCES,
    INVALID_SUPERCLASS = CIM_ERR_INVALID_SUPERCLASS,
    ALREADY_EXISTS = CIM_ERR_ALREADY_EXISTS,
    NO_SUCH_PROPERTY = CIM_ERR_NO_SUCH_PROPERTY,
    TYPE_MISMATCH = CIM_ERR_TYPE_MISMATCH,
    QUERY_LANGUAGE_NOT_SUPPORTED = CIM_ERR_QUERY_LANGUAGE_NOT_SUPPORTED,
    INVALID_QUERY = CIM_ERR_INVALID_QUERY,
    METHOD_NOT_AVAILABLE = CIM_ERR_METHOD_NOT_AVAILABLE,
    METHOD_NOT_FOUND = CIM_ERR_METHOD_NOT_FOUND
  };

  // `code` may be any number; unknown codes are kept as they are. what()
  // reads "CIM_ERR_NOT_FOUND: description" (just the name when the
  // description is empty).
  CIMException(int code, const String& description);

  int getErrNo() const { return m_code; }
  // The server's description, as it was given.
  const String& getMessage() const { return m_description; }
  // "CIM_ERR_NOT_FOUND" for 6, "CIM_ERR_SUCCESS" for 0, "CIM_ERR_UNKNOWN" for
  // a code outside 0..17.
  static const char* getCodeName(int code);

 private:
  int m_code;
  String m_description;
};

// CIMValue::get or toXxx on a value of another type or array-ness, or a NULL
// value; also an integer that does not fit the target.
class VELA_CIM_EXPORT ValueCastException : public Exception {
 public:
  using Exception::Exception;
};

// A datetime text that is not one of the two CIM forms, or an interval asked
// for an instant.
class VELA_CIM_EXPORT DateTimeException : public Exception {
 public:
  using Exception::Exception;
};

// A part of a null object (a null CIMObjectPath) was read.
class VELA_CIM_EXPORT NullObjectException : public Exception {
 public:
  using Exception::Exception;
};

// A URL that CIMClient cannot use.
class VELA_CIM_EXPORT MalformedURLException : public Exception {
 public:
  using Exception::Exception;
};

// A namespace name that names no namespace (canonicalNameSpace).
class VELA_CIM_EXPORT InvalidNameSpaceException : public Exception {
 public:
  using Exception::Exception;
};

// Bytes from a server that are not the CIM-XML the operation expects.
class VELA_CIM_EXPORT CIMXMLParseException : public Exception {
 public:
  using Exception::Exception;
};

// A failure to reach the server or to get its answer.
class VELA_CIM_EXPORT TransportException : public Exception {
 public:
  enum Kind {
    CONNECTION,      // refused, reset, name not resolved, reply cut short
    TIMEOUT,         // no connection or no complete reply in time
    TLS,             // handshake or certificate verification failed
    AUTHENTICATION,  // HTTP 401: the credentials were refused
    FORBIDDEN,       // HTTP 403
    HTTP_STATUS,     // any other unexpected HTTP status
    PROTOCOL,        // a reply that breaks HTTP or CIM-XML framing rules
    TOO_LARGE        // the reply exceeded the configured size cap
  };
  TransportException(Kind kind, const std::string& message) : Exception(message), m_kind(kind) {}
  Kind getKind() const { return m_kind; }
  // The HTTP status, when one was received; otherwise 0.
  int getHttpStatus() const { return m_httpStatus; }
  TransportException& setHttpStatus(int status) {
    m_httpStatus = status;
    return *this;
  }
  // False only when the server certainly did not act on the request: none
  // of it was sent (no connection, a failed TLS handshake), or the server
  // answered that it refused it (HTTP 4xx). A caller that retries a create
  // must treat every other failure as one that may have created it.
  bool requestMayHaveArrived() const { return m_mayHaveArrived; }
  TransportException& setRequestMayHaveArrived(bool arrived) {
    m_mayHaveArrived = arrived;
    return *this;
  }

 private:
  Kind m_kind;
  int m_httpStatus = 0;
  bool m_mayHaveArrived = true;
};

}  // namespace cim

#endif
