/*
 * Turns whatever exception ended a command into one Failure with an exit status and a message.
 * describeFailure is the entry: classify rethrows the exception and picks the status by its type,
 * with fromCimStatus and fromTransport looking further into the code or kind, and redact then
 * removes the secret from the finished text.
 */
#include "ErrorMapping.h"

#include <new>

#include <vela/cim/EmbeddedHandle.h>
#include <vela/cim/Exception.h>
#include <vela/cim/MOFCompiler.h>

namespace policyctl {
namespace {

// Refused credentials and TLS faults get statuses of their own; timeouts, lost connections and any
// other kind share kConnection and differ only in their wording.
Failure fromTransport(const cim::TransportException& e) {
  switch (e.getKind()) {
    case cim::TransportException::AUTHENTICATION:
      return Failure(ExitStatus::kAuthentication,
                     std::string("authentication refused: ") + e.what());
    case cim::TransportException::FORBIDDEN:
      return Failure(ExitStatus::kAuthentication, std::string("access forbidden: ") + e.what());
    case cim::TransportException::TLS:
      return Failure(ExitStatus::kTls, std::string("TLS failure: ") + e.what());
    case cim::TransportException::TIMEOUT:
      return Failure(ExitStatus::kConnection, std::string("timed out: ") + e.what());
    case cim::TransportException::CONNECTION:
      return Failure(ExitStatus::kConnection, std::string("connection failed: ") + e.what());
    default:
      return Failure(ExitStatus::kConnection, std::string("unusable reply: ") + e.what());
  }
}

// A server's description without the code name it may repeat at its start
// ("CIM_ERR_INVALID_NAMESPACE: root/x"): the message names the code once.
std::string descriptionOf(const cim::CIMException& e) {
  std::string description = e.getMessage().toStdString();
  const std::string name = cim::CIMException::getCodeName(e.getErrNo());
  // The name counts as repeated only when it ends there or a colon or space follows, so a longer
  // word that merely begins with it is left whole.
  const bool repeated = description.compare(0, name.size(), name) == 0 &&
                        (description.size() == name.size() || description[name.size()] == ':' ||
                         description[name.size()] == ' ');
  if (repeated) {
    description.erase(0, name.size());
    // From ": root/x" this leaves "root/x". If nothing but separators is left, the search gives
    // npos and the whole text is erased.
    description.erase(0, description.find_first_not_of(": "));
  }
  return description;
}

// Builds a message such as "server error CIM_ERR_NOT_FOUND (6): text", then lets the code choose
// the status and any advice to add.
Failure fromCimStatus(const cim::CIMException& e) {
  std::string message = std::string("server error ") +
                        cim::CIMException::getCodeName(e.getErrNo()) + " (" +
                        std::to_string(e.getErrNo()) + ")";
  const std::string description = descriptionOf(e);
  // Empty when the server sent no text or only the code name; the message then ends after the
  // number.
  if (!description.empty()) message += ": " + description;
  switch (e.getErrNo()) {
    case cim::CIM_ERR_INVALID_NAMESPACE:
      // As in an embedded repository: a namespace that is not there.
      return Failure(ExitStatus::kNotFound, message + "; the CIMOM has no such namespace");
    case cim::CIM_ERR_INVALID_CLASS:
      // policyctl asks only for the classes of the policy schema.
      return Failure(ExitStatus::kServer,
                     message +
                         "; the namespace lacks the policy schema: load vela-policy.mof into "
                         "it (see \"A CIMOM\" in policyctl's README)");
    default:
      return Failure(ExitStatus::kServer, message);
  }
}

// The handlers are tried from top to bottom, so the specific types must stay above cim::Exception
// and std::exception; a general handler moved up would take the types derived from it and lose
// their status.
Failure classify(std::exception_ptr error) {
  try {
    // `error` must hold an exception: rethrowing a null pointer is undefined.
    std::rethrow_exception(error);
  } catch (const Failure& f) {
    // Already carries its status and message, so it passes through unchanged.
    return f;
  } catch (const cim::CIMException& e) {
    return fromCimStatus(e);
  } catch (const cim::TransportException& e) {
    return fromTransport(e);
  } catch (const cim::CIMXMLParseException& e) {
    return Failure(ExitStatus::kConnection, std::string("unusable reply: ") + e.what());
  } catch (const cim::MalformedURLException& e) {
    return Failure(ExitStatus::kUsage, std::string("bad --url: ") + e.what());
  } catch (const cim::MOFException& e) {
    return Failure(ExitStatus::kRepository, std::string("schema: ") + e.what());
  } catch (const cim::RepositoryException& e) {
    // The store failed during a command (a full disk, a lock held past the
    // busy timeout, a damaged instance, which its message names with the
    // file); its transaction, if any, is rolled back.
    return Failure(ExitStatus::kRepository, e.what());
  } catch (const cim::Exception& e) {
    return Failure(ExitStatus::kInternal, e.what());
  } catch (const std::bad_alloc&) {
    // Stands before std::exception, its base class, to give plain words instead of the library's
    // what().
    return Failure(ExitStatus::kInternal, "out of memory");
  } catch (const std::exception& e) {
    return Failure(ExitStatus::kInternal, e.what());
  } catch (...) {
    return Failure(ExitStatus::kInternal, "unknown failure");
  }
}

}  // namespace

std::string redact(std::string text, const std::string& secret) {
  // An empty secret would match at every position and fill the text with stars.
  if (secret.empty()) return text;
  // The search goes on behind the three stars just written. With the secret "*", "a*b" becomes
  // "a***b" and the search resumes at 4; starting again at 1 would never end.
  for (std::size_t at = text.find(secret); at != std::string::npos;
       at = text.find(secret, at + 3)) {
    text.replace(at, secret.size(), "***");
  }
  return text;
}

// The secret is removed after classification, so a message is covered whichever handler built it;
// the status is kept as it was.
Failure describeFailure(std::exception_ptr error, const std::string& secret) {
  Failure f = classify(error);
  return Failure(f.status(), redact(f.what(), secret));
}

}  // namespace policyctl
