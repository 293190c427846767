/// \file ShellProject.h
/// The document fixtures of the layers above the model: a new project in the program's own
/// shell document, whose posted calls run before the document goes.
#pragma once

#include "model/TestElements.h"
#include "shell/document/MFCDoc.h"

#include <memory>

inline TestProject shellProject(UnitsType units) {
  auto shell = std::make_unique<MFCDoc>();
  shell->OnNewDocument(units);
  ADocument* doc = shell->getADocument();
  return {std::move(shell), doc, [] { runQueuedFunctions(); }};
}
