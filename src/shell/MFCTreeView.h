/// \file MFCTreeView.h
/// The project browser's tree, headless: items with a label, a kind and an element, addressed
/// by their paths; dragging a view onto a sheet places it there.
#pragma once

#include "tarnel/AString.h"
#include "tarnel/ElementId.h"
#include "tarnel/Owner.h"

#include <vector>

class CView;
class DBView;
class MFCDoc;

class MFCTreeView {
public:
  /// Item kinds: folders and other items, and the items of views (sheets among them).
  static constexpr int kFolderItem = 0;
  static constexpr int kViewItem = 12;

  struct Item {
    AString label;
    int kind = kFolderItem;
    ElementId id;
    Item* parent = nullptr;
    std::vector<Owner<Item>> children;
  };

  explicit MFCTreeView(MFCDoc* doc);
  MFCDoc* GetDocument() const { return m_pDocument; }

  /// Adds an item as the last child of `parent` (a root item when null).
  Item* addItem(Item* parent, const AString& label, int kind, ElementId id);
  const std::vector<Owner<Item>>& getRootItems() const { return m_roots; }
  void selectItem(Item* item) { m_pSelected = item; }
  Item* getSelectedItem() const { return m_pSelected; }

  /// The labels from the root down to the item, each preceded by ">>", the last one
  /// followed by ">>": ">>Views>>Floor Plans>>Level 1>>".
  static AString getItemPathFromHandle(const Item* item);
  /// The item a path names; null when the path is malformed or names no item (a journal
  /// may carry any text).
  Item* getHandleFromItemPath(const AString& path) const;
  /// The first item, in tree order, of the element.
  Item* getHandleFromElemId(ElementId id) const;

  /// Whether the item may be dragged: document changes are allowed (no merge), the item is a
  /// view's, the view is not a sheet and no sheet shows it yet.
  bool isOkToDrag(const Item* item) const;
  /// Drops the selected (dragged) view item on the sheet the path names: the sheet is opened
  /// and its window made the active one, and its canvas places the view. False, with nothing
  /// changed, when the target is not a sheet or the selection may not be dragged.
  bool dropSelectionToTarget(const unsigned short* path);
  bool dropSelectionToTarget(const AString& path);
  /// Drops the selected view item on the open window of a sheet.
  bool dropSelectionOnWindow(CView* window);

private:
  DBView* viewOf(const Item* item) const;

  MFCDoc* m_pDocument;
  std::vector<Owner<Item>> m_roots;
  Item* m_pSelected = nullptr;
};
