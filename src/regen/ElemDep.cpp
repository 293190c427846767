#include "regen/ElemDep.h"

#include "model/ADocument.h"
#include "model/DependencySets.h"
#include "model/ElemTable.h"
#include "model/Element.h"
#include "tarnel/AString.h"
#include "tarnel/Debug.h"
#include "tarnel/DebugModeTable.h"

#include <unordered_map>

namespace {

/// The debug mode in which the dependency answers of elements are checked.
constexpr int kCheckDependenciesMode = 21;

/// The least graph the deletion closure needs: for each element the elements that name it
/// among their deletion parents or among what they refer to (Element::addDeletionParents),
/// ascending. Elements do not yet mark themselves dirty when they change, so every update
/// rebuilds the whole graph; the parents of regeneration steps and wildcard (class)
/// dependents come with the graph of regeneration.
class ElemDepImpl final : public ElemDep {
public:
  const Arr<ElementId>& getDependents(ElementId id) const override {
    auto found = m_children.find(id);
    return found == m_children.end() ? m_noIds : found->second;
  }
  void getClassWatchers(const ControlledConstDocAccess&, ElementId, Arr<ElementId>*) const override {}
  void update(ADocument* doc) override;

private:
  std::unordered_map<ElementId, Arr<ElementId>> m_children;
  const Arr<ElementId> m_noIds{};
};

void ElemDepImpl::update(ADocument* doc) {
  m_children.clear();
  if (!doc) return;
  ElemRecIterTestTrue all;
  ElemRecIterAll it(all);
  qel::Set<ElementId> parents;
  qel::Set<ElementId> referenced;
  for (doc->getElemTable().initIter(&it); !it.isDone(); it.increment()) {
    parents.clear();
    referenced.clear();
    DependencySets sets;
    it.getElement()->addDeletionParents(&parents, &sets, &referenced);
    for (ElementId r : referenced) parents.insert(r);
    // The walk is in ascending id order, so every list stays ascending.
    for (ElementId p : parents) m_children[p].append(it.elementId());
  }
}

} // namespace

ElemDep* createElemDep() { return new ElemDepImpl; }

void checkDependencyConsistency(const Element* element, const qel::Set<ElementId>& referenced,
                                const DependencySets& dependencySets,
                                const qel::Set<ElementId>&) {
  if (!DebugModeTable::isSet(kCheckDependenciesMode)) return;
  const Arr<DependencyGroup>& groups = dependencySets.m_groups;
  for (int g = groups.size() - 1; g >= 0; --g) {
    for (const auto& [member, weight] : groups[g].m_memberWeights) {
      if (referenced.contains(member)) continue;
      AString className(element->GetRuntimeClass()->name());
      AString message = AString::format(
          L"%s with id %d does not report all elements in dependency sets as partial parents.  "
          L"Assign this bug to someone responsible for %s",
          className.c_str(), element->id().asInt(), className.c_str());
      dbgWarn(__LINE__, __FILE__, message.astr().c_str(), "", "");
      return; // one warning is enough to name the culprit
    }
  }
}
