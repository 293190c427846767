/*
 * Feeds the document's line patterns to the named-list editor and stores the edited rows back. An
 * iterator turns each table entry into a row with its own copy of the pattern, so editing does not
 * touch the document until a row is applied. Clearing the table and applying the rows are separate
 * steps, and the id kept in each row links the two. New and edited patterns both pass through the
 * properties dialog.
 */
#include "grid/LineStyleColGridSource.h"

#include "dialogs/StdMessage.h"
#include "grid/LineStyleCell.h"
#include "grid/LineStylePropDlg.h"
#include "model/ADocument.h"
#include "tarnel/Debug.h"
#include "vospin/LineStyleTable.h"
#include "vospin/StyleSettings.h"

namespace {

constexpr int kNewName = 10230;
constexpr unsigned kCannotShow = 38603;

class LineStyleRowIter : public ColGridRowIterator {
public:
  // The ids are copied once here, so the list walked stays fixed, while the pattern data is looked
  // up in the document at each current().
  explicit LineStyleRowIter(ADocument* doc)
      : m_pDoc(doc), m_ids(doc->getStyleSettings().getLineStyleTable().getIds()) {}
  bool atEnd() const override { return m_index >= m_ids.size(); }
  void next() override { ++m_index; }
  // Each call allocates a new row that the caller owns. The iterator must not be at its end.
  ColGridRow* current() const override {
    const LineStyleTable& table = m_pDoc->getStyleSettings().getLineStyleTable();
    LineStyle style;
    const bool found = table.getLineStyle(m_ids[m_index], &style);
    DBG_ASSERT_MSG(found, "a listed line pattern has its data");
    // The id is set explicitly because applyToDocument() stores the row under it.
    style.setId(m_ids[m_index]);
    return new LineStyleRow(style);
  }

private:
  ADocument* m_pDoc;
  Arr<LineStyleId> m_ids;
  int m_index = 0;
};

} // namespace

bool lineStyleFitsGrid(const LineStyle& style) {
  const Arr<LineSegment>& segments = style.getSegments();
  if (segments.size() > LineStyleGrid::kRows) return false;
  for (int i = 0; i < segments.size(); ++i) {
    const LineSegmentType t = segments[i].getType();
    const bool line = t == LineSegmentType::Dash || t == LineSegmentType::Dot;
    // Counting from 0, even indexes need a dash or dot and odd ones a space. Dash, space, dot
    // passes; dash, dot fails at index 1. A pattern without segments passes.
    if (i % 2 == 0 ? !line : t != LineSegmentType::Space) return false;
  }
  return true;
}

// The cell gets no text: the control id selects LineStyleCell, which finds the pattern through the
// row itself. That control must have been registered by registerCellControls().
void LineStyleRow::fillValueStyle(ADocument*, GridStyle& style) {
  style.setControl(LineStyleCell::kControlId).setReadOnly(true);
}

bool LineStyleRow::edit(ADocument* doc) {
  if (!lineStyleFitsGrid(m_style)) {
    // Editing it in 20 rows of alternating lines and spaces would cut it.
    stdMessageBox(kCannotShow, m_style.getName(), MB_OK);
    return false;
  }
  LineStylePropDlg dialog(doc, m_style, nullptr);
  if (dialog.doModal() != IDOK) return false;
  // Only OK replaces the row's pattern; on Cancel the dialog's copy is dropped and false tells the
  // caller nothing changed.
  m_style = dialog.getLineStyle();
  return true;
}

void LineStyleRow::applyToDocument(ADocument* doc) {
  doc->getStyleSettingsForWrite()->getLineStyleTableForWrite().addLineStyle(
      m_style, m_style.getId(), nullptr);
}

void LineStyleColGridSource::createRowIterator(ColGridRowIterator** iterator) {
  // An iterator left from an earlier call is freed first, so the pointer passed in must be null or
  // own a heap object.
  delete *iterator;
  *iterator = new LineStyleRowIter(m_pDoc);
}

void LineStyleColGridSource::registerCellControls(ColGrid& grid) {
  grid.registerControl(LineStyleCell::kControlId, std::make_unique<LineStyleCell>(&grid));
}

void LineStyleColGridSource::clearTable() {
  m_pDoc->getStyleSettingsForWrite()->getLineStyleTableForWrite().clear();
  m_pDoc->onStylesChanged();
}

ColGridRow* LineStyleColGridSource::createNewRow() {
  LineStyle pattern;
  // The new pattern carries a default id, belonging to no listed pattern, until it is stored.
  pattern.setId(LineStyleId());
  pattern.setName(AString::loadString(kNewName));
  LineStylePropDlg dialog(m_pDoc, pattern, nullptr);
  if (dialog.doModal() != IDOK) return nullptr;
  return new LineStyleRow(dialog.getLineStyle());
}

ColGridSource* createLineStyleColGridSource(ADocument* doc) {
  return new LineStyleColGridSource(doc);
}
