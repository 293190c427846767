#include "canvas/Selection.h"

#include <algorithm>

Selection::~Selection() { Selection::clearSelected(); }

void Selection::clearSelected() {
  for (Pick* pick : m_picks) delete pick;
  m_picks.clear();
}

void Selection::addSelected(ElementId elem, ElementId view) { addSelected(new Pick(elem), view); }

void Selection::addSelected(Pick* pick, ElementId) {
  if (!pick) return;
  m_picks.append(pick);
  std::stable_sort(m_picks.begin(), m_picks.end(),
                   [](const Pick* a, const Pick* b) { return pickLess(*a, *b); });
}

bool Selection::pickLess(const Pick& a, const Pick& b) {
  if (a.getElementId() != b.getElementId()) return a.getElementId() < b.getElementId();
  const Arr<int>& pa = a.getTagPath();
  const Arr<int>& pb = b.getTagPath();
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
