// Family documents.

#include "shell/document/MFCFamDoc.h"

#include "model/ADocument.h"
#include "model/BuildingModules.h"
#include "model/Register.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"

namespace {
using CreateNewFamilyFn = bool (*)(ADocument* doc, const AString& templateFile);

// Undo stays off while the module builds the family, on every path.
class UndoOffWhileMaking {
public:
  explicit UndoOffWhileMaking(ADocument* doc) : m_pDoc(doc) {
    m_pDoc->getUndoMgrForWrite()->disableUndo(false);
  }
  ~UndoOffWhileMaking() { m_pDoc->getUndoMgrForWrite()->enableUndo(false); }
  UndoOffWhileMaking(const UndoOffWhileMaking&) = delete;
  UndoOffWhileMaking& operator=(const UndoOffWhileMaking&) = delete;

private:
  ADocument* m_pDoc;
};
} // namespace

MFCFamDoc::MFCFamDoc() { setFamilyDocument(true); }

MFCFamDoc::~MFCFamDoc() = default;

bool MFCFamDoc::OnNewDocument(UnitsType units) {
  // A family made from a template file comes through makeNewFamily after the file is read.
  if (!MFCDoc::OnNewDocument(units)) return false;
  return makeNewFamily(AString());
}

bool MFCFamDoc::makeNewFamily(const AString& templateFile) {
  ADocument* model = getADocument();
  if (!model) return false;
  auto create = buildingModules::lookupDllFncAs<CreateNewFamilyFn>(kBriskoDll, "createNewFamily");
  if (!create) {
    // Without the building module's family there is no family document to make.
    dbgWarn(__LINE__, __FILE__, "createNewFamily is missing in the building module",
            "no new family is made");
    setLastError("the building module cannot make a new family");
    DeleteContents();
    return false;
  }
  bool made;
  {
    UndoOffWhileMaking undoOff(model);
    made = create(model, templateFile);
  }
  if (!made) {
    setLastError("the building module could not make a new family");
    DeleteContents();
  }
  return made;
}
