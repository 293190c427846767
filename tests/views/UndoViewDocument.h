/// \file UndoViewDocument.h
/// The undo fixture with model views: a view kind to make and change in transactions, for
/// the views' undo records and, in the shell's tests, for windows.
#pragma once

#include "undo/UndoTestDocument.h"
#include "views/DBView.h"

/// A model view, so that its frame can change and windows can be opened on it.
class UndoTestView : public DBView {
  DECLARE_SERIAL(UndoTestView)
public:
  UndoTestView() = default;
  explicit UndoTestView(ADocument* doc) : DBView(doc, ElementId(), ElementId()) {}
  ViewType getViewType() const override { return VT_ThreeD; }
};

class UndoViewDocTest : public UndoDocTest {
protected:
  using UndoDocTest::UndoDocTest;

  /// A new view in a transaction of its own.
  ElementId addView();
};
