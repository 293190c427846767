// The drawing an export writes into, and instance nodes: every call reaches the exporter's
// drawing (or the current one) with its arguments; instances place their symbol's nodes.

#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "tarnel/Persistence.h"
#include "vospin/Drawer.h"
#include "vospin/Exporter.h"
#include "vospin/GCurve.h"
#include "vospin/GInstance.h"
#include "vospin/GRep.h"
#include "vospin/GView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

Trf translation(const Vec3& by) { return Trf({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, by); }

// Symbols by number in a table the test owns.
std::vector<GRep*> s_symbols;

// The symbol reference is used as an index into s_symbols, so a test fills that table before
// anything is drawn, exported or measured through an instance. The table holds plain pointers and
// owns nothing: the symbols must outlive their entries.
class TableInfo : public InstInfoBase {
  DECLARE_SERIAL(TableInfo)
public:
  TableInfo() = default;
  Owner<InstInfoBase> copy() const override { return Owner<InstInfoBase>(new TableInfo(*this)); }
  // A negative reference or one past the end gives null, which stands for "no such symbol". With
  // one symbol in the table, reference 0 finds it and reference 3 gives null.
  GRep* getSymbolGRep(const DBView*) const override {
    int i = getSymbolRef();
    return i >= 0 && i < static_cast<int>(s_symbols.size()) ? s_symbols[static_cast<size_t>(i)]
                                                            : nullptr;
  }
  void getSymbolName(AString* out) const override { *out = AString("symbol"); }
};
IMPLEMENT_SERIAL(TableInfo, InstInfoBase)
ADDTable TableInfo::describe() { return ADDTable(1); }

// The symbol and the placement are set before the information is moved into the instance, because
// the local owner is empty after that.
Owner<GInstance> placed(int symbol, const Vec3& at) {
  Owner<InstInfoBase> info(new TableInfo);
  info->setSymbolRef(symbol);
  info->setTrf(translation(at));
  return Owner<GInstance>(new GInstance(std::move(info)));
}

TEST(ExportDrawing, EveryCallReachesTheDrawingWithItsArguments) {
  ExportRecord record;
  // The exporter below is given no drawing of its own, so its calls land in this record for as
  // long as the scope object lives.
  ScopedExportDrawing current(&record);
  GView view;
  Exporter exporter(&view, nullptr, 3, true);
  // The view settings go in before exportResetSave, whose recorded text includes the exporter's
  // direction, origin and solid switch. The category set here shows up later, as the first
  // argument of the exported line.
  exporter.setProjDir({0, -1, 0});
  exporter.setProjOrig({1, 2, 3});
  exporter.setSolid(true);
  exporter.setCurrentCategory(ElementId(-2000011));
  exportStartSave(1, {0, -1, 0}, true);
  exportResetSave(true, true, exporter, {0, 0, 0}, {7, 5, 0}, ElementId(12));
  exportPushTransform(exporter, translation({10, 0, 0}));
  // Exported between push and pop, the line is recorded in moved coordinates: (0, 0, 0) to (1, 0,
  // 0) under a shift of 10 along x becomes (10, 0, 0) to (11, 0, 0).
  GLine({0, 0, 0}, {1, 0, 0}).exportTo(exporter);
  exportPopTransform(exporter);
  exportCreateViewport(exporter, {1.2, 1.15, 0}, 0.32, 0.42, {0, 0, 0}, {3, 4, 0}, 32,
                       ElementId(12));
  // Comparing the whole list checks the order of the calls as well as their arguments, and that no
  // further call was recorded.
  EXPECT_EQ(record.getCallTexts(),
            (std::vector<std::string>{
                "exportStartSave(1, (0, -1, 0), true)",
                "exportResetSave(true, true, [view type 3, projected true, direction (0, -1, 0), "
                "origin (1, 2, 3), "
                "solid true], (0, 0, 0), (7, 5, 0), 12)",
                "exportPushTransform(origin (10, 0, 0))",
                "exportLine(-2000011, 0, (10, 0, 0), (11, 0, 0))",
                "exportPopTransform()",
                "exportCreateViewport((1.2, 1.15, 0), 0.32, 0.42, (0, 0, 0), (3, 4, 0), 32, 12)",
            }));
  ASSERT_EQ(record.getViewports().size(), 1u);
  EXPECT_EQ(record.getViewports()[0].m_viewId, ElementId(12));
  EXPECT_EQ(exporter.getRecord(), &record)
      << "an exporter without a drawing writes into the current one";
}

TEST(ExportDrawing, AnExportersOwnDrawingComesFirstAndWithoutAnyNothingIsWritten) {
  ExportRecord current, own;
  GView view;
  {
    ScopedExportDrawing scope(&current);
    Exporter exporter(&view, nullptr, 3, true, &own);
    // The line and the reset are given the exporter, so both go to its own drawing and make its
    // count 2. Starting a save takes no exporter, which leaves the current drawing with that one
    // call.
    GLine({0, 0, 0}, {1, 0, 0}).exportTo(exporter);
    exportResetSave(false, false, exporter, {0, 0, 0}, {1, 1, 0}, ElementId(4));
    exportStartSave(0, {0, 0, 1}, true); // no exporter: the current drawing
    EXPECT_EQ(own.getCalls().size(), 2u);
    ASSERT_EQ(current.getCalls().size(), 1u);
    EXPECT_EQ(current.getCalls()[0].m_name, "exportStartSave");
  }
  EXPECT_EQ(getCurrentExportDrawing(), nullptr) << "the scope gives the previous drawing back";
  // The scope has ended and this exporter has no drawing of its own, so the four calls below have
  // nowhere to write. They must still run through without failing, the push and pop pair included.
  Exporter none(&view, nullptr, 3, true);
  exportStartSave(0, {0, 0, 1}, true);
  GLine({0, 0, 0}, {1, 0, 0}).exportTo(none);
  exportPushTransform(none, translation({1, 0, 0}));
  exportPopTransform(none);
  EXPECT_EQ(none.getDrawing(), nullptr);

  // A pop that was never pushed is refused and records nothing.
  ScopedThrowingCrashHandler crash;
  Exporter exporter(&view, nullptr, 3, true, &own);
  size_t before = own.getCalls().size();
  // The handler set up above turns the crash report into an exception that can be caught here. The
  // count taken beforehand shows that the refusal comes before anything is recorded.
  EXPECT_THROW(exportPopTransform(exporter), DbgCrashException);
  EXPECT_EQ(own.getCalls().size(), before);
}

TEST(GInstance, PlacesItsSymbolsNodesWhenDrawnExportedAndMeasured) {
  GRep symbol;
  symbol.setElementId(ElementId(99));
  symbol.addNode(Owner<GNode>(new GLine({0, 0, 0}, {1, 0, 0})));
  // Reference 0 now finds this symbol. It lives on the stack, so the table has to be emptied
  // before the test returns.
  s_symbols = {&symbol};
  GRep host;
  host.setElementId(ElementId(5));
  host.addNode(placed(0, {10, 0, 0}));
  host.addNode(placed(0, {0, 10, 0}));
  host.addNode(placed(3, {0, 0, 10})); // no such symbol: nothing

  GView view;
  DrawRecord drawn;
  host.draw(Drawer(&view, 3, nullptr, Drawer::kAnyObjectType, &drawn));
  ASSERT_EQ(drawn.getCurves().size(), 2u);
  EXPECT_EQ(drawn.getCurves()[0].m_element, ElementId(5)) << "drawn for the element that places it";
  EXPECT_EQ(drawn.getCurves()[0].m_start, (Vec3{10, 0, 0}));
  EXPECT_EQ(drawn.getCurves()[1].m_end, (Vec3{1, 10, 0}));
  // A depth of zero shows that the placements were taken off the view's transform stack again
  // after drawing.
  EXPECT_EQ(view.getModelTrfDepth(), 0);

  ExportRecord record;
  host.exportTo(Exporter(&view, nullptr, 3, true, &record));
  ASSERT_EQ(record.getCurves().size(), 2u);
  EXPECT_EQ(record.getCurves()[1].m_start, (Vec3{0, 10, 0}));
  EXPECT_EQ(record.getPushCount(), record.getPopCount());

  Outline box;
  host.addToBox(box);
  // The placed lines run from (10, 0, 0) to (11, 0, 0) and from (0, 10, 0) to (1, 10, 0), which
  // gives this box. The third instance would have raised the top to z = 10 if a missing symbol
  // counted.
  EXPECT_EQ(box.getMin(), (Vec3{0, 0, 0}));
  EXPECT_EQ(box.getMax(), (Vec3{11, 10, 0}));

  // The information travels with a copy of the graphics.
  Owner<GRep> copy = copyObjectAs<GRep>(host);
  ASSERT_TRUE(copy);
  auto* instance = dynamic_cast<GInstance*>(copy->getNode(1));
  ASSERT_NE(instance, nullptr);
  ASSERT_NE(instance->getInfo(), nullptr);
  // The copy has an information object of its own, yet both refer to symbol 0 by number and
  // therefore find the same GRep.
  EXPECT_NE(instance->getInfo(), dynamic_cast<GInstance*>(host.getNode(1))->getInfo());
  EXPECT_EQ(instance->getTrf(), translation({0, 10, 0}));
  EXPECT_EQ(instance->getSymbolGRep(nullptr), &symbol);
  // Drops the pointer to the local symbol before that symbol is destroyed.
  s_symbols.clear();
}

} // namespace
