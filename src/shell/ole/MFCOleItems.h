/// \file MFCOleItems.h
/// The three pieces of object linking and embedding the shell keeps: the server item of a
/// project embedded in another program (`MFCSrvrItem`), the frame a project is edited in
/// when a container activates it in place (`MFCIpFrame`) and the client item of an object
/// embedded in a project (`MFCCntrItem`). The object services themselves are missing on
/// this platform: every call that would reach them is recorded (`getRecordedSystemCalls`)
/// and answered as the system answers without them, while the shell's own settings (the
/// extents, the item position, one in-place item per view) hold as they are.
#pragma once

#include "frame/Resources.h"
#include "frame/WinApp.h"
#include "tarnel/AString.h"

#include <vector>

class CArchive;
class CView;
class MFCDoc;

/// A rectangle in the units of its use (device or HIMETRIC).
struct OleRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const OleRect&) const = default;
};
struct OleSize {
  int cx = 0, cy = 0;
  bool operator==(const OleSize&) const = default;
};

// Aspects, verbs and misc status bits of embedded objects.
constexpr int DVASPECT_CONTENT = 1;
constexpr int DVASPECT_THUMBNAIL = 2;
constexpr int DVASPECT_ICON = 4;
constexpr int DVASPECT_DOCPRINT = 8;
constexpr int OLEIVERB_HIDE = -3;
constexpr unsigned OLEMISC_INSIDEOUT = 0x80;
constexpr unsigned AFX_IDW_TOOLBAR = 0xE800;
constexpr unsigned AFX_IDW_RESIZE_BAR = 59395;
/// The in-place toolbar's resource.
constexpr unsigned kInPlaceToolBarResource = 5;

/// A drawing context the server item draws into: the mapping it was given.
struct OleDrawContext {
  int mapMode = 1; ///< MM_TEXT
  OleSize windowOrigin;
  OleSize windowExtent;
};
constexpr int MM_ANISOTROPIC = 8;

/// The server item: the project as an object embedded (or linked) in another program.
class MFCSrvrItem {
public:
  /// For its document; `isLink` marks a linked (not embedded) item.
  explicit MFCSrvrItem(MFCDoc* document, bool isLink = false);
  MFCDoc* GetDocument() const { return m_document; }
  bool IsLinkedItem() const { return m_isLink; }

  /// Only the document's embedded item stores or reads the whole document.
  void Serialize(CArchive& ar);
  /// The content is 3000 x 3000 HIMETRIC; other aspects have no extent of their own.
  bool OnGetExtent(int aspect, OleSize& size);
  /// Maps 3000 x 3000 onto the context and draws the document's first embedded object in
  /// 10, 10 to 1010, 1010.
  bool OnDraw(OleDrawContext& dc, OleSize& size);

private:
  MFCDoc* m_document;
  bool m_isLink;
};

/// The client item of an object embedded in a project. It belongs to its document's list of
/// embedded objects from construction to destruction.
class MFCCntrItem {
public:
  enum State { emptyState, loadedState, openState, activeState, activeUIState };

  explicit MFCCntrItem(MFCDoc* document);
  ~MFCCntrItem();
  MFCCntrItem(const MFCCntrItem&) = delete;
  MFCCntrItem& operator=(const MFCCntrItem&) = delete;

  MFCDoc* GetDocument() const { return m_document; }
  State GetItemState() const { return m_state; }
  /// The view the item is active in (null when not in-place active).
  CView* GetActiveView() const { return m_activeView; }
  bool IsInPlaceActive() const { return m_state == activeState || m_state == activeUIState; }
  int m_drawAspect = DVASPECT_CONTENT;
  /// The object's misc status for its aspect.
  unsigned m_miscStatus = 0;

  /// Every view of the document is updated after the framework's handling.
  void OnChange(int notification, unsigned parameter);
  /// 10, 10 to 210, 210.
  void OnGetItemPosition(OleRect& rect) const;
  /// The object server is missing, so the new position reaches no object: false.
  bool OnChangeItemPosition(const OleRect& rect);
  /// Closes the document's other item in-place active in `view`, then activates this one.
  void OnActivate(CView* view);
  /// Deactivates the user interface; an inside-out object is hidden too.
  void OnDeactivateUI(bool undoable);
  /// False while the document is itself edited in place in a container, or for an icon.
  bool CanActivate() const;
  /// Closes the object (recorded); the item is loaded again.
  void Close();
  /// Stores nothing of its own: the object's storage belongs to the missing services.
  void Serialize(CArchive& ar);
  /// Draws the object (recorded); false, there is no object server to draw it.
  bool Draw(OleDrawContext& dc, const OleRect& rect, int aspect);

private:
  MFCDoc* m_document;
  State m_state = loadedState;
  CView* m_activeView = nullptr;
};

/// The document's embedded objects, oldest first.
std::vector<MFCCntrItem*> getClientItems(const MFCDoc* document);

/// The frame a project is edited in, in place inside a container. While it is created the
/// document is in-place active.
class MFCIpFrame : public CFrameWnd {
public:
  explicit MFCIpFrame(MFCDoc* document);
  ~MFCIpFrame() override;

  /// Creates the frame, its visible resize bar and registers its drop target: 0, or -1.
  int OnCreate(CWnd* parent);
  /// Owns the in-place toolbar and puts it at the top of the container's frame; false when
  /// there is no container frame to hold it or its resource does not load.
  bool OnCreateControlBars(CFrameWnd* containerFrame, CFrameWnd* containerDocumentFrame);

  MFCDoc* GetDocument() const { return m_document; }
  CWnd& resizeBar() { return m_resizeBar; }
  /// The in-place toolbar and its window in the container's frame.
  const CToolBar& toolBar() const { return m_toolBar; }
  CWnd& toolBarWindow() { return m_toolBarWindow; }
  CWnd* toolBarOwner() const { return m_toolBarOwner; }
  bool isDropTargetRegistered() const { return m_dropTargetRegistered; }

private:
  void onHelpFinder();
  void onHelp();
  void onContextHelp();

  MFCDoc* m_document;
  CToolBar m_toolBar;
  CWnd m_toolBarWindow;
  CWnd* m_toolBarOwner = nullptr;
  bool m_dropTargetRegistered = false;
  CWnd m_resizeBar;
};

/// Whether the document is edited in place in a container (a created in-place frame).
bool isDocumentInPlaceActive(const MFCDoc* document);
