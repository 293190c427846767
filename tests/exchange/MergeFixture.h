/// \file MergeFixture.h
/// Two copies of one project for the merge tests: a project saved once, a second copy
/// read from that file and edited apart, and the active copy edited on its own, with a
/// small element kind that keeps a tag, a value and deletion parents.
#pragma once

#include "exchange/ADocumentMerge.h"
#include "frame/AnswerSource.h"
#include "model/ADocument.h"
#include "model/ElemTable.h"
#include "model/Element.h"
#include "shell/application/MFCDocTemplate.h"
#include "shell/document/MFCDoc.h"
#include "undo/UndoMgrInterface.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

/// Tagged so that its copies are recognised in either document.
class MergeElem : public Element {
  DECLARE_SERIAL(MergeElem)
public:
  MergeElem() = default;
  explicit MergeElem(const ControlledDocAccess& access) : Element(access) {}
  void move(const double* const, Arr<Atom>*) override {}
  void addDeletionParents(qel::Set<ElementId>* parents, DependencySets*,
                          qel::Set<ElementId>*) override {
    if (parents)
      for (ElementId p : m_parentIds) parents->insert(p);
  }

  Arr<ElementId> m_parentIds;
  int32_t m_tag = 0;
  int32_t m_value = 0;
};

/// Per tag: the value and the parents' tags.
struct ElemState {
  int value = 0;
  std::vector<int> parents;
  friend bool operator==(const ElemState&, const ElemState&) = default;
};
using Snapshot = std::map<int, ElemState>;

class MergeFixture : public ::testing::Test {
protected:
  MergeFixture();
  ~MergeFixture() override;

  ADocument* A() { return m_active.getADocument(); }
  ADocumentMerge* merge() { return dynamic_cast<ADocumentMerge*>(m_active.getMerge()); }
  MFCDoc* reference() { return m_active.getMergePartner(); }
  ADocument* O() { return reference() ? reference()->getADocument() : nullptr; }

  /// Edits run inside one user transaction each.
  void begin(ADocument* doc);
  void end(ADocument* doc);
  ElementId add(ADocument* doc, int tag, int value, const std::vector<int>& parentTags = {});
  void change(ADocument* doc, int tag, int value);
  void remove(ADocument* doc, int tag);
  MergeElem* byTag(ADocument* doc, int tag) const;
  ElementId idOf(ADocument* doc, int tag) const;

  /// Saves the active copy as the shared file and opens a second copy of it; `edit` runs
  /// on the copy, which is saved as the file to merge and closed.
  AString makeOtherCopy(const std::function<void(ADocument*)>& edit);
  /// The same copy edited in several sessions (each saved: one episode each).
  AString makeOtherCopy(const std::vector<std::function<void(ADocument*)>>& sessions);
  bool startMerge(const AString& file) { return m_active.mergeWithFile(file, false, false); }
  /// The command through the active document's routing (update first, as the router does);
  /// false when it was disabled.
  bool command(unsigned id, MFCDoc* doc = nullptr);
  bool enabled(unsigned id, MFCDoc* doc = nullptr);

  static Snapshot snapshot(ADocument* doc);

  std::filesystem::path m_dir;
  MFCDocTemplate m_template{126, 126, false};
  MFCDoc m_active;
  ScriptedAnswerSource m_answers;
  ScopedAnswerSource m_scoped{&m_answers};
};
