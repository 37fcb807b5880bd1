#include <string>

#include "types/RealText.h"
#include "types/ValueData.h"
#include "xml/Utf8.h"
#include "vela/cim/CIMValue.h"

namespace cim {

namespace {

using Type = CIMDataType::Type;

std::string elementText(bool v, Type) { return v ? "true" : "false"; }
std::string elementText(UInt64 v, Type) { return std::to_string(v); }
std::string elementText(Int64 v, Type) { return std::to_string(v); }

// A real32 is held as the double it converts to; printing it as a float keeps
// 0.1f "0.1" instead of the double's "0.10000000149011612".
std::string elementText(double v, Type type) {
  return type == CIMDataType::REAL32 ? detail::shortestText(static_cast<float>(v))
                                     : detail::shortestText(v);
}

// UTF-8 of the UCS-2 code unit. A lone surrogate is encoded as its three bytes,
// as the unit is all there is to show.
std::string elementText(Char16 v, Type) {
  std::string out;
  xml::appendUtf8(out, v.getValue());
  return out;
}

std::string elementText(const String& v, Type) { return v.toStdString(); }
std::string elementText(const CIMDateTime& v, Type) { return v.toString().toStdString(); }
std::string elementText(const CIMObjectPath& v, Type) { return v.toString().toStdString(); }

// "instance of Class { Name = value; ... }", each value as CIMValue::toString.
std::string elementText(const CIMInstance& v, Type) {
  std::string out = "instance of " + v.getClassName().toStdString() + " {";
  for (const CIMProperty& p : v.getProperties()) {
    out += " " + p.getName().toString().toStdString() + " = " +
           p.getValue().toString().toStdString() + ";";
  }
  return out + " }";
}

}  // namespace

String CIMValue::toString() const {
  if (!m_data) return String("(null)");
  const Type type = m_type;
  return String(std::visit(
      [type](const auto& p) -> std::string {
        using P = std::decay_t<decltype(p)>;
        if constexpr (detail::IsVector<P>::value) {
          std::string out;
          for (std::size_t i = 0; i < p.size(); ++i) {
            if (i > 0) out += ',';
            const typename P::value_type& element = p[i];
            out += elementText(element, type);
          }
          return out;
        } else {
          return elementText(p, type);
        }
      },
      m_data->payload));
}

}  // namespace cim
