// The stored record is the two id sets; the index by name is run-time only, kept by the
// record's additions and deletions and by the categories that announce a change, which
// the next look-up reads again.

#include "params/CategoryTracking.h"

#include "model/ADocument.h"
#include "model/ElemTable.h"
#include "params/CategoryElem.h"

#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "tarnel/Persistence.h"

#include <map>
#include <set>
#include <string>
#include <unordered_map>

// The user categories by name: a look-up by name, the top-level categories of each type
// in name order and the subcategories of each category, kept by the record's additions and deletions and by the categories that
// changed, which the next look-up reads again.
struct CategoryTracking::NameIndex {
  struct NoCaseLess {
    bool operator()(const AString& a, const AString& b) const { return a.compareNoCase(b) < 0; }
  };
  // Without regard to case, then with it, then by id: a total order.
  struct ByName {
    bool operator()(const std::pair<AString, ElementId>& a,
                    const std::pair<AString, ElementId>& b) const {
      if (int n = a.first.compareNoCase(b.first)) return n < 0;
      if (int n = a.first.compare(b.first)) return n < 0;
      return a.second < b.second;
    }
  };
  struct Entry {
    AString name;
    CategoryType type;
    bool topLevel;
    bool notShown;
    ElementId parent;
  };

  void add(ElementId id, const Category& c) {
    remove(id);
    entries.emplace(id, Entry{c.getName(), c.getCategoryType(), !c.isSubcategory(),
                              c.isNotShownToUsers(), c.getParentId()});
    if (c.isSubcategory()) {
      children[c.getParentId()].insert(id);
      return;
    }
    topLevel.emplace(c.getName(), id);
    byType[c.getCategoryType()].emplace(c.getName(), id);
  }
  void remove(ElementId id) {
    auto it = entries.find(id);
    if (it == entries.end()) return;
    const Entry& e = it->second;
    if (e.topLevel) {
      auto [first, last] = topLevel.equal_range(e.name);
      for (auto at = first; at != last; ++at)
        if (at->second == id) {
          topLevel.erase(at);
          break;
        }
      byType[e.type].erase(std::make_pair(e.name, id));
    } else if (auto list = children.find(e.parent); list != children.end()) {
      list->second.erase(id);
      if (list->second.empty()) children.erase(list);
    }
    entries.erase(it);
  }

  std::unordered_map<ElementId, Entry> entries;
  std::multimap<AString, ElementId, NoCaseLess> topLevel;
  std::map<CategoryType, std::set<std::pair<AString, ElementId>, ByName>> byType;
  // In ascending id order, as the record keeps its ids.
  std::unordered_map<ElementId, std::set<ElementId>> children;
};

// The style elements by the category they style, and each one's category, kept by the
// record's additions and deletions. A style element's category never changes, but undo
// may put other elements under the ids: a look-up that finds its answer stale rebuilds.
struct CategoryTracking::StyleIndex {
  void add(ElementId style, ElementId category) {
    remove(style);
    categoryOf.emplace(style, category);
    byCategory[category].insert(style);
  }
  void remove(ElementId style) {
    auto it = categoryOf.find(style);
    if (it == categoryOf.end()) return;
    auto list = byCategory.find(it->second);
    if (list != byCategory.end()) {
      list->second.erase(style);
      if (list->second.empty()) byCategory.erase(list);
    }
    categoryOf.erase(it);
  }

  std::unordered_map<ElementId, ElementId> categoryOf;
  // In ascending id order: the first is the category's style.
  std::unordered_map<ElementId, std::set<ElementId>> byCategory;
};

IMPLEMENT_SERIAL(CategoryTracking, AppInfo)

ADDTable CategoryTracking::describe() {
  return ADDTable(1)
      .field<&CategoryTracking::m_categoryIds>("m_categoryIds")
      .field<&CategoryTracking::m_styleIds>("m_styleIds")
      .field<&CategoryTracking::m_pADoc>("m_pADoc");
}

CategoryTracking::CategoryTracking(ADocument* doc) : AppInfo(doc), m_pADoc(doc) {
  if (!doc) return;
  const ElemRecIterTestTrue every;
  ElemRecIterAll it(every);
  for (doc->getElemTable().initIter(&it); !it.isDone(); it.increment()) {
    Element* element = it.getElement();
    if (dynamic_cast<CategoryElem*>(element))
      m_categoryIds.insert(element->id());
    else if (dynamic_cast<GStyleElem*>(element))
      m_styleIds.insert(element->id());
  }
}

CategoryTracking::~CategoryTracking() = default;

void CategoryTracking::checkStoredIds(ADocument& doc) {
  m_pADoc = &doc;
  dropRunTimeIndexes();
  for (ElementId id : m_categoryIds) {
    const auto* element = dynamic_cast<const CategoryElem*>(doc.getElement(id));
    if (!element || !element->getCategory())
      throw Archive::Exception("category tracking names " + std::to_string(id.asInt()) +
                               ", which is no user category");
  }
  for (ElementId id : m_styleIds)
    if (!dynamic_cast<const GStyleElem*>(doc.getElement(id)))
      throw Archive::Exception("category tracking names " + std::to_string(id.asInt()) +
                               ", which is no category style");
}

const Category& CategoryTracking::categoryOf(ElementId id) const {
  const auto* element =
      dynamic_cast<const CategoryElem*>(m_pADoc ? m_pADoc->getElement(id) : nullptr);
  DBG_ASSERT_MSG(element && element->getCategory(), "the element has a category");
  return *element->getCategory();
}

const GStyleElem& CategoryTracking::styleElemOf(ElementId id) const {
  const auto* element =
      dynamic_cast<const GStyleElem*>(m_pADoc ? m_pADoc->getElement(id) : nullptr);
  DBG_ASSERT_MSG(element, "the element is given");
  return *element;
}

CategoryTracking::StyleIndex& CategoryTracking::styleIndex() const {
  if (!m_pStyleIndex) {
    m_pStyleIndex = std::make_unique<StyleIndex>();
    for (ElementId id : m_styleIds) m_pStyleIndex->add(id, styleElemOf(id).getCategoryForStyle());
  }
  return *m_pStyleIndex;
}

ElementId CategoryTracking::getStyleId(ElementId category) const {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const StyleIndex& index = styleIndex();
    auto list = index.byCategory.find(category);
    if (list == index.byCategory.end() || list->second.empty()) {
      // Nothing indexed for the category: true as long as every tracked style is indexed.
      if (index.categoryOf.size() == static_cast<size_t>(m_styleIds.size())) return ElementId();
    } else {
      const ElementId id = *list->second.begin();
      const auto* element =
          dynamic_cast<const GStyleElem*>(m_pADoc ? m_pADoc->getElement(id) : nullptr);
      if (m_styleIds.contains(id) && element && element->getCategoryForStyle() == category)
        return id;
    }
    m_pStyleIndex.reset();
  }
  // Rebuilt from the tracked ids and still not found.
  return ElementId();
}

void CategoryTracking::getCategoryIds(CategoryType type, bool skipFlagged,
                                      Arr<ElementId>* ids) const {
  for (ElementId id : m_categoryIds) {
    const Category& c = categoryOf(id);
    if (!c.isSubcategory() && c.getCategoryType() == type &&
        (!skipFlagged || !c.isNotShownToUsers()))
      ids->append(id);
  }
}

void CategoryTracking::getSubcategoryIds(ElementId parent, bool skipFlagged,
                                         Arr<ElementId>* ids) const {
  if (!parent.isValid()) return;
  // From the index: a walk of every user category for each parent made listing all
  // subcategories grow with the square of their number.
  const NameIndex& index = nameIndex();
  auto list = index.children.find(parent);
  if (list == index.children.end()) return;
  for (ElementId id : list->second)
    if (!skipFlagged || !index.entries.at(id).notShown) ids->append(id);
}

void CategoryTracking::getCategoriesByName(
    CategoryType type, bool skipFlagged,
    std::vector<std::pair<const AString*, ElementId>>* out) const {
  const NameIndex& index = nameIndex();
  auto list = index.byType.find(type);
  if (list == index.byType.end()) return;
  for (const auto& [name, id] : list->second)
    if (!skipFlagged || !index.entries.at(id).notShown) out->emplace_back(&name, id);
}

ElementId CategoryTracking::findCategoryByName(const AString& name) const {
  // Of the categories of that name, the one with the smallest id.
  const NameIndex& index = nameIndex();
  auto [first, last] = index.topLevel.equal_range(name);
  ElementId found;
  for (auto it = first; it != last; ++it)
    if (!found.isValid() || it->second < found) found = it->second;
  return found;
}

const CategoryTracking::NameIndex& CategoryTracking::nameIndex() const {
  if (!m_pNameIndex) {
    m_pNameIndex = std::make_unique<NameIndex>();
    for (ElementId id : m_categoryIds) m_pNameIndex->add(id, categoryOf(id));
    m_changedCategories.clear();
    // Renames and undo reach the index through the document's change notices.
    const_cast<CategoryTracking*>(this)->wantElementChangeNotices();
    return *m_pNameIndex;
  }
  for (ElementId id : m_changedCategories) {
    if (m_categoryIds.contains(id))
      m_pNameIndex->add(id, categoryOf(id));
    else
      m_pNameIndex->remove(id);
  }
  m_changedCategories.clear();
  return *m_pNameIndex;
}

void CategoryTracking::onElementChanging(ElementId id) {
  if (m_pNameIndex && m_categoryIds.contains(id)) m_changedCategories.push_back(id);
}

void CategoryTracking::dropRunTimeIndexes() {
  m_pNameIndex.reset();
  m_pStyleIndex.reset();
  m_changedCategories.clear();
}

ElementId CategoryTracking::findSubcategoryByName(ElementId parent, const AString& name) const {
  if (!parent.isValid()) return ElementId();
  for (ElementId id : m_categoryIds) {
    const Category& c = categoryOf(id);
    if (c.getParentId() == parent && c.getName().compareNoCase(name) == 0) return id;
  }
  return ElementId();
}

Err CategoryTracking::onElementAddition(ElementId id, ADocument* doc) {
  Element* element = doc ? doc->getElement(id) : nullptr;
  if (!element) return ErrSuccess;
  if (auto* category = dynamic_cast<CategoryElem*>(element)) {
    preTouchAppInfo();
    m_categoryIds.insert(id);
    if (m_pNameIndex && category->getCategory()) m_pNameIndex->add(id, *category->getCategory());
  } else if (auto* style = dynamic_cast<GStyleElem*>(element)) {
    preTouchAppInfo();
    m_styleIds.insert(id);
    if (m_pStyleIndex) m_pStyleIndex->add(id, style->getCategoryForStyle());
  }
  return ErrSuccess;
}

Err CategoryTracking::onElementSetTransient(ElementId, ADocument*) { return ErrSuccess; }

Err CategoryTracking::onElementDeletion(const Arr<ElementId>& deleted, ADocument*) {
  for (ElementId id : deleted) {
    if (m_categoryIds.contains(id)) {
      preTouchAppInfo();
      m_categoryIds.erase(id);
      if (m_pNameIndex) m_pNameIndex->remove(id);
    }
    if (m_styleIds.contains(id)) {
      preTouchAppInfo();
      m_styleIds.erase(id);
      if (m_pStyleIndex) m_pStyleIndex->remove(id);
    }
  }
  return ErrSuccess;
}

void CategoryTracking::mergeIntoSelf(const qel::Set<ElementId>& removedHere, const AppInfo* other,
                                     const qel::Set<ElementId>& notTaken,
                                     const qel::Map<Identifier, Identifier>& idMap) {
  preTouchAppInfo();
  dropRunTimeIndexes();
  const auto* theirs = downcastAppInfo<CategoryTracking>(other);
  // With no record on the other side the removals still apply.
  auto mergeSet = [&](qel::Set<ElementId>& mine, const qel::Set<ElementId>* others) {
    for (ElementId id : removedHere) mine.erase(id);
    if (!others) return;
    for (ElementId id : *others) {
      if (notTaken.contains(id)) continue;
      ElementId mapped = id;
      remapIdentifiers(&mapped, ElementId::classInfo(), idMap);
      mine.insert(mapped);
    }
  };
  mergeSet(m_categoryIds, theirs ? &theirs->m_categoryIds : nullptr);
  mergeSet(m_styleIds, theirs ? &theirs->m_styleIds : nullptr);
}
