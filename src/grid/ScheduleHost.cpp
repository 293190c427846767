// The program's side of the building module's schedule tables.

#include "grid/ScheduleHost.h"

#include "dialogs/ACommonDialogs.h"
#include "dialogs/StdMessage.h"
#include "grid/ScheduleData.h"
#include "grid/ScheduleDefinitions.h"
#include "grid/ScheduleHtml.h"
#include "grid/ScheduleView.h"
#include "model/ADocument.h"
#include "model/ControlledDocAccess.h"
#include "model/ElemTable.h"
#include "model/Element.h"
#include "params/ParamStorage.h"
#include "params/ParamTable.h"
#include "params/Params.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBView.h"

#include <cstdint>
#include <fstream>

namespace {

// "The file could not be exported: ...".
constexpr unsigned kPageNotWritten = 11156;

// The module's function that drops its tables of a document, once it has registered it.
void (*s_forgetDocument)(ADocument*) = nullptr;

// Keeps no state of its own: the module's callback sits in s_forgetDocument, and documents and
// tables come in with each call. One shared instance can therefore serve every document.
class GridScheduleHost : public ScheduleHost {
public:
  // There is a single slot, so a later function replaces the earlier one and null empties it.
  void setForgetDocument(void (*forget)(ADocument* doc)) override { s_forgetDocument = forget; }
  ADocument* documentOf(const DBView* view) override {
    return view ? view->getADocument() : nullptr;
  }
  ElementId viewIdOf(const DBView* view) override { return view ? view->id() : ElementId(); }
  // Appends to the list without clearing it, so the caller passes an empty one unless it wants to
  // collect several categories.
  void listElements(ADocument* doc, ElementId category, Arr<ElementId>* out) override {
    for (ElemRecIterNoSymbols it(*doc); !it.isDone(); it.increment()) {
      const Element* e = it.getElement();
      if (e && e->getCategoryId() == category) out->append(e->id());
    }
  }
  const ParamDef* getParamDef(ADocument* doc, ElementId param) override {
    // The leading :: is needed: inside the class the plain name finds this member, which does not
    // take these arguments.
    return ::getParamDef(ControlledConstDocAccess(doc), param);
  }
  AString getParamCaption(ADocument* doc, ElementId param) override {
    const ParamDef* def = getParamDef(doc, param);
    return def ? def->getCaption() : AString();
  }
  // The checks run left to right, so the formatting call is reached only with both a definition
  // and an element; an error from it also gives false.
  bool getParamText(ADocument* doc, ElementId element, ElementId param, AString* out) override {
    const ParamDef* def = getParamDef(doc, param);
    const Element* e = doc->getElement(element);
    return def && e && getParamValueFormatted(e, *def, out) == ErrSuccess;
  }
  bool scanParamText(ADocument* doc, ElementId param, const AString& text) override {
    const ParamDef* def = getParamDef(doc, param);
    if (!def) return false;
    // A scratch value of the parameter's own storage type receives the parsed result and is
    // dropped on return, so this test changes nothing in the document. A parameter with no storage
    // type gets a null slot instead.
    ParamStorage value(def->getStorageType());
    void* slot = def->getStorageType() == StorageTypeNone ? nullptr : value.getVoidPtr();
    return def->scanString(ControlledConstDocAccess(doc), text, slot, nullptr);
  }
  int setParamText(ADocument* doc, ElementId element, ElementId param, const AString& text,
                   int transactionName) override {
    const ParamDef* def = getParamDef(doc, param);
    // Checked before the transaction begins, so an unknown parameter or element leaves nothing to
    // abort.
    if (!def || !doc->getElement(element)) return ErrNotFound;
    doc->beginUndoTransaction(transactionName, element, false);
    Err err = setParamValueFormatted(doc->getElement(element), *def, text);
    // A failed set aborts the transaction, so no half-made change stays behind, and the caller
    // still gets the original error. Windows are left alone here; updateWindows does that
    // separately.
    doc->endOrAbortUndoTransaction(err == ErrSuccess ? EoaType::kEnd : EoaType::kAbort,
                                   transactionName);
    return err;
  }
  void updateWindows(ADocument* doc) override { doc->updateAllViews(nullptr, 0, nullptr); }
  bool getDefinition(ADocument* doc, ElementId view, ScheduleDefinitionValues* out) override {
    const auto* records =
        doc ? getAppInfoAs<ScheduleDefinitions>(doc, AIT_ScheduleDefinitions) : nullptr;
    const ScheduleDefinition* d = records ? records->find(view) : nullptr;
    // Without a document, a stored record or an entry for the view, the result is false and the
    // caller's values are untouched.
    if (!d) return false;
    out->category = d->m_categoryId;
    out->params.assign(d->m_paramIds.begin(), d->m_paramIds.end());
    out->widths.assign(d->m_widths.begin(), d->m_widths.end());
    // The groups are added one by one, so old ones must go first; assign already replaces the
    // params and widths. A values object can thus be used again for another view.
    out->groups.clear();
    for (const ScheduleFieldGroup& g : d->m_groups)
      out->groups.push_back({g.m_firstField, g.m_lastField, g.m_caption.wstr()});
    return true;
  }
  int setDefinition(ADocument* doc, ElementId view, const ScheduleDefinitionValues* values,
                    int transactionName) override {
    // dynamic_cast turns a null pointer into null, so a missing element and an element that is no
    // view end the same way.
    if (!doc || !dynamic_cast<DBView*>(doc->getElement(view))) return ErrNotFound;
    ScheduleDefinition d;
    d.m_viewId = view;
    // Without values only the view id is filled in, and the definition is not checked, because the
    // removal below needs the id alone.
    if (values) {
      d.m_categoryId = values->category;
      for (ElementId p : values->params) d.m_paramIds.append(p);
      for (double w : values->widths) d.m_widths.append(w);
      for (const ScheduleDefinitionValues::Group& g : values->groups)
        d.m_groups.append(ScheduleFieldGroup(g.first, g.last, AString(g.caption)));
      // Tested before any transaction or record is made, so a refused definition leaves no undo
      // item. It also means the set below does not fail for consistency, which is why its result
      // is not looked at.
      if (!d.isConsistent()) return ErrFailure;
    }
    UndoMgrInterface* undo = doc->getUndoMgrForWrite();
    // Inside a transaction that is already open this stays false: the change joins that one,
    // transactionName goes unused, and ending it and updating the windows stay with whoever opened
    // it. Without an undo manager it is false too, and the change is made with no transaction.
    const bool own = undo && !undo->isInATransaction();
    if (own) doc->beginUndoTransaction(transactionName, ElementId(), false);
    // Fetched only after the transaction has begun, so a record that has to be created first is
    // created within it.
    auto* records = getOrCreateAppInfo<ScheduleDefinitions>(doc, AIT_ScheduleDefinitions);
    if (values)
      records->set(d);
    else
      records->remove(view);
    if (own) {
      doc->endOrAbortUndoTransaction(EoaType::kEnd, transactionName);
      doc->updateAllViews(nullptr, 0, nullptr);
    }
    return ErrSuccess;
  }
  // Mixes the address of the current undo item with the two item counts. With three undo items and
  // no redo the counts add 3 * 1009 + 0 = 3027; after one undo they add 2 * 1009 + 1 = 2019. The
  // sum may wrap and has no order, so stamps can only be compared for equality. Without an undo
  // manager the stamp is always 0.
  unsigned long long changeStamp(ADocument* doc) override {
    const UndoMgrInterface* undo = doc->getUndoMgr();
    if (!undo) return 0;
    auto top =
        static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(undo->getCurrent()));
    return top * 1000003ull + static_cast<unsigned long long>(undo->getNumUndoItems()) * 1009ull +
           static_cast<unsigned long long>(undo->getNumRedoItems());
  }

  ElementId newScheduleView(ADocument* doc, const AString& name) override {
    const UndoMgrInterface* undo = doc ? doc->getUndoMgr() : nullptr;
    // Tested before the view is made, so no element comes into being outside a transaction.
    if (!undo || !undo->isInATransaction()) return ElementId();
    auto* view = new ScheduleView(doc);
    view->setName(name);
    return view->id();
  }
  void showView(ADocument* doc, ElementId view) override {
    // An id that is missing or belongs to something other than a view is ignored.
    if (doc && dynamic_cast<DBView*>(doc->getElement(view))) doc->gotoDBView(view, false, false);
  }
  bool exportPage(const ScheduleData* table, const AString& title) override {
    if (!table) return false;
    // The proposed name is the title with the extension added, so "Doors" becomes "Doors.html".
    // The filter string pairs a label with its pattern and ends with two bars.
    AFileDialog dialog(0, AString(L"html"), AString(title.wstr() + L".html"), 0,
                       AString(L"HTML Files (*.html)|*.html||"), nullptr);
    // Cancelling is not an error and shows no message; only a failed write does.
    if (dialog.doModal() != IDOK || dialog.getPathName().isEmpty()) return false;
    if (writePage(table, title, dialog.getPathName())) return true;
    stdMessageBox(kPageNotWritten, dialog.getPathName());
    return false;
  }

  ScheduleData* newTable() override { return new ScheduleData; }
  // Counterpart of newTable. The host's interface only declares ScheduleData, so a module cannot
  // destroy a table itself and has to hand it back here, once.
  void deleteTable(ScheduleData* table) override { delete table; }

  void setShape(ScheduleData* t, int rows, int cols, int headerRows, int indentCols) override {
    t->setRowCount(rows);
    t->setColCount(cols);
    t->setNumHeaderRows(headerRows);
    t->setNumIndentCols(indentCols);
  }
  int getRowCount(const ScheduleData* t) override { return t->getRowCount(); }
  int getNumHeaderRows(const ScheduleData* t) override { return t->getNumHeaderRows(); }
  void setCell(ScheduleData* t, int r, int c, const AString& text) override {
    t->setCellValue(r, c, text);
  }
  AString getCell(const ScheduleData* t, int r, int c) override { return t->getCellValue(r, c); }
  void setLook(ScheduleData* t, int r, int c, int look) override {
    // Any look other than 1 or 2 ends up as a data cell.
    if (look == 2)
      t->setStyleBackground(r, c);
    else if (look == 1)
      t->setStyleHeader(r, c);
    else
      t->setStyleData(r, c);
  }
  void setAlignment(ScheduleData* t, int r, int c, unsigned long h, unsigned long v) override {
    t->setHorizontalAlignment(r, c, h);
    t->setVerticalAlignment(r, c, v);
  }
  void setControl(ScheduleData* t, int r, int c, const ParamDef* def, ADocument* doc,
                  ElementId element) override {
    // For static text the document and element arguments are not used.
    if (def)
      t->setControlParamDef(r, c, *def, doc, element);
    else
      t->setControlStatic(r, c);
  }
  void mergeCells(ScheduleData* t, int top, int left, int bottom, int right) override {
    t->mergeCells(top, left, bottom, right);
  }
  void setRowIds(ScheduleData* t, int r, ElementId element, ElementId symbol,
                 const AString& unique) override {
    t->setRowElementId(r, element);
    t->setRowSymbolId(r, symbol);
    t->setRowUniqueId(r, unique);
  }
  void setColumn(ScheduleData* t, int c, int fieldIndex, double width) override {
    t->setColFieldIdx(c, fieldIndex);
    t->setColWidth(c, width);
  }
  void drawBorders(ScheduleData* t) override {
    t->clearBorders();
    t->addBorders();
  }
  void moveRows(ScheduleData* t, int first, int last, const Arr<int>& order) override {
    t->moveRows(first, last, order);
  }
  void setCurrent(ScheduleData* t, bool current) override { t->setCurrent(current); }
  bool writePage(const ScheduleData* t, const AString& title, const AString& path) override {
    // Opening empties an existing file, so a write that fails later does not leave the old page.
    // Binary mode keeps the line ends as written.
    std::ofstream out(path.astr(), std::ios::binary | std::ios::trunc);
    if (!out) return false;
    writeScheduleHtml(*t, title, out);
    // Buffered text may fail only when it reaches the disk; flushing here lets such an error, or
    // one from an earlier write, show in the result.
    return static_cast<bool>(out.flush());
  }
};

} // namespace

void forgetModuleSchedules(ADocument* doc) {
  // The pointer is null until a module registers its function, so this may be called without one.
  if (s_forgetDocument && doc) s_forgetDocument(doc);
}

// C linkage and default visibility let a module look the function up by its plain name. The host
// is built at the first call and lives until the program exits; callers must not delete it.
extern "C" __attribute__((visibility("default"))) ScheduleHost* zolmoScheduleHost() {
  static GridScheduleHost s_host;
  return &s_host;
}
