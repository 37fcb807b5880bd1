#ifndef VELA_CIM_CLIENT_HTTPHANDLE_H
#define VELA_CIM_CLIENT_HTTPHANDLE_H

#include <memory>
#include <string>

#include "http/HttpTransport.h"
#include "http/Url.h"
#include "vela/cim/CIMClient.h"
#include "vela/cim/CIMClientHandle.h"
#include "vela/cim/String.h"
#include "xml/CIMXMLCodec.h"

namespace cim {
namespace http {

// Returns a handle that sends the CIM-XML operations to the CIMOM at `url`
// (http://[user[:password]@]host[:port][/] or https://...), with the
// connection settings of `options`. Connects on the first operation.
// Throws: MalformedURLException for a URL of neither form.
std::shared_ptr<CIMClientHandle> makeHttpHandle(const String& url, const ClientOptions& options);

// The CIM-XML operations over HTTP(S): each call encodes one request, posts
// it on the handle's one connection and decodes the reply.
//
// Errors: an ERROR in the reply is a CIMException with its code and
// description; a reply that is not the CIM-XML the operation expects is a
// CIMXMLParseException naming the operation and the server; failures to get
// a reply are the transport's TransportExceptions.
//
// Not synchronised: one handle per thread (it owns one connection).
class HttpHandle : public CIMClientHandle {
 public:
  HttpHandle(const Url& url, const ClientOptions& options);

  CIMObjectPath createInstance(const String& ns, const CIMInstance& instance) override;
  CIMInstance getInstance(const String& ns, const CIMObjectPath& path, ELocalOnlyFlag localOnly,
                          EIncludeQualifiersFlag includeQualifiers,
                          EIncludeClassOriginFlag includeClassOrigin,
                          const StringArray* propertyList) override;
  void modifyInstance(const String& ns, const CIMInstance& instance,
                      EIncludeQualifiersFlag includeQualifiers,
                      const StringArray* propertyList) override;
  void deleteInstance(const String& ns, const CIMObjectPath& path) override;
  void enumInstanceNames(const String& ns, const CIMName& className,
                         CIMObjectPathResultHandlerIFC& result) override;
  void enumInstances(const String& ns, const CIMName& className,
                     CIMInstanceResultHandlerIFC& result, EDeepFlag deep, ELocalOnlyFlag localOnly,
                     EIncludeQualifiersFlag includeQualifiers,
                     EIncludeClassOriginFlag includeClassOrigin,
                     const StringArray* propertyList) override;
  // The association operations. Paths and instances come back as the server
  // sent them (INSTANCEPATHs keep their host). A reply that holds classes
  // (the object asked about is a class) is refused by the instance forms.
  void associators(const String& ns, const CIMObjectPath& path, CIMInstanceResultHandlerIFC& result,
                   const CIMName& assocClass, const CIMName& resultClass, const String& role,
                   const String& resultRole, EIncludeQualifiersFlag includeQualifiers,
                   EIncludeClassOriginFlag includeClassOrigin,
                   const StringArray* propertyList) override;
  void associatorNames(const String& ns, const CIMObjectPath& path,
                       CIMObjectPathResultHandlerIFC& result, const CIMName& assocClass,
                       const CIMName& resultClass, const String& role,
                       const String& resultRole) override;
  void references(const String& ns, const CIMObjectPath& path, CIMInstanceResultHandlerIFC& result,
                  const CIMName& resultClass, const String& role,
                  EIncludeQualifiersFlag includeQualifiers,
                  EIncludeClassOriginFlag includeClassOrigin,
                  const StringArray* propertyList) override;
  void referenceNames(const String& ns, const CIMObjectPath& path,
                      CIMObjectPathResultHandlerIFC& result, const CIMName& resultClass,
                      const String& role) override;

  // Connections opened so far (see HttpTransport::connectionsOpened).
  long connectionsOpened() const { return m_transport.connectionsOpened(); }

 private:
  xml::OperationRequest newRequest(xml::Operation op, const String& ns);
  // Sends `request` and returns the decoded reply.
  // Throws: CIMException for an ERROR reply; as the class comment says.
  xml::OperationResponse call(const xml::OperationRequest& request);
  // Sends References or Associators and delivers the instances.
  void deliverObjects(const xml::OperationRequest& request, CIMInstanceResultHandlerIFC& result);

  // call() without its trace.
  xml::OperationResponse exchange(const xml::OperationRequest& request, int& httpStatus);

  HttpTransport m_transport;
  std::function<void(const RequestTrace&)> m_trace;
  xml::DecodeLimits m_limits;
  unsigned long m_nextMessageId = 1;
};

}  // namespace http
}  // namespace cim

#endif
