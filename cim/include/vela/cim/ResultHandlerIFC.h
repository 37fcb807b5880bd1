#ifndef VELA_CIM_RESULTHANDLERIFC_H
#define VELA_CIM_RESULTHANDLERIFC_H

#include <utility>

namespace cim {

// Receives the results of an enumeration one at a time, in delivery order.
template <class T>
class ResultHandlerIFC {
 public:
  virtual ~ResultHandlerIFC() = default;
  void handle(const T& x) { doHandle(x); }
  // Hands `x` over, for a handler that keeps its results to move from
  // instead of copying; the others see it as handle(const T&) does.
  void handle(T&& x) { doHandleMoved(std::move(x)); }

 protected:
  virtual void doHandle(const T& x) = 0;
  // By default doHandle(x).
  virtual void doHandleMoved(T&& x) { doHandle(x); }
};

}  // namespace cim

#endif
