#include "xml/NameCache.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "types/NameSharing.h"

namespace cim {
namespace xml {

namespace {

// A hash of the length and the first and last eight bytes: names of one
// schema differ there, and it costs a few instructions where hashing every
// byte cost as much as the allocation it saves. A collision costs only a
// comparison of the whole text.
std::size_t hashOf(std::string_view text) {
  std::uint64_t head = 0;
  std::uint64_t tail = 0;
  const std::size_t n = text.size();
  if (n >= 8) {
    std::memcpy(&head, text.data(), 8);
    std::memcpy(&tail, text.data() + n - 8, 8);
  } else if (n > 0) {
    std::memcpy(&head, text.data(), n);
  }
  std::uint64_t h = (head ^ (tail * 0x9E3779B97F4A7C15ULL) ^ n) * 0xFF51AFD7ED558CCDULL;
  return static_cast<std::size_t>(h ^ (h >> 29));
}

}  // namespace

NameCache::Entry* NameCache::find(std::string_view text) {
  const std::size_t hash = hashOf(text);
  if (m_slots.empty()) grow();
  // A name lies within kMaxProbes slots of its home slot, or is not held.
  // Bounding the search keeps a lookup constant however many names collide
  // (the hash reads only part of the text, so a reply can make them collide):
  // a name with no room near its home is made on its own.
  const std::size_t mask = m_slots.size() - 1;
  Entry* free = nullptr;
  for (std::size_t k = 0, i = hash & mask; k < kMaxProbes; ++k, i = (i + 1) & mask) {
    Entry& e = m_slots[i];
    if (!e.text.data()) {
      free = &e;
      break;
    }
    if (e.hash == hash && sameBytes(e.text, text)) return &e;
  }
  if (!free || m_used >= kMaxNames) return nullptr;
  if (2 * (m_used + 1) > m_slots.size()) {
    grow();
    return find(text);
  }
  // A view of "" may have a null data(); a free slot is told by that.
  free->text = text.data() ? text : std::string_view("", 0);
  free->hash = hash;
  free->name = detail::NameSharing::shared(text);
  ++m_used;
  return free;
}

void NameCache::grow() {
  std::vector<Entry> old(m_slots.empty() ? 16 : 2 * m_slots.size());
  old.swap(m_slots);
  const std::size_t mask = m_slots.size() - 1;
  for (Entry& e : old) {
    if (!e.text.data()) continue;
    std::size_t i = e.hash & mask;
    while (m_slots[i].text.data()) i = (i + 1) & mask;
    m_slots[i] = std::move(e);
  }
}

}  // namespace xml
}  // namespace cim
