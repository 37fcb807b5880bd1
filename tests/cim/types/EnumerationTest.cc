/*
 * Checks that an enumeration works as a queue that is used up by reading: addElement() appends,
 * nextElement() removes from the front, and the count shows what is left. A builder can fill one
 * through the result handler interface.
 */
#include "vela/cim/Enumeration.h"

#include <gtest/gtest.h>

#include <string>

namespace cim {
namespace {

CIMObjectPath named(const char* name) {
  return CIMObjectPath("Vela_PolicyRule").addKey("Name", CIMValue(name));
}

TEST(EnumerationTest, NextElementConsumesInArrivalOrder) {
  CIMObjectPathEnumeration e;
  for (const char* name : {"b", "a", "c"}) e.addElement(named(name));
  EXPECT_EQ(e.numberOfElements(), 3u);
  std::string order;
  while (e.hasMoreElements()) order += e.nextElement().getKeyValue("Name").toString().toStdString();
  EXPECT_EQ(order, "bac");
  EXPECT_EQ(e.numberOfElements(), 0u);
}

// Covers both ways to be empty, never filled and fully read. Callers have to ask hasMoreElements()
// before each nextElement().
TEST(EnumerationTest, NextElementOnEmptyThrows) {
  CIMInstanceEnumeration e;
  EXPECT_FALSE(e.hasMoreElements());
  EXPECT_THROW(e.nextElement(), Exception);
  e.addElement(CIMInstance("C"));
  e.nextElement();
  EXPECT_THROW(e.nextElement(), Exception);
}

TEST(EnumerationTest, BuilderAppendsWhatTheHandlerReceives) {
  CIMObjectPathEnumeration e;
  // The builder works on e itself, so the objects are there while the builder still exists,
  // without a finishing call.
  EnumerationBuilder<CIMObjectPath> builder(e);
  CIMObjectPathResultHandlerIFC& handler = builder;
  handler.handle(named("first"));
  handler.handle(named("second"));
  ASSERT_EQ(e.numberOfElements(), 2u);
  EXPECT_EQ(e.nextElement(), named("first"));
  EXPECT_EQ(e.nextElement(), named("second"));
}

}  // namespace
}  // namespace cim
