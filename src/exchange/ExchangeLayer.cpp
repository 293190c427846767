#include "exchange/ExchangeLayer.h"

#include "exchange/Clipboard.h"
#include "exchange/DocumentUpgrade.h"
#include "exchange/DrawingExport.h"
#include "exchange/DrawingImport.h"
#include "exchange/LinkedFileInfo.h"
#include "model/AppInfo.h"
#include "model/DocumentExchange.h"
#include "views/DBDrawing.h"

namespace {

class ExchangeOfDocument : public DocumentExchange {
public:
  explicit ExchangeOfDocument(ADocument* doc) : m_pDoc(doc), m_clipboard(new Clipboard(doc)) {}

  Clipboard* getClipboard() override { return m_clipboard.get(); }
  void addNewProjectRecords() override {
    getOrCreateAppInfo<LinkedFileInfo>(m_pDoc, AIT_LinkedFileInfo);
  }
  void upgradeDocument(int32_t storedVersion) override { ::upgradeDocument(m_pDoc, storedVersion); }
  Err importDrawing(Element* drawing, ImportFileData** data, bool link, ElementId* symbol) override {
    return ::importDrawing(dynamic_cast<DBDrawing*>(drawing), data, link, symbol);
  }
  void exportDrawing(Element* drawing, CanvasInterface* canvas) override {
    ::exportDrawing(dynamic_cast<DBDrawing*>(drawing), canvas);
  }
  Err copyElementsInPlace(const Arr<ElementId>& ids, qel::Map<ElementId, ElementId>* oldToNew) override {
    return ::copyElementsInPlace(m_pDoc, ids, oldToNew, ElementCuttingOptions());
  }

private:
  ADocument* m_pDoc;
  Owner<Clipboard> m_clipboard;
};

Owner<DocumentExchange> makeExchange(ADocument* doc) {
  return Owner<DocumentExchange>(new ExchangeOfDocument(doc));
}

} // namespace

void registerExchangeLayer() { DocumentExchange::setMaker(&makeExchange); }
