/// \file UndoTestDocument.h
/// What the undo tests share: an element kind with stored fields and graphics, and the
/// fixture of a new project on the model's own test shell. The views' and the shell's undo
/// tests build on it with their own shells and records.
#pragma once

#include "model/ADocument.h"
#include "model/Element.h"
#include "tarnel/AString.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgr.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ShellDocument;
class UndoItem;

/// An element with a value and a label of its own. A user change of it also changes the
/// elements it lists in `m_touchesToo` (not stored).
class UndoElem : public Element {
  DECLARE_SERIAL(UndoElem)
public:
  UndoElem() = default;
  explicit UndoElem(const ControlledDocAccess& access) : Element(access) {}

  void move(const double* const, Arr<Atom>*) override {}
  void getOtherElementsToMarkUserTouched(Arr<ElementId>* ids) const override;
  void clearTransientState(ADocument*) override { ++m_transientStateClears; }

  /// The way elements change: through the write barrier first.
  void setValue(double value) {
    preTouchElement();
    m_value = value;
  }
  void setLabel(const AString& label) {
    preTouchElement();
    m_label = label;
  }

  double m_value = 1.0;
  AString m_label;
  Arr<ElementId> m_touchesToo;
  int m_transientStateClears = 0;
};

/// A new project, undo enabled as the program enables it, the user changing. Every developer
/// warning is caught; a test that expects some takes them with takeWarnings(), and any left
/// at the end fail it.
class UndoDocTest : public ::testing::Test {
protected:
  static constexpr int kName = 33100;
  static constexpr int kAddName = 33101;

  /// Makes a shell document with its new project and answers both.
  using ShellMaker = std::unique_ptr<ShellDocument> (*)(ADocument** doc);

  /// On the model's test shell.
  UndoDocTest();
  /// On the shell document `make` makes.
  explicit UndoDocTest(ShellMaker make);
  ~UndoDocTest() override;

  /// The shell document, as the kind the fixture made.
  template <class Shell> Shell& shell() const { return dynamic_cast<Shell&>(*m_shell); }
  /// Whether the test shell's document is marked modified.
  bool modified() const;

  // --- transactions, as an editor runs them ------------------------------------------------
  void begin(int nameId = kName, ElementId user = ElementId(), bool append = false);
  void end(int nameId = kName, bool append = false);
  void abort();
  /// begin, fn, end.
  template <class F> void transaction(F&& fn, int nameId = kName) {
    begin(nameId);
    fn();
    end(nameId);
  }

  // --- elements ----------------------------------------------------------------------------
  /// A new element with the value: inside the open transaction, or in one of its own.
  ElementId add(double value = 1.0);
  UndoElem* elem(ElementId id) const;
  /// The user changes the element's value (registering it for the change first).
  void change(ElementId id, double value);
  /// The user deletes the element.
  void remove(ElementId id);
  /// Gives the element new base graphics with a geometry node, and a geometry table entry
  /// that points at it, the entries of its former graphics cleared (a change of the
  /// element, recorded first).
  void giveGraphics(ElementId id, int32_t tag);
  /// The tag of the element's geometry node, or -2 when it has none.
  int32_t graphicsTag(ElementId id) const;

  // --- what to look at -------------------------------------------------------------------------
  std::string stored() const;
  /// The tags of the open transaction's records, "(R5)(C6)".
  std::string openTags() const;
  std::vector<std::string> takeWarnings();

  std::optional<ScopedWarnCapture> m_warnings;
  std::unique_ptr<ShellDocument> m_shell;
  ADocument* m_doc = nullptr;
  UndoMgr* m_undo = nullptr;
};

/// The tag of an element record, "(R5)" for a modification of element 5.
std::string tagOf(const char* kind, ElementId id);
