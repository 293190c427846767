/// \file ProjectTreeHost.h
/// What the building module needs of the program to fill the project browser: the
/// document's views, sheets and their viewports, families and types, and the tree's items.
/// Every operation is virtual, so a module reaches the shell without linking to it; the
/// program publishes its host as the C function "zolmoProjectTreeHost".
#pragma once

#include "tarnel/AString.h"
#include "tarnel/ElementId.h"

#include <vector>

class ADocument;
class MFCTreeView;

class ProjectTreeHost {
public:
  virtual ~ProjectTreeHost() = default;

  struct ViewRow {
    ElementId id;
    AString name;
    int viewType = 0;
    int viewDataType = 0;
  };
  struct ViewportRow {
    ElementId id;
    AString label; ///< the name of the view it shows
  };
  struct TypeRow {
    ElementId id;
    AString name;
    ElementId family; ///< invalid for a type of no family
    AString familyName;
  };

  virtual ADocument* documentOf(MFCTreeView* tree) = 0;
  /// The document's views in ascending id order, the browser's own view left out.
  virtual void listViews(ADocument* doc, std::vector<ViewRow>* out) = 0;
  /// The viewports of a sheet (a drafting view's drawing) other than its drafting one.
  virtual void listViewports(ADocument* doc, ElementId sheetView,
                             std::vector<ViewportRow>* out) = 0;
  /// The types of the document in ascending id order.
  virtual void listTypes(ADocument* doc, std::vector<TypeRow>* out) = 0;

  /// Adds an item as the last child of `parent` (null: a root) and returns it.
  virtual void* addItem(MFCTreeView* tree, void* parent, const AString& label, int kind,
                        ElementId id, bool expanded) = 0;
};

extern "C" {
/// The program's host; what a module finds under this name.
ProjectTreeHost* zolmoProjectTreeHost();
}
