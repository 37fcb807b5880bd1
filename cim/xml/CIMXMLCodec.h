#ifndef VELA_CIM_XML_CIMXMLCODEC_H
#define VELA_CIM_XML_CIMXMLCODEC_H

// CIM-XML (DSP0201 2.x) messages of the six instance operations and the four
// association operations, both ways:
// the client encodes requests and decodes responses, the server decodes
// requests and encodes responses. Knows nothing of HTTP.

#include <cstddef>
#include <string>
#include <vector>

#include "vela/cim/Array.h"
#include "vela/cim/CIMClass.h"
#include "vela/cim/CIMInstance.h"
#include "vela/cim/CIMName.h"
#include "vela/cim/CIMObjectPath.h"
#include "vela/cim/Exception.h"
#include "vela/cim/String.h"

namespace cim {
namespace xml {

// A message that cannot be written as CIM-XML: a string holding a character
// XML cannot carry (NUL and the other control characters except tab, line
// feed and carriage return), a key without a value or with an array value,
// a ModifyInstance or enumerated instance without a path. The message names
// the property or key.
class CIMXMLEncodeException : public Exception {
 public:
  using Exception::Exception;
};

// Bytes that are not well-formed XML (truncated, mismatched tags, no root
// element): a server answers them apart from well-formed XML that is not a
// valid CIM-XML message.
class CIMXMLMalformedException : public CIMXMLParseException {
 public:
  using CIMXMLParseException::CIMXMLParseException;
};

enum class Operation {
  CreateInstance,
  GetInstance,
  ModifyInstance,
  DeleteInstance,
  EnumerateInstanceNames,
  EnumerateInstances,
  References,
  ReferenceNames,
  Associators,
  AssociatorNames
};

// The four operations that traverse associations.
inline bool isAssociationOperation(Operation op) {
  return op == Operation::References || op == Operation::ReferenceNames ||
         op == Operation::Associators || op == Operation::AssociatorNames;
}

// The intrinsic method name: "CreateInstance", ... (also the CIMMethod header).
const char* operationName(Operation op);
// Throws: CIMXMLParseException for a name that is not one of the ten.
Operation operationFromName(const std::string& name);

// Caps applied while decoding; exceeding one is a CIMXMLParseException.
struct DecodeLimits {
  std::size_t maxBytes = 256u * 1024u * 1024u;
  std::size_t maxDepth = 64;
  std::size_t maxAttributeBytes = 1024u * 1024u;
};

// One operation call. Which fields are used depends on `op`:
//   CreateInstance          instance (NewInstance)
//   GetInstance             path (InstanceName), localOnly, includeQualifiers,
//                           includeClassOrigin, propertyList
//   ModifyInstance          instance with instance.getPath() (ModifiedInstance),
//                           includeQualifiers, propertyList
//   DeleteInstance          path (InstanceName)
//   EnumerateInstanceNames  className
//   EnumerateInstances      className, deepInheritance, localOnly,
//                           includeQualifiers, includeClassOrigin, propertyList
//   References              path (ObjectName), resultClass, role,
//                           includeQualifiers, includeClassOrigin, propertyList
//   ReferenceNames          path (ObjectName), resultClass, role
//   Associators             path (ObjectName), assocClass, resultClass, role,
//                           resultRole, includeQualifiers, includeClassOrigin,
//                           propertyList
//   AssociatorNames         path (ObjectName), assocClass, resultClass, role,
//                           resultRole
// Flags are always sent as IPARAMVALUEs with the values given; a request
// that omits one decodes to the DSP0200 default of that parameter. The
// filters of the association operations (class names, roles) are sent only
// when not empty, and decode to empty when absent. An ObjectName without keys
// names a class and goes out as CLASSNAME (and a CLASSNAME decodes to a path
// without keys).
struct OperationRequest {
  Operation op = Operation::GetInstance;
  std::string messageId = "1";
  String nameSpace;
  CIMInstance instance;
  CIMObjectPath path{CIMNULL};
  CIMName className;
  bool localOnly = false;
  bool includeQualifiers = false;
  bool includeClassOrigin = false;
  bool deepInheritance = true;
  bool hasPropertyList = false;
  StringArray propertyList;
  CIMName assocClass;
  CIMName resultClass;
  String role;
  String resultRole;
};

// The outcome of one call: an ERROR, or the return value of `op`:
//   CreateInstance          path
//   GetInstance             instance (it remembers the requested path)
//   ModifyInstance, DeleteInstance  nothing
//   EnumerateInstanceNames  paths
//   EnumerateInstances      instances (each remembering its path)
//   References, Associators instances (each remembering its path, which
//                           keeps the host and namespace the reply gave), or,
//                           when the object asked about is a class, classes
//                           with their paths in classPaths (no keys)
//   ReferenceNames, AssociatorNames  paths (a class path has no keys)
// An association reply without IRETURNVALUE is an empty result.
struct OperationResponse {
  Operation op = Operation::GetInstance;
  std::string messageId = "1";
  bool isError = false;
  int errorCode = 0;
  String errorDescription;
  CIMObjectPath path{CIMNULL};
  CIMInstance instance;
  CIMObjectPathArray paths;
  CIMInstanceArray instances;
  CIMClassArray classes;
  CIMObjectPathArray classPaths;
};

// The request body. References are written as OpenWBEM 4 clients write them:
// INSTANCENAME for a path without namespace, LOCALINSTANCEPATH with one,
// INSTANCEPATH with a host. Non-ASCII goes out as raw UTF-8; spaces at the
// ends of a value and runs of spaces as &#32;, newlines as &#10;, tabs &#9;.
std::string encodeRequest(const OperationRequest& request);
// Throws: CIMXMLParseException for malformed or unexpected XML (no DTD, no
// entity declarations, limits exceeded).
OperationRequest decodeRequest(const std::string& body,
                               const DecodeLimits& limits = DecodeLimits());

// The head of one call, which a server checks against the call's HTTP
// headers and routes on.
struct CallHead {
  std::string messageId;
  std::string method;     // IMETHODCALL's or METHODCALL's NAME, as called
  bool intrinsic = true;  // IMETHODCALL; false for an extrinsic METHODCALL
  std::string nameSpace;  // intrinsic: LOCALNAMESPACEPATH's NAMESPACE names joined by "/"
};

// A call decoded once: its head and what the server does with it.
struct DecodedCall {
  enum Kind {
    kOperation,  // one of the ten operations: `request`
    kGetClass,   // GetClass of `className`
    kUnserved,   // a valid call of a method this codec does not decode
    kInvalid     // the head is valid, the rest is not: `failure` says why
  };
  CallHead head;
  Kind kind = kInvalid;
  OperationRequest request;
  CIMName className;
  std::string failure;
};

// Decodes a request body once into its head and its call: an IMETHODCALL of
// the ten operations (strictly, as decodeRequest does), GetClass (its
// ClassName; the other parameters are ignored), or another intrinsic or an
// extrinsic method (kUnserved). A body whose head is valid but whose call is
// not is kInvalid, so that the head can still be checked first.
// Throws: CIMXMLMalformedException for bytes that are not well-formed XML;
//         CIMXMLParseException for refused markup (a DTD, entity
//         declarations) or a body without CIM/MESSAGE/SIMPLEREQ holding an
//         IMETHODCALL or METHODCALL with a method name.
DecodedCall decodeCall(const std::string& body, const DecodeLimits& limits = DecodeLimits());

// GetClass replies. `lineage` is the class asked for and its superclasses,
// the root first: the reply holds the last one with every property of the
// chain, each from the class that declares it last, with only the Key (and
// the class's Association) qualifier.
// Throws: CIMXMLEncodeException for a name XML cannot carry.
std::string encodeGetClassResponse(const std::string& messageId,
                                   const std::vector<const CIMClass*>& lineage);
// Returns a GetClass reply carrying the ERROR `code`, `description`.
std::string encodeGetClassError(const std::string& messageId, int code,
                                const std::string& description);
// Returns the reply to a call of a method the server lacks: its
// IMETHODRESPONSE (or METHODRESPONSE) named as called, holding
// CIM_ERR_NOT_SUPPORTED.
std::string encodeNotSupported(const CallHead& call);

// The instances of an association reply go out as VALUE.OBJECTWITHPATH with
// INSTANCEPATH when their path names a host, else as
// VALUE.OBJECTWITHLOCALPATH with LOCALINSTANCEPATH; the paths of the name
// forms as OBJECTPATH (INSTANCEPATH, or CLASSPATH for a path without keys),
// which needs a host. `classes` are not written: the server this encoder
// serves answers a traversal from a class with an error.
// Throws: CIMXMLEncodeException as encodeRequest; also for a returned object
// path without a namespace, or a name without a host.
std::string encodeResponse(const OperationResponse& response);
// Decodes the response to a request for `op`. Paths without a namespace get
// `clientNameSpace`, so a path returned by CreateInstance equals the
// reference the server later returns for the same instance.
// Throws: CIMXMLParseException as decodeRequest; an ERROR element is not an
// exception here (isError is set).
OperationResponse decodeResponse(Operation op, const std::string& body,
                                 const String& clientNameSpace,
                                 const DecodeLimits& limits = DecodeLimits());

}  // namespace xml
}  // namespace cim

#endif
