/// \file MFCFamDoc.h
/// The document of family and family-template files: a new one is turned into a family by
/// the building module; Finish and Quit of an in-place family do not apply to it.
#pragma once

#include "shell/document/MFCDoc.h"

class MFCFamDoc : public MFCDoc {
public:
  MFCFamDoc();
  ~MFCFamDoc() override;

  /// A new project model, then made a family by the building module (`createNewFamily`)
  /// with the template's file; false when the module refuses or does not offer it.
  bool OnNewDocument(UnitsType units = UT_Metric) override;
  /// The family step of a new document whose model is already made (from `templateFile`,
  /// or empty for none): undo off while the module turns the model into a family.
  bool makeNewFamily(const AString& templateFile);
};
