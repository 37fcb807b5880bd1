#ifndef VELA_TESTS_RELIABILITY_RECORDS_H
#define VELA_TESTS_RELIABILITY_RECORDS_H

// The records of the crash tests (class Vela_Record of
// fixtures/records.mof): every property follows from the key and the
// version, so a record read back is either whole, at one version, or
// damaged.

#include <cstdint>
#include <string>

#include <vela/cim/CIMInstance.h>
#include <vela/cim/CIMObjectPath.h>

namespace reliability_test {

constexpr const char kRecordClass[] = "Vela_Record";

// What a key holds: nothing, or a record at `version` (from 1).
struct RecordState {
  bool present = false;
  std::uint32_t version = 0;

  bool operator==(const RecordState& o) const {
    return present == o.present && (!present || version == o.version);
  }
  bool operator!=(const RecordState& o) const { return !(*this == o); }
  std::string toString() const;
};

// The record `id` at `version`, every property set. Its Payload runs from
// tens of bytes to a few kilobytes, so some writes span several pages.
cim::CIMInstance makeRecord(const std::string& id, std::uint32_t version);
// The path of the record `id`.
cim::CIMObjectPath recordPath(const std::string& id);

// Reads a stored record. Returns false, with `why` set, when it is not whole
// (a property missing, or one that does not match its Id and Version);
// otherwise sets `id` and `version`.
bool readRecord(const cim::CIMInstance& instance, std::string& id, std::uint32_t& version,
                std::string& why);

}  // namespace reliability_test

#endif
