/// \file MFCTreeView.h
/// The project browser's tree, headless: items with a label, a kind and an element, addressed
/// by their paths; dragging a view onto a sheet places it there.
#pragma once

#include "tarnel/AString.h"
#include "tarnel/ElementId.h"
#include "tarnel/Owner.h"

#include <functional>
#include <vector>

class CView;
class DBView;
class MFCDoc;

class MFCTreeView {
public:
  /// Item kinds: folders and other items, the folder of sheets, the items of views (sheets
  /// among them: the children of the sheets folder), viewports, families and types. Kinds
  /// 12 and above name an element by their id.
  static constexpr int kFolderItem = 0;
  static constexpr int kSheetsFolder = 8;
  static constexpr int kViewItem = 12;
  static constexpr int kViewportItem = 13;
  static constexpr int kFamilyItem = 14;
  static constexpr int kTypeItem = 15;

  struct Item {
    AString label;
    int kind = kFolderItem;
    ElementId id;
    Item* parent = nullptr;
    bool expanded = false;
    std::vector<Owner<Item>> children;
  };

  explicit MFCTreeView(MFCDoc* doc);
  MFCDoc* GetDocument() const { return m_pDocument; }

  /// Adds an item as the last child of `parent` (a root item when null).
  Item* addItem(Item* parent, const AString& label, int kind, ElementId id);
  const std::vector<Owner<Item>>& getRootItems() const { return m_roots; }
  /// Selects an item as the program does: nothing is recorded or told to the document.
  void selectItem(Item* item) { m_pSelected = item; }
  Item* getSelectedItem() const { return m_pSelected; }

  /// The tree of the browser frame while that frame is the active one, else null.
  static MFCTreeView* getActiveTreeView();

  // --- rebuilding ------------------------------------------------------------------------------
  /// What fills the tree: the building module's project tree, or a test's. `shortUpdate`
  /// is set for the update that follows an expansion.
  using Filler = std::function<void(MFCTreeView& tree, bool shortUpdate)>;
  void setFiller(Filler filler) { m_filler = std::move(filler); }
  /// The document's views changed: the tree is filled again and its selection kept (the
  /// item selected, else the next visible one, its parent, the parent's next visible one,
  /// else the first root item); nothing while updates are off or the browser closes.
  void OnUpdate();
  bool isUpdating() const { return m_updating; }
  bool isShortUpdate() const { return m_forceShortUpdate; }
  void setClosing() { m_closing = true; }

  // --- the user's actions and their replay -------------------------------------------------------
  /// The user selects an item: "SelChange" is recorded and the item becomes the document's
  /// selection.
  void onSelChanged(Item* item);
  /// The item's element becomes the document's selection (a view, viewport or type), or
  /// the selection is cleared.
  void updateModScope();
  /// The user expands or collapses an item: "ToggleExpandedState", then a short update.
  void onItemExpanded(Item* item);
  /// A double click on an item: a sheet is not expanded or collapsed by it; the item opens.
  void onUserDoubleClick(Item* item);
  /// The replay entries, also what the user's actions run. A path that names no item stops
  /// the playback with the out-of-sequence report and does nothing.
  void playbackSelectItem(const AString& path);
  void playbackExpandItem(const AString& path);
  void onLButtonDblClk(const AString& path);
  void onLClickStateImage(const AString& path);
  /// Renames the selected view to the trimmed text ("EditLabel"); 1 when the rename is
  /// under way (the label shows it), 0 when refused (a message says why) or unchanged.
  int endLabelEdit(const AString& text);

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
  /// The item of a path while a journal plays, or null after the report.
  Item* itemOfReplayedPath(const AString& path, const wchar_t* action) const;
  static bool isSheetItem(const Item* item);
  /// The item after `item` in tree order whose parent is expanded (or that is a root).
  Item* nextVisibleAfter(const Item* item) const;
  void fill(bool shortUpdate);
  bool dropSelection(const AString& path);

  MFCDoc* m_pDocument;
  std::vector<Owner<Item>> m_roots;
  Item* m_pSelected = nullptr;
  Filler m_filler;
  bool m_updatesEnabled = true;
  bool m_updating = false;
  bool m_forceShortUpdate = false;
  bool m_closing = false;
};
