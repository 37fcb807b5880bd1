/*
 * Queues results so that code can pull them one at a time after a handler has received them. An
 * EnumerationBuilder is passed where a result handler is expected; each handle() call on it
 * appends to the Enumeration it refers to, and the caller then drains that with hasMoreElements()
 * and nextElement().
 */
#ifndef VELA_CIM_ENUMERATION_H
#define VELA_CIM_ENUMERATION_H

#include <cstddef>
#include <deque>
#include <utility>

#include "vela/cim/CIMInstance.h"
#include "vela/cim/CIMObjectPath.h"
#include "vela/cim/Exception.h"
#include "vela/cim/ResultHandlerIFC.h"

namespace cim {

// A FIFO of results: nextElement() consumes the oldest. Not synchronised.
template <class T>
class Enumeration {
 public:
  bool hasMoreElements() const { return !m_items.empty(); }
  // Throws: Exception when empty.
  T nextElement() {
    if (m_items.empty()) throw Exception("Enumeration::nextElement: no more elements");
    // Moved out before pop_front() destroys the front element: with A and B queued, the call
    // returns A and leaves B at the front.
    T item = std::move(m_items.front());
    m_items.pop_front();
    return item;
  }
  std::size_t numberOfElements() const { return m_items.size(); }
  void addElement(const T& item) { m_items.push_back(item); }
  void addElement(T&& item) { m_items.push_back(std::move(item)); }
  void clear() { m_items.clear(); }

 private:
  std::deque<T> m_items;
};

typedef Enumeration<CIMInstance> CIMInstanceEnumeration;
typedef Enumeration<CIMObjectPath> CIMObjectPathEnumeration;
typedef ResultHandlerIFC<CIMInstance> CIMInstanceResultHandlerIFC;
typedef ResultHandlerIFC<CIMObjectPath> CIMObjectPathResultHandlerIFC;

// A handler that appends every result to an Enumeration.
template <class T>
class EnumerationBuilder : public ResultHandlerIFC<T> {
 public:
  explicit EnumerationBuilder(Enumeration<T>& target) : m_target(target) {}

 protected:
  void doHandle(const T& x) override { m_target.addElement(x); }
  void doHandleMoved(T&& x) override { m_target.addElement(std::move(x)); }

 private:
  // Not owned: the Enumeration must outlive the builder.
  Enumeration<T>& m_target;
};

}  // namespace cim

#endif
