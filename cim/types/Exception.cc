/*
 * Maps numeric CIM status codes to their names and builds the message of a CIMException from them.
 * The constructor hands its base class the finished text from statusText, which takes the name
 * from getCodeName, and keeps the code and the bare description separately. The name table is
 * indexed directly by code, so its order matters as much as its length.
 */
#include "vela/cim/Exception.h"

namespace cim {

namespace {

const char* const kCodeNames[] = {"CIM_ERR_SUCCESS",
                                  "CIM_ERR_FAILED",
                                  "CIM_ERR_ACCESS_DENIED",
                                  "CIM_ERR_INVALID_NAMESPACE",
                                  "CIM_ERR_INVALID_PARAMETER",
                                  "CIM_ERR_INVALID_CLASS",
                                  "CIM_ERR_NOT_FOUND",
                                  "CIM_ERR_NOT_SUPPORTED",
                                  "CIM_ERR_CLASS_HAS_CHILDREN",
                                  "CIM_ERR_CLASS_HAS_INSTANCES",
                                  "CIM_ERR_INVALID_SUPERCLASS",
                                  "CIM_ERR_ALREADY_EXISTS",
                                  "CIM_ERR_NO_SUCH_PROPERTY",
                                  "CIM_ERR_TYPE_MISMATCH",
                                  "CIM_ERR_QUERY_LANGUAGE_NOT_SUPPORTED",
                                  "CIM_ERR_INVALID_QUERY",
                                  "CIM_ERR_METHOD_NOT_AVAILABLE",
                                  "CIM_ERR_METHOD_NOT_FOUND"};

constexpr int kCodeCount = static_cast<int>(sizeof kCodeNames / sizeof kCodeNames[0]);
// This catches a missing or extra name but not two names in the wrong order.
static_assert(kCodeCount == CIM_ERR_METHOD_NOT_FOUND + 1, "one name per status code");

// Code 6 with the description "x" gives "CIM_ERR_NOT_FOUND: x"; an empty description leaves the
// name alone, without the colon.
std::string statusText(int code, const String& description) {
  std::string text = CIMException::getCodeName(code);
  if (!description.empty()) text += ": " + description.toStdString();
  return text;
}

}  // namespace

CIMException::CIMException(int code, const String& description)
    : Exception(statusText(code, description)), m_code(code), m_description(description) {}

const char* CIMException::getCodeName(int code) {
  // Both bounds are tested before the table is read, so -1 and 18 give the fallback name. Either
  // way the result is a string literal that the caller must not free.
  if (code < 0 || code >= kCodeCount) return "CIM_ERR_UNKNOWN";
  return kCodeNames[code];
}

}  // namespace cim
