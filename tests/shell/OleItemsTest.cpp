/*
 * Checks how a document's OLE items and in-place frame behave when the object services are not
 * there: calls meant for the services go into a list of recorded system calls, and the methods
 * return fixed answers. MFCSrvrItem supplies the extent and drawing of the document, while
 * MFCCntrItem objects are activated in a view. An MFCIpFrame on the same document keeps its items
 * from being activated for as long as it exists. The list keeps growing until it is cleared, so
 * tests clear it before the step they want to examine.
 */
#include "frame/SystemServices.h"
#include "shell/document/CArchive.h"
#include "shell/document/MFCDoc.h"
#include "shell/ole/MFCOleItems.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Matches the whole text of a call, among those made since the list was last cleared.
bool recorded(const wchar_t* call) {
  for (const AString& c : getRecordedSystemCalls())
    if (c == AString(call)) return true;
  return false;
}

class OleItemsTest : public ::testing::Test {
protected:
  void SetUp() override { clearRecordedSystemCalls(); }
  // Items take the bare pointer. They are locals of the tests, so they are gone before the fixture
  // frees the document.
  std::unique_ptr<MFCDoc> doc = std::make_unique<MFCDoc>();
};

// What each entry point answers without the object services, and what it records.
TEST_F(OleItemsTest, EntryPointsRecordTheirCallAndAnswerAsWithoutTheService) {
  MFCSrvrItem server(doc.get());
  MFCCntrItem item(doc.get());
  struct Case {
    const char* name;
    std::function<bool()> call;
    bool answer;
    const wchar_t* recordedCall; // null: nothing reaches the services
  };
  // The cases share these three by reference. What "server draw" sets in dc is still there for the
  // checks after the loop.
  OleSize size;
  OleRect rect;
  OleDrawContext dc;
  const Case cases[] = {
      {"content extent", [&] { return server.OnGetExtent(DVASPECT_CONTENT, size); }, true, nullptr},
      {"icon extent", [&] { return server.OnGetExtent(DVASPECT_ICON, size); }, false,
       L"COleServerItem::OnGetExtent"},
      {"thumbnail extent", [&] { return server.OnGetExtent(DVASPECT_THUMBNAIL, size); }, false,
       L"COleServerItem::OnGetExtent"},
      {"server draw", [&] { return server.OnDraw(dc, size); }, true, L"COleClientItem::Draw"},
      {"item draw", [&] { return item.Draw(dc, rect, DVASPECT_CONTENT); }, false,
       L"COleClientItem::Draw"},
      {"change position",
       [&] {
         return item.OnChangeItemPosition({0, 0, 5, 5});
       },
       false, L"COleClientItem::OnChangeItemPosition"},
      {"can activate", [&] { return item.CanActivate(); }, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearRecordedSystemCalls();
    EXPECT_EQ(c.call(), c.answer);
    // A null entry asks for an empty list, which is stricter than the absence of one particular
    // call.
    if (c.recordedCall)
      EXPECT_TRUE(recorded(c.recordedCall));
    else
      EXPECT_TRUE(getRecordedSystemCalls().empty());
  }

  // The content is 3000 x 3000 and the drawing maps that extent onto the context.
  OleSize content;
  ASSERT_TRUE(server.OnGetExtent(DVASPECT_CONTENT, content));
  EXPECT_EQ(content, (OleSize{3000, 3000}));
  EXPECT_EQ(dc.mapMode, MM_ANISOTROPIC);
  EXPECT_EQ(dc.windowExtent, (OleSize{3000, 3000}));
  item.OnGetItemPosition(rect);
  // The change to {0, 0, 5, 5} was refused in the cases above, so the item still reports a square
  // of 200 a side with its corner at (10, 10).
  EXPECT_EQ(rect, (OleRect{10, 10, 210, 210}));

  // A change updates every view of the document.
  int updates = doc->getUpdateAllViewsCount();
  item.OnChange(1, 0);
  EXPECT_EQ(doc->getUpdateAllViewsCount(), updates + 1);

  // An object shown as an icon is not activated in place.
  item.m_drawAspect = DVASPECT_ICON;
  EXPECT_FALSE(item.CanActivate());
}

TEST_F(OleItemsTest, OneObjectIsInPlaceActivePerViewAndInsideOutOnesHideOnDeactivation) {
  MFCCntrItem first(doc.get()), second(doc.get()), elsewhere(doc.get());
  // Made-up addresses that serve to tell two views apart; nothing may read through them.
  auto* view = reinterpret_cast<CView*>(0x10);
  auto* otherView = reinterpret_cast<CView*>(0x20);
  first.OnActivate(view);
  elsewhere.OnActivate(otherView);
  // Activating second in the same view closes first. The object in the other view was activated in
  // between, to show that the rule goes by view and not by document.
  second.OnActivate(view);
  EXPECT_FALSE(first.IsInPlaceActive());
  EXPECT_TRUE(second.IsInPlaceActive());
  EXPECT_TRUE(elsewhere.IsInPlaceActive()) << "another view keeps its object";
  EXPECT_TRUE(recorded(L"COleClientItem::Close"));

  // An object that is not inside-out stays active when its interface goes; one that is hides.
  second.OnDeactivateUI(false);
  EXPECT_TRUE(second.IsInPlaceActive());
  // This status flag decides the outcome: second, without it, stayed active after the same call.
  elsewhere.m_miscStatus = OLEMISC_INSIDEOUT;
  clearRecordedSystemCalls();
  elsewhere.OnDeactivateUI(false);
  EXPECT_FALSE(elsewhere.IsInPlaceActive());
  EXPECT_TRUE(recorded(L"COleClientItem::DoVerb OLEIVERB_HIDE"));
  // Closing or hiding an item does not take it out of the document, so the three are still listed.
  EXPECT_EQ(getClientItems(doc.get()).size(), 3u);
}

TEST_F(OleItemsTest, AProjectEditedInPlaceActivatesNoObjectAndItsFrameHoldsItsBars) {
  MFCCntrItem item(doc.get());
  CFrameWnd container;
  ASSERT_TRUE(container.Create(AString(L"Container"), AString()));
  {
    MFCIpFrame frame(doc.get());
    EXPECT_FALSE(frame.OnCreateControlBars(nullptr, nullptr)) << "no container frame";
    ASSERT_EQ(frame.OnCreate(&container), 0);
    EXPECT_TRUE(frame.resizeBar().IsWindowVisible());
    EXPECT_EQ(frame.resizeBar().GetDlgCtrlID(), AFX_IDW_RESIZE_BAR);
    // The registration is attempted and recorded, but without the service it does not take effect.
    EXPECT_FALSE(frame.isDropTargetRegistered());
    EXPECT_TRUE(recorded(L"COleDropTarget::Register"));
    // The same item can be activated again after the block, once the frame has been destroyed.
    EXPECT_FALSE(item.CanActivate());

    ASSERT_TRUE(frame.OnCreateControlBars(&container, nullptr));
    EXPECT_EQ(frame.toolBarOwner(), &frame);
    // The toolbar's window is a child of the container's frame, while its owner stays the in-place
    // frame.
    EXPECT_EQ(frame.toolBarWindow().GetParent(), &container);
    EXPECT_EQ(frame.toolBarWindow().GetDlgCtrlID(), AFX_IDW_TOOLBAR);

    clearRecordedSystemCalls();
    // 57670 is MFC's ID_HELP, sent here straight through the command route without a window
    // message.
    frame.OnCmdMsg(57670, 0, nullptr);
    EXPECT_TRUE(recorded(L"WinHelp HELP_CONTEXT"));
  }
  EXPECT_TRUE(item.CanActivate()) << "the frame closed";
}

// Only the embedded item stores the document; a link stores nothing.
TEST_F(OleItemsTest, OnlyTheEmbeddedItemStoresTheDocument) {
  CArchive linked(CArchive::store);
  // The true makes this item a link. It writes nothing into the storing archive, so the buffer
  // stays at 0 bytes.
  MFCSrvrItem(doc.get(), true).Serialize(linked);
  EXPECT_EQ(linked.getBuffer().size(), 0u);
}

} // namespace
