/// \file MFCTreeView.h
/// The project browser's tree, headless: items with a label, a kind and an element, addressed
/// by their paths; what the user changes from it (renames, deletions, copies, a view dragged
/// onto a sheet) and its context menu.
#pragma once

#include "canvas/ViewFrame.h"
#include "frame/CmdTarget.h"
#include "frame/Resources.h"
#include "tarnel/AString.h"
#include "tarnel/ElementId.h"
#include "tarnel/Owner.h"

#include <functional>
#include <vector>

class ADocument;
class CanvasBase;
class CView;
class DBView;
class MFCDoc;

/// The tree is also the window of the browser's canvas: the canvas binds it to the
/// document's browser view and that view's drawing.
class MFCTreeView : public CCmdTarget, public ViewFrame {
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
    /// Its image: the index its kind has in the image list, -1 none.
    int image = -1;
    std::vector<Owner<Item>> children;
  };

  /// The browser's commands.
  static constexpr unsigned kCopyCommand = 33245;
  static constexpr unsigned kDeleteCommand = 33246;
  static constexpr unsigned kRenameCommand = 33247;
  static constexpr unsigned kUnloadFamilyCommand = 33315;
  static constexpr unsigned kButtonDeleteCommand = 32778;
  static constexpr unsigned kPropertiesCommand = 32779;
  /// The browser's context menus (each the items of its first sub-menu).
  static constexpr int kPopupMenu = 378;
  static constexpr int kViewportMenu = 421;
  static constexpr int kUnloadFamilyMenu = 395;
  /// The drag cursors of the drag image list.
  static constexpr int kDragNoCursor = 1;
  static constexpr int kDragCopyCursor = 2;

  explicit MFCTreeView(MFCDoc* doc);
  ~MFCTreeView() override;
  MFCDoc* GetDocument() const { return m_pDocument; }

  /// The browser's own view of the document (a view of view type 7), which the building
  /// module fills the tree for; invalid until the document names it.
  void setBrowserView(ElementId view) { m_browserView = view; }
  ElementId getBrowserViewId() const { return m_browserView; }
  /// That view (the canvas's, once there is one), or null while there is none or it is
  /// gone.
  DBView* getBrowserDBView() const;
  /// The browser opens, with undo off throughout: the canvas of the browser view is made
  /// (none without a view), takes the window state reserved for it, the tree is filled and
  /// the view brought up to date.
  void OnInitialUpdate();
  /// The canvas of the browser's window; null while the browser has no view.
  CanvasBase* getCanvasBase() const { return m_canvas.get(); }

  // --- ViewFrame: the browser's window as its canvas sees it ----------------------------------
  ADocument* getFrameDocument() const override;
  int getShowCommand() const override { return m_showCommand; }
  void setShowCommand(int command) override { m_showCommand = command; }
  const WindowRect& getFrameRect() const override { return m_frameRect; }
  void setFrameRect(const WindowRect& rect) override { m_frameRect = rect; }
  const WindowRect& getMainClientRect() const override;
  /// The title of the browser's document, as the document's windows show it.
  AString getFrameDocumentTitle() const override;
  /// The browser shows no projection: all zero.
  void getVisibleProjRect(double* leftBottom, double* rightTop) const override;
  /// The browser's frame closes once the running work is done.
  void destroyFrame() override;

  /// The commands reach the selected item's element first (a view, viewport, family or
  /// type): it answers them and their update as a pick of the whole element. Help, a tree
  /// being rebuilt or closing, a folder selected, offer nothing.
  bool OnCmdMsg(unsigned id, int code, void* extra) override;

  /// Adds an item as the last child of `parent` (a root item when null), with its kind's
  /// image.
  Item* addItem(Item* parent, const AString& label, int kind, ElementId id);
  /// The image of an item kind: the folders 1 to 8 have one each (0 to 7); -1 for any other.
  static int getItemImageIdx(int kind);
  /// The state image of a colour and line style: the swatches of the built-in blue,
  /// green, amber, red, grey and dark red in solid (-10) and dashed (-12) lines, from 1;
  /// -1 for a pair that has none.
  static int getStateImageIndex(ElementId colour, ElementId lineStyle);
  /// The first item, in tree order, with that data and kind; null when none.
  Item* getHandleFromDataAndType(int data, int kind) const;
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
  /// The journal line of the browser event replayed last, which the replay entries' reports
  /// name (0: none yet).
  void setReplayLine(int line) { m_replayLine = line; }
  void onLButtonDblClk(const AString& path);
  void onLClickStateImage(const AString& path);
  /// Renames the selected view or type to the trimmed text ("EditLabel"); 1 when renamed
  /// or under way (the label shows it), 0 when refused (a message says why) or unchanged.
  int endLabelEdit(const AString& text);

  // --- editing ---------------------------------------------------------------------------------
  /// Whether the document may be changed from the browser: it exists and is in no merge.
  bool allowDocChanges() const;
  /// Copies the selected view and opens the copy.
  void onCopy();
  /// Deletes the selected view, viewport or type, or unloads the selected family (asking
  /// first when that deletes instances); then the browser frame is the active one again.
  void onDelete();
  void onButtonDelete() { onDelete(); }
  /// Renames the selected item: a sheet through the sheet title dialog, anything else by
  /// editing its label (not while a journal plays: the label edit itself is replayed).
  void onRename();
  void onUpdateCopy(CCmdUI& ui) const;
  void onUpdateDelete(CCmdUI& ui) const;
  void onUpdateRename(CCmdUI& ui) const;
  void onUpdateUnloadFamily(CCmdUI& ui) const;
  void onUpdateButtonDelete(CCmdUI& ui) const { onUpdateDelete(ui); }

  /// Copies the view (its camera and what travels with it) with the first free "Copy of"
  /// name and gives it a drawing; returns the new view's id, invalid when the copy failed.
  /// With `ownTransaction` the copy is one undo transaction, aborted on any failure (and
  /// then nothing opens); with `openCopy` the copy is opened. Name ids 0 take the default
  /// formats.
  static ElementId makeCopyOfDBView(ElementId view, ADocument* doc, bool ownTransaction,
                                    bool openCopy, int firstNameId, int numberedNameId);
  /// The building module made the type: its item is selected (quietly) and, unless a
  /// journal plays, its label edit starts.
  void startRenameForNewSymbol(ElementId id);

  /// The tree's label edit begins on the item: allowed for views (sheets excluded) and
  /// types while changes are allowed and no context menu is up.
  bool onBeginLabelEdit(Item* item);
  /// The label edit ends with `text` (null: cancelled); `editHadFocus` is false when it
  /// ended by losing the focus, which renames nothing. The result of endLabelEdit, else 0.
  int onEndLabelEdit(const AString* text, bool editHadFocus = true);
  /// The item whose label is being edited, or null.
  Item* getEditedItem() const { return m_labelEditStarted ? m_pEditedItem : nullptr; }

  /// The context menu of an item: the element's own commands, then the browser's; empty for
  /// folders. `elementMenus` gives the items of an element's menu resource.
  CMenu buildContextMenu(const Item* item) const;
  /// The context menu is shown for the item and the command chosen (0: none) routed here.
  void doContextMenu(Item* item, unsigned chosen);
  bool isContextMenuUp() const { return m_contextMenuUp; }
  /// The menu resources the element's own context menu may name, by resource id; a menu
  /// not in the table is left out of the context menu.
  static void setElementMenu(int resourceId, std::vector<MenuItem> items);

  // --- dragging a view ---------------------------------------------------------------------------
  /// The user starts dragging the item: true when the drag began (isOkToDrag).
  bool onBeginDrag(Item* item);
  /// The pointer moves while dragging, over the tree's `item` (null: none) or, outside the
  /// tree, over `window` (null: none). The cursor and the highlighted target follow.
  void onDragMove(Item* item, CView* window);
  /// The button is released: the drag ends and, over a sheet item or a window showing a
  /// sheet, the dragged view is dropped there. True when it was placed.
  bool onDragEnd(Item* item, CView* window);
  bool isDragging() const { return m_dragging; }
  int getDragCursor() const { return m_dragCursor; }
  Item* getDropHighlight() const { return m_pDropHighlight; }

  /// The labels from the root down to the item, each preceded by ">>", the last one
  /// followed by ">>": ">>Views>>Floor Plans>>Level 1>>".
  static AString getItemPathFromHandle(const Item* item);
  /// The item a path names; null when the path is malformed or names no item (a journal
  /// may carry any text).
  Item* getHandleFromItemPath(const AString& path, bool* several = nullptr) const;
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
  bool isDeleteEnabled() const;
  bool isRenameAllowed(const Item* item, bool sheetsExcluded) const;
  bool isNameUniqueAmongSiblings(const Item* item, const AString& name) const;
  int renameType(Item* item, const AString& name);
  void renameSheet(Item* item);
  bool onDeleteDBView(ADocument* doc, ElementId id);
  bool onDeleteViewport(ADocument* doc, ElementId id);
  bool onDeleteSymbol(ADocument* doc, ElementId id);
  bool onDeleteFamily(ADocument* doc, ElementId id);
  static int countInstances(ADocument* doc, ElementId id, int kind);
  /// The sheet item under the tree's item, else the item of the sheet a window shows.
  Item* getTarget(Item* item) const;
  Item* isOkToDrop(CView* window) const;
  /// The item of a path while a journal plays, or null after the report.
  Item* itemOfReplayedPath(const AString& path, const wchar_t* action) const;
  static bool isSheetItem(const Item* item);
  /// The item after `item` in tree order whose parent is expanded (or that is a root).
  Item* nextVisibleAfter(const Item* item) const;
  void fill(bool shortUpdate);
  bool dropSelection(const AString& path);
  /// Makes the canvas of the browser view, leaving any view reserved for another window
  /// reserved.
  void makeCanvas();

  MFCDoc* m_pDocument;
  ElementId m_browserView;
  Owner<CanvasBase> m_canvas;
  int m_showCommand = ShowCommand::kShowNormal;
  WindowRect m_frameRect;
  std::vector<Owner<Item>> m_roots;
  Item* m_pSelected = nullptr;
  int m_replayLine = 0;
  Filler m_filler;
  bool m_updatesEnabled = true;
  bool m_updating = false;
  bool m_forceShortUpdate = false;
  bool m_closing = false;
  bool m_labelEditStarted = false;
  Item* m_pEditedItem = nullptr;
  bool m_contextMenuUp = false;
  bool m_dragging = false;
  int m_dragCursor = 0;
  Item* m_pDropHighlight = nullptr;
};
