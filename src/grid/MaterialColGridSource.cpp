// The render-style list. OK rewrites the whole table: cleared, then every row stored under
// its own id (a new row's -1 takes a new id), in list order.

#include "grid/MaterialColGridSource.h"

#include "dialogs/MaterialPropDlg.h"
#include "model/ADocument.h"
#include "tarnel/Debug.h"
#include "vospin/ColorTable.h"
#include "vospin/MaterialTable.h"
#include "vospin/StyleSettings.h"

#include "grid-kit/GridStyle.h"

namespace {
constexpr int kNewName = 10230;
constexpr int kValueText = 10546;
constexpr int32_t kGrey = -57;

class MaterialRowIter : public ColGridRowIterator {
public:
  // The ids are copied at construction, so adding default data in current() does not alter the
  // list being walked.
  explicit MaterialRowIter(ADocument* doc)
      : m_pDoc(doc), m_ids(doc->getStyleSettings().getMaterialTable().getIds()) {}
  bool atEnd() const override { return m_index >= m_ids.size(); }
  void next() override { ++m_index; }
  // Returns a new row owned by the caller, built from a copy of the table's data. Reading is not
  // free of side effects: a missing built-in style is written into the document on the way.
  ColGridRow* current() const override {
    const MaterialId id = m_ids[m_index];
    const MaterialTable& table = m_pDoc->getStyleSettings().getMaterialTable();
    MaterialData style;
    // Built-in styles have ids below -1; -1 itself marks a style not stored yet. A missing id of
    // -5 gets its default added, while a missing 7 goes straight to the lookup below and fails its
    // assertion.
    if (!table.contains(id) && id.asInt() < -1) {
      // A built-in render style the table has no data for yet takes its default first.
      const bool known = table.findDefData(id, &style);
      DBG_ASSERT_MSG(known, "a built-in render style has its default");
      const Err added =
          m_pDoc->getStyleSettingsForWrite()->getMaterialTableForWrite().addMaterialData(style, id,
                                                                                         nullptr);
      DBG_ASSERT_MSG(added == ErrSuccess, "the default render style is added");
    }
    // The lookup goes through the reference taken before the add, so it relies on the write access
    // changing that same table object.
    const bool found = table.getMaterialData(id, &style);
    DBG_ASSERT_MSG(found, "a listed render style has its data");
    // The row needs its id because applyToDocument() stores it under that id after the table was
    // cleared.
    style.setId(id);
    return new MaterialRow(style);
  }

private:
  ADocument* m_pDoc;
  Arr<MaterialId> m_ids;
  int m_index = 0;
};
} // namespace

AString MaterialRow::valueText(ADocument* doc, const MaterialData& style) {
  AString color;
  doc->getStyleSettings().getColorTable().getColorName(style.getColor(), &color);
  // The layout comes from a string resource, so the arguments must match its placeholders in order
  // and type: text, double, int, double, int, text. The casts and c_str() calls fix the types that
  // reach the variable argument list.
  return AString::format(AString::loadString(kValueText).c_str(), color.c_str(),
                         static_cast<double>(style.getTransparency()), style.getGlow() ? 1 : 0,
                         static_cast<double>(style.getSmoothness()),
                         static_cast<int>(style.getShininess()), style.getTextureName().c_str());
}

void MaterialRow::fillValueStyle(ADocument* doc, GridStyle& style) {
  style.setValue(valueText(doc, m_style));
}

bool MaterialRow::edit(ADocument* doc) {
  MaterialPropDlg dialog(doc, m_style, nullptr);
  if (dialog.doModal() != IDOK) return false;
  // The row changes only on OK. The document still has the old values until applyToDocument()
  // runs.
  m_style = dialog.getMaterialData();
  return true;
}

// Stores the row's copy under the id it carries, which keeps references to an existing style valid
// when the table is rebuilt.
void MaterialRow::applyToDocument(ADocument* doc) {
  doc->getStyleSettingsForWrite()->getMaterialTableForWrite().addMaterialData(
      m_style, m_style.getId(), nullptr);
}

void MaterialColGridSource::createRowIterator(ColGridRowIterator** iterator) {
  // Frees the iterator of an earlier call, so the caller must pass null or a pointer it owns.
  delete *iterator;
  *iterator = new MaterialRowIter(m_pDoc);
}

// Empties the table at once. Rows already made hold their own copies and can be applied
// afterwards, but an iterator still in use would no longer find its data.
void MaterialColGridSource::clearTable() {
  m_pDoc->getStyleSettingsForWrite()->getMaterialTableForWrite().clear();
  m_pDoc->onStylesChanged();
}

// Starts the dialog from preset values and makes a row only on OK; Cancel returns null and leaves
// the document as it was.
ColGridRow* MaterialColGridSource::createNewRow() {
  MaterialData style(AString::loadString(kNewName), ColorId(kGrey), 0.0f, false, 0.5f, 64,
                     AString(), AString(), AString(), nullptr);
  style.setId(MaterialId());
  MaterialPropDlg dialog(m_pDoc, style, nullptr);
  if (dialog.doModal() != IDOK) return nullptr;
  return new MaterialRow(dialog.getMaterialData());
}

ColGridSource* createMaterialColGridSource(ADocument* doc) {
  return new MaterialColGridSource(doc);
}
