/// \file ControlledDocAccess.h
/// The access tokens through which elements, editors and the building modules read and
/// change their document: a document pointer behind one private virtual operation.
#pragma once

#include "model/EpisodeId.h"
#include "regen/Atom.h"
#include "tarnel/AObject.h"
#include "tarnel/AString.h"
#include "tarnel/AUnits.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/Err.h"
#include "tarnel/QelSet.h"

#include <cstdint>

class ADocument;
class ADocWarnings;
class AppInfo;
class Element;
class FailureCB;
class GeomRef;
class GRep;
class StyleSettings;
class UserChangingWrapper;
class WarningCB;
enum AppInfoType : int32_t;

/// The read side shared by both tokens, and the posting of failures. A token that is not
/// bound to a document answers what it can without one (see each operation).
class ControlledConstDocAccessInterface {
public:
  ControlledConstDocAccessInterface() = default;
  ControlledConstDocAccessInterface(const ControlledConstDocAccessInterface&) = default;
  ControlledConstDocAccessInterface& operator=(const ControlledConstDocAccessInterface&) = default;

  /// The element, or null when the document has none of that id. Unbound: broken invariant.
  Element* getElement(ElementId id) const;
  /// The element's base graphics, or null.
  GRep* getGRepId(ElementId id) const;
  const StyleSettings& getStyleSettings() const;
  StyleSettings* getStyleSettingsForWrite() const;
  void onStylesChanged() const;
  const AUnits& getAUnits() const;
  UnitsType getUnitsType() const;
  DisplayUnitsType getDisplayUnitsType() const;
  int getDisplayAccuracy() const;
  ElementId getOwnerFamilyId() const;
  UserChangingWrapper isUserChanging() const;
  /// Null when unbound.
  const AppInfo* getAppInfo(AppInfoType type) const;
  /// False when unbound.
  bool isInMerge() const;

  /// Posting through an unbound token posts nothing, deletes both callbacks and answers a
  /// failure (1): nothing was posted, and the caller must not take it for an accepted warning.
  Err postError(bool warning, bool plain, unsigned messageId, const qel::Set<ElementId>& ids,
                unsigned fixCaptionId, FailureCB* fixCB, WarningCB* ignoreCB,
                unsigned cancelCaptionId) const;
  Err postError(bool warning, bool plain, unsigned messageId, const AString& argument,
                const qel::Set<ElementId>& ids, unsigned fixCaptionId, FailureCB* fixCB,
                WarningCB* ignoreCB, unsigned cancelCaptionId) const;
  Err postError(bool warning, bool plain, unsigned messageId, const Arr<GeomRef>& refs,
                unsigned fixCaptionId, FailureCB* fixCB, WarningCB* ignoreCB,
                unsigned cancelCaptionId) const;

protected:
  // Tokens are values: never deleted through this base.
  ~ControlledConstDocAccessInterface() = default;

private:
  /// The document the token is bound to, or null.
  virtual const ADocument* getConstDoc() const = 0;
  /// The bound document for the operations that need one (broken invariant otherwise).
  const ADocument& boundDoc() const;
};

class ControlledDocAccess;

/// The read-only token.
class ControlledConstDocAccess final : public ControlledConstDocAccessInterface {
  DECLARE_VALUE_CLASS(ControlledConstDocAccess)
public:
  ControlledConstDocAccess() = default;
  ControlledConstDocAccess(const ADocument* doc) : m_pDoc(doc) {}
  ControlledConstDocAccess(const ADocument& doc) : m_pDoc(&doc) {}
  ControlledConstDocAccess(const ControlledConstDocAccess&) = default;
  ControlledConstDocAccess& operator=(const ControlledConstDocAccess&) = default;
  /// The read-only token of the same document.
  ControlledConstDocAccess(const ControlledDocAccess& access);

  /// Rebinds the token; null unbinds it.
  void setDoc(const ADocument* doc) { m_pDoc = doc; }

private:
  const ADocument* getConstDoc() const override { return m_pDoc; }

  const ADocument* m_pDoc = nullptr;
};

/// The token that may also change the model: mark atoms, pre-touch elements for undo,
/// register user changes, hand base graphics to the element table.
class ControlledDocAccess final : public ControlledConstDocAccessInterface {
  DECLARE_VALUE_CLASS(ControlledDocAccess)
public:
  ControlledDocAccess() = default;
  ControlledDocAccess(ADocument* doc) : m_pDoc(doc) {}
  ControlledDocAccess(const ControlledDocAccess&) = default;
  ControlledDocAccess& operator=(const ControlledDocAccess&) = default;

  /// Rebinds the token; null unbinds it.
  void setDoc(ADocument* doc) { m_pDoc = doc; }
  /// Whether the token is bound to exactly `doc` (true for null on an unbound token).
  bool compare(const ADocument* doc) const { return m_pDoc == doc; }

  /// Unbound: nothing, and the atom must belong to no element yet (-1).
  void markAtomTouched(const Atom& atom) const;
  void markAtomTouched(AtomType type, ElementId id, int index) const;
  void markAtomFixed(const Atom& atom) const;
  void markAtomFixed(AtomType type, ElementId id, int index) const;
  /// Requires a bound token.
  void changeAppearance(ElementId id) const;
  /// Unbound: nothing (the graphics stay the caller's).
  void addGRep(ElementId id, GRep* grep);
  void registerElementForUserChange(ElementId id) const;
  void registerElementsForUserChange(const qel::Set<ElementId>& ids) const;
  void registerElementsForUserChange(const Arr<ElementId>& ids) const;
  /// False when unbound.
  bool isElementRegisteredForUserChange(ElementId id) const;
  /// The undo write barrier: records the element before it changes. Unbound: nothing.
  void preTouchElement(ElementId id) const;
  /// The element of `id` was marked moribund. Unbound: nothing.
  void noteMoribund(ElementId id) const;
  /// The document's record of ignored warnings, or null.
  ADocWarnings* getDocWarnings() const;
  /// Requires a bound token; may open a new editing episode.
  EpisodeId currentEpisodeId() const;

private:
  friend class ControlledConstDocAccess;

  const ADocument* getConstDoc() const override { return m_pDoc; }
  /// Unbound tokens may only mark atoms of elements that have no id yet.
  static void checkUnboundAtom(ElementId id);

  ADocument* m_pDoc = nullptr;
};

/// A stored token class kept so that documents holding one can be read; nothing else uses it.
class AppInfoControlledDocAccess {
  DECLARE_VALUE_CLASS(AppInfoControlledDocAccess)
public:
  AppInfoControlledDocAccess() = default;

  // Null rather than unset, so that storing a token never made for a document is safe.
  ADocument* m_pDoc = nullptr;
};
