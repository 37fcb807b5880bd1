#ifndef VELA_CIM_RESULTHANDLERIFC_H
#define VELA_CIM_RESULTHANDLERIFC_H

namespace cim {

// Receives the results of an enumeration one at a time, in delivery order.
template <class T>
class ResultHandlerIFC {
 public:
  virtual ~ResultHandlerIFC() = default;
  void handle(const T& x) { doHandle(x); }

 protected:
  virtual void doHandle(const T& x) = 0;
};

}  // namespace cim

#endif
