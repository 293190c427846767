// A style overrider set in the document's graphics manager (the merge's colours) reaches
// every element drawn: the colour and line style it answers go with the element's lines,
// the colour shows on the surface, and its highlight flag is set for the pre-highlight.

#include "canvas/CanvasTestKit.h"

#include "canvas/Editor.h"
#include "canvas/Selection.h"
#include "views/GraphicsMgr.h"
#include "vospin/ADC.h"
#include "vospin/ViewDisplayMgr.h"

#include <map>

namespace {

class PreTool : public Editor {
public:
  int statusPrompt() override { return 0; }
  Selection* getSelectionToHilite(bool) override { return nullptr; }
  Selection* getSelectionToPreHilite() override { return &pre; }
  Selection pre;
};

/// Colours one element red and dashed, marks the pre-highlighted one green, and leaves the
/// rest as they are; it notes what it was asked.
class Recolour : public StyleOverrider {
public:
  StyleOverridingInfo* getOverridingInfo(const AObject* view, ElementId id,
                                         bool highlight) override {
    asked[id] = highlight;
    views.push_back(view);
    auto* info = new StyleOverridingInfo;
    if (highlight) {
      info->m_colorId = ElementId(-53);
    } else if (id == red) {
      info->m_colorId = ElementId(-52);
      info->m_lineStyleId = ElementId(-12);
      info->m_perView = 1;
    }
    return info;
  }
  ElementId red;
  std::map<ElementId, bool> asked;
  std::vector<const AObject*> views;
};

class StyleOverrideDrawTest : public CanvasKitTest {
protected:
  StyleOverrideDrawTest() {
    m_a = addMovable(m_doc, 0, 0, true);
    m_b = addMovable(m_doc, 2, 1, true);
    m_recolour.red = m_a->id();
  }
  ~StyleOverrideDrawTest() override {
    m_doc->getGraphicsMgr()->m_pStyleOverrider = nullptr;
    getDocEditMgr()->abortEditors(nullptr);
  }
  /// Draws the canvas into `dc` as its window does when it paints.
  void draw(ADC* dc) { m_canvas->onDraw(2, dc); }
  DCLine lineOf(const ADC& dc, ElementId id) const {
    for (const DCLine& l : dc.getLines())
      if (l.m_element == id) return l;
    ADD_FAILURE() << "nothing drawn for " << id.asInt();
    return DCLine();
  }

  MovableElem* m_a = nullptr;
  MovableElem* m_b = nullptr;
  Recolour m_recolour;
};

TEST_F(StyleOverrideDrawTest, TheOverridersAnswerGoesWithEachElementsLines) {
  {
    ADC dc;
    draw(&dc);
    EXPECT_FALSE(lineOf(dc, m_a->id()).m_colorId.isValid())
        << "without an overrider nothing is overridden";
    EXPECT_FALSE(lineOf(dc, m_a->id()).m_hasColour);
  }
  m_doc->getGraphicsMgr()->m_pStyleOverrider = &m_recolour;
  m_canvas->redrawRequest(1);
  ADC dc;
  draw(&dc);
  const DCLine a = lineOf(dc, m_a->id()), b = lineOf(dc, m_b->id());
  EXPECT_EQ(a.m_colorId, ElementId(-52));
  EXPECT_EQ(a.m_lineStyleId, ElementId(-12));
  EXPECT_EQ(a.m_perView, 1);
  ASSERT_TRUE(a.m_hasColour) << "the built-in red is known to the style tables";
  EXPECT_EQ(ADC::lineColour(0x00FFFFFF, a, false), a.m_colour & 0x00FFFFFFu);
  EXPECT_NE(ADC::lineColour(0x00FFFFFF, a, false), ADC::lineColour(0x00FFFFFF, b, false));
  EXPECT_FALSE(b.m_colorId.isValid()) << "an element the overrider leaves alone";
  EXPECT_FALSE(b.m_hasColour);
  ASSERT_FALSE(m_recolour.views.empty());
  EXPECT_EQ(m_recolour.views.front(), static_cast<const AObject*>(m_view))
      << "asked with the view drawn";
  EXPECT_FALSE(m_recolour.asked[m_a->id()]);
}

TEST_F(StyleOverrideDrawTest, ThePreHighlightedElementIsAskedWithTheHighlightFlag) {
  m_doc->getGraphicsMgr()->m_pStyleOverrider = &m_recolour;
  auto* tool = new PreTool;
  startTool(tool, 32776);
  tool->pre.addSelected(m_b->id(), m_view->id());
  m_canvas->redrawRequest(1);
  ADC dc;
  draw(&dc);
  EXPECT_TRUE(m_recolour.asked[m_b->id()]);
  EXPECT_FALSE(m_recolour.asked[m_a->id()]);
  bool green = false;
  for (const DCLine& l : dc.getLines())
    if (l.m_element == m_b->id() && l.m_colorId == ElementId(-53)) green = true;
  EXPECT_TRUE(green);
}

} // namespace
