/*
 * Maintains an owning array of picks sorted by element id and tag path, and edits, queries and
 * compares it. An added pick is appended and the array stable-sorted again, while a removal
 * deletes the first match and leaves the others in order. The comparisons of two selections walk
 * both arrays by position, so they depend on that order. Clearing deletes the picks, so pointers
 * read from the selection earlier must not be used afterwards.
 */
#include "canvas/Selection.h"

#include <algorithm>

// A derived class's part is already destroyed here, so the base version is the one that runs, and
// the qualified call says so.
Selection::~Selection() { Selection::clearSelected(); }

void Selection::clearSelected() {
  for (Pick* pick : m_picks) delete pick;
  m_picks.clear();
}

void Selection::addSelected(ElementId elem, ElementId view) { addSelected(new Pick(elem), view); }

void Selection::addSelected(Pick* pick, ElementId) {
  if (!pick) return;
  m_picks.append(pick);
  // A stable sort puts a new pick behind its equals, so removeSelected takes the oldest of them
  // first.
  std::stable_sort(m_picks.begin(), m_picks.end(),
                   [](const Pick* a, const Pick* b) { return pickLess(*a, *b); });
}

bool Selection::pickLess(const Pick& a, const Pick& b) {
  if (a.getElementId() != b.getElementId()) return a.getElementId() < b.getElementId();
  const Arr<int>& pa = a.getTagPath();
  const Arr<int>& pb = b.getTagPath();
  // Length decides before content: {5} sorts before {1,2}, and the empty path of a whole-element
  // pick before both.
  if (pa.size() != pb.size()) return pa.size() < pb.size();
  for (int i = 0; i < pa.size(); ++i)
    if (pa[i] != pb[i]) return pa[i] < pb[i];
  return false;
}

bool Selection::contains(const Pick& pick) const {
  for (const Pick* held : m_picks)
    if (held->equalTo(pick)) return true;
  return false;
}

bool Selection::contains(ElementId id) const {
  if (!id.isValid()) return false;
  for (const Pick* held : m_picks)
    if (held->getTagPath().isEmpty() && held->getElementId() == id) return true;
  return false;
}

void Selection::getSelectedElements(Arr<ElementId>& ids) const {
  for (const Pick* held : m_picks)
    if (held->getTagPath().isEmpty() && held->getElementId().isValid())
      ids.append(held->getElementId());
}

void Selection::setSelected(ElementId elem, ElementId view) {
  setSelected(new Pick(elem), view, true);
}

void Selection::setSelected(Pick* pick, ElementId view, bool) {
  clearSelected();
  addSelected(pick, view);
}

void Selection::setSelectedPicks(Arr<Pick*>* picks, ElementId view) {
  if (picks == &m_picks) return; // its own picks: nothing changes
  // Picks that the selection already holds are kept, not deleted by the clearing.
  Arr<Pick*> adopted;
  if (picks) adopted = *picks;
  // Nulling the slots keeps clearSelected from deleting picks that are about to be adopted;
  // deleting null does nothing.
  for (Pick*& held : m_picks)
    if (adopted.contains(held)) held = nullptr;
  clearSelected();
  // This compares pointers, not values: a pointer listed twice is taken once, since owning it
  // twice would delete it twice.
  for (Pick* pick : adopted)
    if (pick && !m_picks.contains(pick)) m_picks.append(pick);
  std::stable_sort(m_picks.begin(), m_picks.end(),
                   [](const Pick* a, const Pick* b) { return pickLess(*a, *b); });
  (void)view;
}

bool Selection::removeSelected(ElementId elem, ElementId) {
  if (!elem.isValid()) return false;
  for (int i = 0; i < m_picks.size(); ++i) {
    if (m_picks[i]->getTagPath().isEmpty() && m_picks[i]->getElementId() == elem) {
      delete m_picks[i];
      m_picks.removeAt(i);
      return true;
    }
  }
  return false;
}

bool Selection::removeSelected(Pick* pick, ElementId) {
  if (!pick) return false;
  for (int i = 0; i < m_picks.size(); ++i) {
    if (m_picks[i]->equalTo(*pick)) {
      // The argument may be the held pick itself: it is deleted only once, here.
      delete m_picks[i];
      m_picks.removeAt(i);
      return true;
    }
  }
  return false;
}

void Selection::xorSelected(const Arr<ElementId>& ids, ElementId view) {
  for (ElementId id : ids) {
    Pick whole(id);
    // The qualified calls bypass overrides in derived classes. A repeated id toggles twice: {7,7}
    // on an empty selection leaves it empty.
    if (!Selection::removeSelected(&whole, view)) Selection::addSelected(new Pick(id), view);
  }
}

bool Selection::isEqual(const Selection& other) const {
  if (m_picks.size() != other.m_picks.size()) return false;
  for (int i = 0; i < m_picks.size(); ++i)
    if (!m_picks[i]->equalTo(*other.m_picks[i])) return false;
  return true;
}

void Selection::getAllPickedElements(qel::Set<ElementId>* ids) const {
  for (const Pick* held : m_picks) ids->insert(held->getElementId());
}

void Selection::getPicksForElement(ElementId id, Arr<Pick*>* out) const {
  for (Pick* held : m_picks)
    if (held->getElementId() == id) out->append(held);
}

void Selection::getChangedElemIds(const Selection& other, qel::Set<ElementId>& out) const {
  // A merge walk over two sorted arrays. With whole picks of 3,5 against 5,8, it inserts 3, steps
  // past the shared 5, and the tail loop inserts 8. Duplicates pair off one by one, so 5,5 against
  // 5 reports 5.
  int i = 0, j = 0;
  const Arr<Pick*>& a = m_picks;
  const Arr<Pick*>& b = other.m_picks;
  while (i < a.size() && j < b.size()) {
    if (pickLess(*a[i], *b[j]))
      out.insert(a[i++]->getElementId());
    else if (pickLess(*b[j], *a[i]))
      out.insert(b[j++]->getElementId());
    else
      ++i, ++j;
  }
  for (; i < a.size(); ++i) out.insert(a[i]->getElementId());
  for (; j < b.size(); ++j) out.insert(b[j]->getElementId());
}

void Selection::synchronize(const Selection& other) {
  // Clearing first would otherwise delete the very picks to be copied.
  if (&other == this) return;
  clearSelected();
  for (const Pick* pick : other.m_picks) m_picks.append(new Pick(*pick));
}
