/*
 * Lets a document be shown inside another program's window and lets it hold embedded objects of
 * its own. Two lists of raw pointers tie the parts together: client items are listed from
 * construction to destruction, in-place frames from a successful `OnCreate` to destruction.
 * Drawing, activation and the in-place test find their objects by searching these lists for a
 * document. Many framework calls are only recorded by name, while the item's state and active view
 * are tracked here.
 */
#include "shell/ole/MFCOleItems.h"

#include "frame/SystemServices.h"
#include "shell/document/MFCDoc.h"
#include "tarnel/Debug.h"

#include <algorithm>

namespace {

// The list does not own its items. As a function-local static it is built on first use, whatever
// the order in which other statics are initialized.
std::vector<MFCCntrItem*>& clientItems() {
  static std::vector<MFCCntrItem*> items;
  return items;
}

std::vector<const MFCIpFrame*>& inPlaceFrames() {
  static std::vector<const MFCIpFrame*> frames;
  return frames;
}

void record(const wchar_t* call) { recordSystemCall(AString(call)); }

// Serves as both the reported extent and the drawing window's extent; the two must agree for the
// drawing to fill the area the container reserves.
constexpr int kServerExtent = 3000;
// The framework's help commands.
constexpr unsigned kHelpFinder = 57667;
constexpr unsigned kHelpIndex = 57671;
constexpr unsigned kHelp = 57670;
constexpr unsigned kContextHelp = 57669;

} // namespace

// --- server item ---------------------------------------------------------------------------

MFCSrvrItem::MFCSrvrItem(MFCDoc* document, bool isLink) : m_document(document), m_isLink(isLink) {
  // The document is not owned and is used later without a check, so it must outlive the item.
  DBG_ASSERT_MSG(document, "a server item needs its document");
}

void MFCSrvrItem::Serialize(CArchive& ar) {
  // A link stores nothing: the linked file is the document.
  if (!m_isLink) m_document->Serialize(ar);
}

bool MFCSrvrItem::OnGetExtent(int aspect, OleSize& size) {
  // For any aspect other than content, `size` is left as the caller set it.
  if (aspect != DVASPECT_CONTENT) {
    record(L"COleServerItem::OnGetExtent");
    return false;
  }
  size = {kServerExtent, kServerExtent};
  return true;
}

bool MFCSrvrItem::OnDraw(OleDrawContext& dc, OleSize&) {
  // The anisotropic mode scales each axis on its own, so the 3000 by 3000 units stretch to
  // whatever rectangle the container gives.
  dc.mapMode = MM_ANISOTROPIC;
  dc.windowOrigin = {0, 0};
  dc.windowExtent = {kServerExtent, kServerExtent};
  // Only the oldest living item is drawn, covering 1000 of the 3000 units each way. Its answer is
  // ignored, and a document without items still counts as drawn.
  std::vector<MFCCntrItem*> items = getClientItems(m_document);
  if (!items.empty())
    items.front()->Draw(dc, OleRect{10, 10, 1010, 1010}, items.front()->m_drawAspect);
  return true;
}

// --- client item ---------------------------------------------------------------------------

MFCCntrItem::MFCCntrItem(MFCDoc* document) : m_document(document) {
  DBG_ASSERT_MSG(document, "an embedded object needs its document");
  // Items are appended, so `getClientItems` returns them in the order they were made.
  clientItems().push_back(this);
}

MFCCntrItem::~MFCCntrItem() { std::erase(clientItems(), this); }

// Returns a copy, so the shared list may change while a caller walks the result.
std::vector<MFCCntrItem*> getClientItems(const MFCDoc* document) {
  std::vector<MFCCntrItem*> result;
  for (MFCCntrItem* item : clientItems())
    if (item->GetDocument() == document) result.push_back(item);
  return result;
}

void MFCCntrItem::OnChange(int, unsigned) {
  record(L"COleClientItem::OnChange");
  // The null sender means that no view is left out of the update.
  m_document->updateAllViews(nullptr, 0, nullptr);
}

void MFCCntrItem::OnGetItemPosition(OleRect& rect) const { rect = {10, 10, 210, 210}; }

bool MFCCntrItem::OnChangeItemPosition(const OleRect&) {
  record(L"COleClientItem::OnChangeItemPosition");
  // The refusal matches `OnGetItemPosition`, which gives the same fixed rectangle every time.
  return false;
}

void MFCCntrItem::OnActivate(CView* view) {
  // One in-place active object per view: the one there is closed first.
  for (MFCCntrItem* other : getClientItems(m_document))
    if (other != this && other->IsInPlaceActive() && other->m_activeView == view) other->Close();
  record(L"COleClientItem::OnActivate");
  m_state = activeState;
  m_activeView = view;
}

void MFCCntrItem::OnDeactivateUI(bool) {
  record(L"COleClientItem::OnDeactivateUI");
  // Losing the user interface steps the item down to plain active. An inside-out object is then
  // hidden as well, which takes it to loaded and detaches it from its view.
  if (m_state == activeUIState) m_state = activeState;
  if (m_miscStatus & OLEMISC_INSIDEOUT) {
    record(L"COleClientItem::DoVerb OLEIVERB_HIDE");
    m_state = loadedState;
    m_activeView = nullptr;
  }
}

bool MFCCntrItem::CanActivate() const {
  // A project edited in place in a container activates nothing in place itself.
  if (isDocumentInPlaceActive(m_document)) return false;
  // An object shown as an icon has no content area to be edited in.
  return m_drawAspect != DVASPECT_ICON;
}

void MFCCntrItem::Close() {
  record(L"COleClientItem::Close");
  m_state = loadedState;
  m_activeView = nullptr;
}

void MFCCntrItem::Serialize(CArchive&) { record(L"COleClientItem::Serialize"); }

bool MFCCntrItem::Draw(OleDrawContext&, const OleRect&, int) {
  record(L"COleClientItem::Draw");
  return false;
}

// --- in-place frame ------------------------------------------------------------------------

MFCIpFrame::MFCIpFrame(MFCDoc* document) : m_document(document) {
  // The finder and index commands share one handler.
  onCommand(kHelpFinder, [this](unsigned) { onHelpFinder(); });
  onCommand(kHelpIndex, [this](unsigned) { onHelpFinder(); });
  onCommand(kHelp, [this](unsigned) { onHelp(); });
  onCommand(kContextHelp, [this](unsigned) { onContextHelp(); });
}

MFCIpFrame::~MFCIpFrame() {
  // The frame leaves the list before its window is destroyed, so a query made during the teardown
  // no longer counts it.
  std::erase(inPlaceFrames(), this);
  DestroyWindow();
}

int MFCIpFrame::OnCreate(CWnd* parent) {
  record(L"COleIPFrameWnd::OnCreate");
  // -1 tells the framework that creation failed. The frame is listed only at the end, so a failed
  // one never makes its document look active in place.
  if (!Create(AString(L"MFCIpFrame"), AString(), parent)) return -1;
  if (!m_resizeBar.Create(AString(L"COleResizeBar"), AString(), this, AFX_IDW_RESIZE_BAR, true))
    return -1;
  // The drag-and-drop service is missing, so registering the drop target fails; the frame
  // works without it.
  record(L"COleDropTarget::Register");
  m_dropTargetRegistered = false;
  inPlaceFrames().push_back(this);
  return 0;
}

bool MFCIpFrame::OnCreateControlBars(CFrameWnd* containerFrame, CFrameWnd*) {
  // The toolbar's commands reach the project through its owner, this frame.
  m_toolBarOwner = this;
  // The container's frame is needed as the toolbar's parent. The owner is already set by then and
  // stays set when this fails.
  if (!containerFrame || !containerFrame->IsWindow()) return false;
  if (!m_toolBarWindow.Create(AString(L"ToolbarWindow32"), AString(), containerFrame,
                              AFX_IDW_TOOLBAR, true))
    return false;
  m_toolBar.buttons() = {
      {57635, AString(L"Cut")}, {57634, AString(L"Copy")}, {57637, AString(L"Paste")}};
  record(L"CFrameWnd::DockControlBar");
  return true;
}

void MFCIpFrame::onHelpFinder() { record(L"WinHelp HELP_FINDER"); }
void MFCIpFrame::onHelp() { record(L"WinHelp HELP_CONTEXT"); }
void MFCIpFrame::onContextHelp() { record(L"WinHelp HELP_CONTEXTPOPUP"); }

// A frame stays listed until its destructor runs, even if its window is already gone, hence the
// extra window test.
bool isDocumentInPlaceActive(const MFCDoc* document) {
  return std::ranges::any_of(inPlaceFrames(), [document](const MFCIpFrame* frame) {
    return frame->GetDocument() == document && frame->IsWindow();
  });
}
