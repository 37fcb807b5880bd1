/*
 * Checks how errors are described and told apart. A CIMException carries a status code and a
 * description and composes what() from them, while the layer's other errors share only the base
 * Exception with it. Tables hold the expected texts, and a small template throws an error to see
 * which handler takes it.
 */
#include "vela/cim/Exception.h"

#include <gtest/gtest.h>

#include <string>

namespace cim {
namespace {

struct WhatCase {
  int code;
  const char* description;
  const char* what;
};

// An empty description drops the colon too, leaving the bare code name. A code without a name,
// such as 42, prints as CIM_ERR_UNKNOWN, but getErrNo() still returns 42.
const WhatCase kWhat[] = {
    {CIM_ERR_NOT_FOUND, "no such rule", "CIM_ERR_NOT_FOUND: no such rule"},
    {CIM_ERR_FAILED, "", "CIM_ERR_FAILED"},
    {CIM_ERR_SUCCESS, "ok", "CIM_ERR_SUCCESS: ok"},
    {CIM_ERR_METHOD_NOT_FOUND, "m", "CIM_ERR_METHOD_NOT_FOUND: m"},
    {42, "vendor code", "CIM_ERR_UNKNOWN: vendor code"},
    {-1, "", "CIM_ERR_UNKNOWN"},
};

TEST(CIMExceptionTest, WhatNamesTheCodeAndTheDescription) {
  for (const WhatCase& c : kWhat) {
    SCOPED_TRACE(c.what);
    const CIMException e(c.code, c.description);
    EXPECT_STREQ(e.what(), c.what);
    EXPECT_EQ(e.getErrNo(), c.code);
    EXPECT_EQ(e.getMessage(), String(c.description));
  }
}

struct NameCase {
  int code;
  const char* name;
};

// Plain numbers tie each name to its value, where the constants would hide a renumbering. 18 and
// -1 lie just outside the named range on either side and share one name.
const NameCase kNames[] = {
    {0, "CIM_ERR_SUCCESS"},
    {1, "CIM_ERR_FAILED"},
    {2, "CIM_ERR_ACCESS_DENIED"},
    {3, "CIM_ERR_INVALID_NAMESPACE"},
    {4, "CIM_ERR_INVALID_PARAMETER"},
    {5, "CIM_ERR_INVALID_CLASS"},
    {6, "CIM_ERR_NOT_FOUND"},
    {7, "CIM_ERR_NOT_SUPPORTED"},
    {8, "CIM_ERR_CLASS_HAS_CHILDREN"},
    {9, "CIM_ERR_CLASS_HAS_INSTANCES"},
    {10, "CIM_ERR_INVALID_SUPERCLASS"},
    {11, "CIM_ERR_ALREADY_EXISTS"},
    {12, "CIM_ERR_NO_SUCH_PROPERTY"},
    {13, "CIM_ERR_TYPE_MISMATCH"},
    {14, "CIM_ERR_QUERY_LANGUAGE_NOT_SUPPORTED"},
    {15, "CIM_ERR_INVALID_QUERY"},
    {16, "CIM_ERR_METHOD_NOT_AVAILABLE"},
    {17, "CIM_ERR_METHOD_NOT_FOUND"},
    {18, "CIM_ERR_UNKNOWN"},
    {-1, "CIM_ERR_UNKNOWN"},
};

TEST(CIMExceptionTest, CodeNames) {
  for (const NameCase& c : kNames) {
    SCOPED_TRACE(c.code);
    EXPECT_STREQ(CIMException::getCodeName(c.code), c.name);
  }
}

TEST(CIMExceptionTest, OwnNamesMatchTheStatusCodes) {
  EXPECT_EQ(CIMException::NOT_FOUND, CIM_ERR_NOT_FOUND);
  EXPECT_EQ(CIMException::ALREADY_EXISTS, 11);
}

// Catching CIMException must catch only status errors; the layer's base
// catches everything.
template <class E>
bool caughtAsCIMException(const E& e) {
  // The order of the handlers matters: the one for the base Exception would also take a
  // CIMException if it came first.
  try {
    // Throws a copy of type E, which template deduction sets to the concrete class at each call
    // here, so the handlers see the real type.
    throw e;
  } catch (const CIMException&) {
    return true;
  } catch (const Exception&) {
    return false;
  }
}

TEST(CIMExceptionTest, OtherErrorsAreNotCIMExceptions) {
  EXPECT_TRUE(caughtAsCIMException(CIMException(CIM_ERR_FAILED, "x")));
  EXPECT_FALSE(caughtAsCIMException(ValueCastException("x")));
  EXPECT_FALSE(caughtAsCIMException(DateTimeException("x")));
  EXPECT_FALSE(caughtAsCIMException(NullObjectException("x")));
  EXPECT_FALSE(caughtAsCIMException(MalformedURLException("x")));
  EXPECT_FALSE(caughtAsCIMException(CIMXMLParseException("x")));
  EXPECT_FALSE(caughtAsCIMException(TransportException(TransportException::TIMEOUT, "x")));
}

}  // namespace
}  // namespace cim
