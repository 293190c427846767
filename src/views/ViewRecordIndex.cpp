// The hashed index of a view's records: open addressing with linear probing, at most half
// full, erasing by backward shift so that no probe chain is ever broken.

#include "views/ViewRecordIndex.h"

namespace {
constexpr size_t kMinSlots = 16;
}

void ViewRecordIndex::reset() {
  m_slots = std::vector<Slot>();
  m_size = 0;
  m_mask = 0;
  m_shift = 32;
  m_built = false;
}

void ViewRecordIndex::clearBuilt() {
  reset();
  m_built = true;
}

void ViewRecordIndex::startBuild(size_t n) {
  reset();
  m_built = true;
  size_t slots = kMinSlots;
  while (slots < 2 * n) slots *= 2;
  rehash(slots);
}

void ViewRecordIndex::rehash(size_t slots) {
  std::vector<Slot> old = std::move(m_slots);
  m_slots.assign(slots, Slot{});
  m_mask = slots - 1;
  m_shift = 32u - static_cast<unsigned>(__builtin_ctzll(slots));
  m_size = 0;
  for (const Slot& s : old)
    if (s.rec) insert(ElementId(static_cast<int32_t>(s.key)), s.rec);
}

void ViewRecordIndex::insert(ElementId id, const ViewElemRec* rec) {
  if (!rec) return;
  if (2 * (m_size + 1) > m_slots.size()) rehash(m_slots.empty() ? kMinSlots : 2 * m_slots.size());
  const uint32_t key = static_cast<uint32_t>(id.asInt());
  size_t i = slotOf(key);
  while (m_slots[i].rec && m_slots[i].key != key) i = (i + 1) & m_mask;
  if (!m_slots[i].rec) ++m_size;
  m_slots[i] = Slot{key, rec};
}

void ViewRecordIndex::erase(ElementId id) {
  if (m_slots.empty()) return;
  const uint32_t key = static_cast<uint32_t>(id.asInt());
  size_t i = slotOf(key);
  while (m_slots[i].rec && m_slots[i].key != key) i = (i + 1) & m_mask;
  if (!m_slots[i].rec) return;
  size_t hole = i;
  for (size_t j = (hole + 1) & m_mask; m_slots[j].rec; j = (j + 1) & m_mask) {
    size_t home = slotOf(m_slots[j].key);
    // The entry at j may fill the hole when its home does not lie in (hole, j].
    bool movable = hole <= j ? (home <= hole || home > j) : (home <= hole && home > j);
    if (movable) {
      m_slots[hole] = m_slots[j];
      hole = j;
    }
  }
  m_slots[hole] = Slot{};
  --m_size;
}
