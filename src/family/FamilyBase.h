/// \file FamilyBase.h
/// The element that describes the family of a family document: its name, category and kind,
/// its contents with their absorbed order, the predefined and always-deletable elements, the
/// owner type, the default parameters and the table of types; and the family questions that
/// commands and views ask through free functions.
#pragma once

#include "family/FamilyParams.h"
#include "model/Element.h"
#include "tarnel/AString.h"
#include "tarnel/ElementIdIndexPairSet.h"
#include "tarnel/Owner.h"
#include "tarnel/QelSet.h"
#include "vospin/ObjectStyleId.h"

#include <cstdint>

class ADocument;
class Symbol;

/// Abstract: the concrete family class of the building modules derives from it.
class FamilyBase : public Element {
  DECLARE_SERIAL(FamilyBase)
public:
  ~FamilyBase() override;

  const AString& getName() const { return m_name; }
  using Element::getName;
  /// Pre-touches like every setter: where undo is off (a document being upgraded) that
  /// records nothing.
  void setName(const AString& name);
  ElementId getFamilyCategoryId() const { return m_categoryId; }
  void setFamilyCategoryId(ElementId id);
  bool isModel() const { return m_isModel; }
  bool isModelScale() const { return m_isModel; }
  void setIsModel(bool isModel);
  bool isInPlace() const { return m_inPlace; }
  void setInPlace(bool inPlace);
  ElementId getOwnerSymbolId() const { return m_ownerSymbolId; }
  void setOwnerSymbolId(ElementId id);
  ADocument* getADocument() { return m_pADoc; }

  const FamilyParams& getDefaultParams() const { return *m_familyParams; }
  const FamilyTypeTable& getFamilyTypeTable() const { return *m_pFamilyTypes; }
  /// Pre-touches the family first.
  FamilyTypeTable* getFamilyTypeTableForWrite();
  const ElementIdIndexPairSet& getContents() const { return *m_familyIds; }
  bool containsElementId(ElementId id) const { return m_familyIds->contains(id); }

  /// Whether the element is in the contents and its id at most the predefined limit.
  bool isElemPredefined(ElementId id) const;
  /// Raises (or lowers) the limit to `id` when the element is not predefined yet.
  void setElemPredefined(ElementId id);
  bool isElementAlwaysDeletable(ElementId id) const { return m_deletableElements.contains(id); }
  void setElementAlwaysDeletable(ElementId id, bool deletable);

  // --- the element's operations ----------------------------------------------------------
  bool maybeVisible(const DBView* view) const override;
  void move(const double* const vector, Arr<Atom>* atoms) override;
  /// The family finishes after every element of its contents.
  Err finishOrGetParents(Arr<Atom>* parents) override;
  void addDeletionParents(qel::Set<ElementId>* parents, DependencySets* dependencySets,
                          qel::Set<ElementId>* referenced) override;
  void updateForDeletion(const qel::Closure1<ElementId, bool>& isDeleted, ADocument* doc) override;

  // --- the family's own operations -------------------------------------------------------
  /// Called with four nulls once the family's sets let go of the deleted elements.
  virtual void updateFamilyAfterDeletion(void* a, void* b, void* c, void* d) = 0;

protected:
  /// A new family element of the document.
  explicit FamilyBase(ADocument* doc);
  /// For reading.
  FamilyBase();

  /// Pre-touches the family first.
  FamilyParams* getDefaultParamsForWrite();

private:
  friend void addNewElementToFamily(ADocument* doc, FamilyBase* family, const ElementId& id);
  friend Err makeElementFamilyConsistent(Element* element, ADocument* doc,
                                         const qel::Set<ElementId>& ids);

  void initialize();
  ElementIdIndexPairSet* getContentsForWrite();
  void addElement(const ElementId& id);
  void removeElement(ElementId id);
  int getNextAbsorbedIndex() const { return m_nextAbsorbedIndex; }
  void incrementNextAbsorbedIndex() { ++m_nextAbsorbedIndex; }
  /// Drops the contents, deletable ids and predefined limit that `gone` names.
  void pruneIds(const qel::Closure1<ElementId, bool>& gone);
  /// Older families: lets go of elements the document no longer has.
  void upgradeRemoveInvalidIds();
  /// Older data keyed the category by object style.
  void convertOldObjectStyleId(ObjectStyleId& old);
  /// A stream that left parts out still gives a family with all of them.
  void postRead(uint32_t storedVersion);

  Owner<FamilyParams> m_familyParams;
  AString m_name;
  Owner<FamilyTypeTable> m_pFamilyTypes;
  ElementId m_categoryId;
  ADocument* m_pADoc = nullptr;
  ElementId m_predefinedLimit;
  qel::Set<ElementId> m_deletableElements;
  Owner<ElementIdIndexPairSet> m_familyIds;
  int32_t m_nextAbsorbedIndex = 0;
  bool m_inPlace = false;
  ElementId m_ownerSymbolId;
  bool m_isModel = true;
};

/// Moves the element from the family its family id names (when another) into `family`
/// (when not null), as no user change; the element's family id is the caller's.
void addNewElementToFamily(ADocument* doc, FamilyBase* family, const ElementId& id);
/// Takes the element out of every other family of `ids` and into its own; Err 0.
Err makeElementFamilyConsistent(Element* element, ADocument* doc, const qel::Set<ElementId>& ids);
bool isElementAlwaysDeletableInFamily(Element* element);
void setElementAlwaysDeletableInFamily(Element* element, bool deletable);
/// Whether the user may delete the element: false only for a predefined element of its
/// family that is not always deletable.
bool famAllowsElementDeletion(const ControlledConstDocAccess& access, ElementId id);
/// The document is a family document of an annotation family.
bool inAnnotationFamily(const ADocument& doc);
/// The document's owner family when it is a FamilyBase, else null.
FamilyBase* getOwnerFamilyBase(const ControlledConstDocAccess& access);
ElementId getOwnerFamilyCategoryId(const ControlledConstDocAccess& access);
bool inNonInPlaceFamily(const ControlledConstDocAccess& access);
/// The element's category, else its family's, else -1.
ElementId getEffectiveCategoryId(Element* element);
/// Whether the family fits a category key of the category-to-type map.
bool familyMatchesFamCategory(ElementId key, FamilyBase* family);
bool symbolMatchesFamCategory(ElementId key, Symbol* symbol);
