/// \file SampleDocuments.h
/// Real project documents with elements and records, as the program stores them: the
/// seeds of the document fuzz target and of the tests that damage stored documents.
#pragma once

#include "exchange/LinkedFileInfo.h"
#include "model/ADocument.h"
#include "model/AppInfo.h"
#include "model/AppearanceInfo.h"
#include "model/ControlledDocAccess.h"
#include "params/ParamElem.h"
#include "params/Params.h"
#include "shell/document/CArchive.h"
#include "shell/document/MFCDoc.h"
#include "tarnel/AUnits.h"
#include "undo/UndoMgrInterface.h"

#include <string>

/// A new project of `units` with two user parameters (elements with their definitions), a
/// linked file, a changed display switch and changed display accuracies.
inline void fillSampleDocument(MFCDoc& shell, UnitsType units) {
  shell.OnNewDocument(units);
  ADocument* doc = shell.getADocument();
  doc->beginUndoTransaction(33041, ElementId(), false);
  const ElementId walls(-2000011), doors(-2000023);
  auto* coating = new ParamElemCategory(ControlledDocAccess(doc), walls, EOS_Elem, ParamTypeText);
  doc->addElement(coating);
  coating->acquireParamDef(new ParamDefString(coating->id(), L"Coating"));
  auto* clearance =
      new ParamElemCategory(ControlledDocAccess(doc), doors, EOS_Symbol, ParamTypeLength);
  doc->addElement(clearance);
  clearance->acquireParamDef(new ParamDefLength(clearance->id(), L"Clearance", false, false));
  if (auto* links = getAppInfoAs<LinkedFileInfo>(doc, AIT_LinkedFileInfo))
    links->addLinkData(ElementId(7), AString("site.dxf"), LFS_Unloaded, 1234,
                       AString("/plans/site.dxf"));
  if (auto* look = getAppInfoAs<AppearanceInfo>(doc, AIT_AppearanceInfo))
    look->setAutoClipElevations(false);
  doc->setDisplayAccuracy(units == UT_Imperial ? 4 : 3);
  doc->setAngleDisplayAccuracy(3);
  doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
}

/// The document stream of a sample document.
inline std::string sampleDocumentBytes(UnitsType units) {
  MFCDoc shell;
  fillSampleDocument(shell, units);
  CArchive ar(CArchive::store);
  shell.Serialize(ar);
  return ar.getBuffer();
}
