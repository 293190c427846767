// The program's side of the building module's reloads and imports of linked drawings: the
// reload goes through the drawing import, on the drawing whose view the symbol was read into.

#include "exchange/LinkedFilesHost.h"

#include "exchange/DrawingImport.h"
#include "exchange/ImportSymbol.h"
#include "exchange/LinkedFileInfo.h"
#include "model/ADocument.h"
#include "model/AppInfo.h"
#include "views/DBDrawing.h"

#include <filesystem>
#include <system_error>

namespace {

InterfaceFileType typeOfName(const AString& name) {
  const std::wstring& text = name.wstr();
  const size_t dot = text.find_last_of(L'.');
  std::wstring extension = dot == std::wstring::npos ? std::wstring() : text.substr(dot + 1);
  for (wchar_t& c : extension) c = static_cast<wchar_t>(towlower(c));
  return extension == L"dwg" ? IFT_DwgR14 : IFT_DxfR14;
}

class ExchangeLinkedFilesHost : public LinkedFilesHost {
public:
  bool reloadLink(ADocument* doc, ElementId symbol) override {
    LinkedFileInfo* links = doc ? getAppInfoAs<LinkedFileInfo>(doc, AIT_LinkedFileInfo) : nullptr;
    auto* master = doc ? dynamic_cast<MasterImportSymbol*>(doc->getElement(symbol)) : nullptr;
    int index = -1;
    for (int i = 0; links && i < links->getNumLinks(); ++i)
      if (links->getSymbolId(i) == symbol) {
        index = i;
        break;
      }
    if (!master || index < 0) return false;
    const AString fullName = links->getFullName(index);
    // The drawing whose view the file was read into (an unloaded symbol keeps it); one of
    // an older document that lost its view is read into the document's first drawing.
    ElementId drawingId = getDBDrawingIDFromDBViewID(doc, master->getDBViewId(), false);
    for (ElementId view : doc->getAllDBViews()) {
      if (drawingId.isValid()) break;
      drawingId = getDBDrawingIDFromDBViewID(doc, view, false);
    }
    auto* drawing = dynamic_cast<DBDrawing*>(doc->getElement(drawingId));
    std::error_code error;
    bool read =
        drawing && std::filesystem::is_regular_file(std::filesystem::path(fullName.wstr()), error);
    if (read) {
      ImportFileData description;
      description.setDBDrawingId(drawingId);
      description.setSymbolId(symbol);
      description.setFileType(typeOfName(fullName));
      description.setFullName(fullName);
      description.setFileNameOnly(links->getFileNameOnly(index));
      ImportFileData* data = &description;
      read = drawing->import(&data, true, nullptr) == ErrSuccess;
      if (read) master->linkSymbol();
    }
    if (!read) {
      doc->registerElementForUserChange(symbol);
      master->resetMaster(doc);
      master->postImportTouch(nullptr);
    }
    links->setStatus(index, read ? LFS_Loaded : LFS_Unloaded);
    return read;
  }
  void makePlainImport(ADocument* doc, ElementId symbol) override {
    reloadLink(doc, symbol);
    if (auto* master = doc ? dynamic_cast<MasterImportSymbol*>(doc->getElement(symbol)) : nullptr) {
      doc->registerElementForUserChange(symbol);
      master->unlinkSymbol();
    }
  }
};

} // namespace

extern "C" __attribute__((visibility("default"))) LinkedFilesHost* zolmoLinkedFilesHost() {
  static ExchangeLinkedFilesHost s_host;
  return &s_host;
}
