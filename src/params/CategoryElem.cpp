/*
 * Implements the two document elements that hold a user category's record and a category's graphic
 * style. Both follow one pattern: the constructor takes the record over, describe lists the stored
 * fields, and postRead refuses a stored element that lacks what its readers need. Changes go
 * through the ForWrite getters, which touch the element first. addDeletionParents names the user
 * category an element depends on, so deletion passes from parent to subcategory and style.
 */
#include "params/CategoryElem.h"

#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"
#include "tarnel/ADumpContext.h"

#include <string>

namespace {

// A kind added to CategoryType must be added here too, or documents that store it are refused on
// reading.
bool isKnownCategoryType(CategoryType type) {
  return type == CT_Model || type == CT_Annotation || type == CT_InternalObjectStyles;
}

// Writes a fragment with no line end; the caller closes the line.
void dumpStyle(ADumpContext& ctx, const GStyle& style) {
  ctx << " pen " << style.getPenNumber() << " colour " << style.getColorId().asInt()
      << " line style " << style.getLineStyleId().asInt() << " material "
      << style.getMaterialId().asInt();
}

} // namespace

IMPLEMENT_SERIAL(CategoryElem, Element)

ADDTable CategoryElem::describe() {
  return ADDTable(1)
      .field<&CategoryElem::m_pCategory>("m_pCategory")
      .postRead<&CategoryElem::postRead>();
}

CategoryElem::CategoryElem(const ControlledDocAccess& access, Owner<Category> category)
    : Element(access), m_pCategory(std::move(category)) {}

CategoryElem::~CategoryElem() = default;

Category* CategoryElem::getCategoryForWrite() {
  // This has to come before the caller's change, so that undo holds the old state. Fetch the
  // pointer anew for each change rather than keeping it.
  preTouchElement();
  return m_pCategory.get();
}

void CategoryElem::move(const double* const, Arr<Atom>*) {}

void CategoryElem::addDeletionParents(qel::Set<ElementId>* parents, DependencySets* dependencySets,
                                      qel::Set<ElementId>* referenced) {
  Element::addDeletionParents(parents, dependencySets, referenced);
  // `parents` may be null. A top-level category, or one under a built-in parent, adds nothing
  // beyond what the base class adds.
  if (parents && m_pCategory && isCategoryElemId(m_pCategory->getParentId()))
    parents->insert(m_pCategory->getParentId());
}

void CategoryElem::dump(ADumpContext& ctx, bool full) const {
  Element::dump(ctx, full);
  if (!m_pCategory) return;
  ctx << "   category \"" << m_pCategory->getName() << "\" kind "
      << int(m_pCategory->getCategoryType()) << " parent " << m_pCategory->getParentId().asInt()
      << "\n";
}

void CategoryElem::postRead(uint32_t) {
  // Every look-up of the category table reads the record without checking again.
  if (!m_pCategory) throw Archive::Exception("a user category is stored without its record");
  // The kind is read through the record, so this test must stay after the null check.
  if (!isKnownCategoryType(m_pCategory->getCategoryType()))
    throw Archive::Exception("a user category is stored with the unknown kind " +
                             std::to_string(int(m_pCategory->getCategoryType())));
}

// ---------------------------------------------------------------------------------------

IMPLEMENT_SERIAL(GStyleElem, Element)

ADDTable GStyleElem::describe() {
  return ADDTable(1)
      .field<&GStyleElem::m_pGStyle>("m_pGStyle")
      .field<&GStyleElem::m_categoryId>("m_categoryId")
      .postRead<&GStyleElem::postRead>();
}

GStyleElem::GStyleElem(const ControlledDocAccess& access, ElementId category, Owner<GStyle> style)
    : Element(access), m_pGStyle(std::move(style)), m_categoryId(category) {}

GStyleElem::~GStyleElem() = default;

GStyle* GStyleElem::getGStyleForWrite() {
  preTouchElement();
  return m_pGStyle.get();
}

void GStyleElem::move(const double* const, Arr<Atom>*) {}

void GStyleElem::addDeletionParents(qel::Set<ElementId>* parents, DependencySets* dependencySets,
                                    qel::Set<ElementId>* referenced) {
  Element::addDeletionParents(parents, dependencySets, referenced);
  // A style of a built-in category gets no parent here, so no category's deletion takes it along.
  if (parents && isCategoryElemId(m_categoryId)) parents->insert(m_categoryId);
}

void GStyleElem::dump(ADumpContext& ctx, bool full) const {
  Element::dump(ctx, full);
  if (!m_pGStyle) return;
  ctx << "   style of category " << m_categoryId.asInt();
  dumpStyle(ctx, *m_pGStyle);
  ctx << "\n";
}

void GStyleElem::postRead(uint32_t) {
  if (!m_pGStyle) throw Archive::Exception("a category style is stored without its values");
  // A default-constructed element has category -1, so one whose category was never set is caught
  // here.
  if (!m_categoryId.isValid())
    throw Archive::Exception("a category style is stored for no category");
}
