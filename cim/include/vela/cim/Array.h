#ifndef VELA_CIM_ARRAY_H
#define VELA_CIM_ARRAY_H

#include <vector>

#include "vela/cim/String.h"

namespace cim {

// A growable array of values: a std::vector with the names CIM callers use.
template <class T>
class Array : public std::vector<T> {
 public:
  using std::vector<T>::vector;
  Array() = default;
  explicit Array(const std::vector<T>& v) : std::vector<T>(v) {}
  void append(const T& value) { this->push_back(value); }
};

typedef Array<String> StringArray;

}  // namespace cim

#endif
