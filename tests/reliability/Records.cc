/*
 * Builds record instances whose Payload and Digest are computed from the id and version alone, and
 * checks stored ones by computing them again. makeRecord and readRecord share payloadFor and
 * digestFor, so a change to either function makes records already stored read as damaged. No
 * expected contents need to be kept: the Id and Version read back are enough to rebuild what the
 * other two properties must hold.
 */
#include "Records.h"

#include <cstdio>

#include <vela/cim/CIMValue.h>
#include <vela/cim/Exception.h>

namespace reliability_test {

namespace {

std::uint64_t fnv1a(const std::string& text) {
  std::uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string payloadFor(const std::string& id, std::uint32_t version) {
  const std::string unit = id + "@" + std::to_string(version) + ";";
  // The hash picks a length from 40 to 6039 bytes that is the same on each run and usually changes
  // with the version.
  const std::size_t length = 40 + fnv1a(unit) % 6000;
  std::string payload;
  while (payload.size() < length) payload += unit;
  // The loop stops at or past `length`, so the last unit may be cut short here.
  payload.resize(length);
  return payload;
}

std::string digestFor(const std::string& id, std::uint32_t version, const std::string& payload) {
  // Sixteen hexadecimal digits, zero-padded, and the terminating NUL.
  char text[17];
  std::snprintf(
      text, sizeof text, "%016llx",
      static_cast<unsigned long long>(fnv1a(id + "|" + std::to_string(version) + "|" + payload)));
  return text;
}

}  // namespace

std::string RecordState::toString() const {
  return present ? "version " + std::to_string(version) : "absent";
}

cim::CIMInstance makeRecord(const std::string& id, std::uint32_t version) {
  const std::string payload = payloadFor(id, version);
  cim::CIMInstance record(kRecordClass);
  record.setProperty("Id", cim::CIMValue(cim::String(id)));
  record.setProperty("Version", cim::CIMValue(version));
  record.setProperty("Payload", cim::CIMValue(cim::String(payload)));
  record.setProperty("Digest", cim::CIMValue(cim::String(digestFor(id, version, payload))));
  return record;
}

cim::CIMObjectPath recordPath(const std::string& id) {
  cim::CIMObjectPath path(kRecordClass);
  path.addKey("Id", cim::CIMValue(cim::String(id)));
  return path;
}

bool readRecord(const cim::CIMInstance& instance, std::string& id, std::uint32_t& version,
                std::string& why) {
  const cim::CIMValue idValue = instance.getPropertyValue("Id");
  const cim::CIMValue versionValue = instance.getPropertyValue("Version");
  const cim::CIMValue payloadValue = instance.getPropertyValue("Payload");
  const cim::CIMValue digestValue = instance.getPropertyValue("Digest");
  if (idValue.isNull() || versionValue.isNull() || payloadValue.isNull() || digestValue.isNull()) {
    why = "a property is missing";
    return false;
  }
  try {
    id = idValue.toString().toStdString();
    versionValue.get(version);
  } catch (const cim::Exception& e) {
    why = std::string("unreadable Id or Version: ") + e.what();
    return false;
  }
  // Id and Version are taken as read; a Payload left from another version fails against them here,
  // before the Digest is looked at.
  const std::string payload = payloadValue.toString().toStdString();
  if (payload != payloadFor(id, version)) {
    why = "the Payload is not that of version " + std::to_string(version);
    return false;
  }
  if (digestValue.toString().toStdString() != digestFor(id, version, payload)) {
    why = "the Digest does not match";
    return false;
  }
  return true;
}

}  // namespace reliability_test
