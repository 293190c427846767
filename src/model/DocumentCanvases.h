/// \file DocumentCanvases.h
/// The canvases' part of a document: the selection of its windows, which learns of
/// deleted elements and is emptied before a fix deletes some.
#pragma once

#include "tarnel/ElementId.h"
#include "tarnel/Owner.h"

class ADocument;
class ModScope;

/// One per document, made with it by the maker the canvases register at start-up. A
/// document made while none is registered has no selection.
class DocumentCanvases {
public:
  using Maker = Owner<DocumentCanvases> (*)(ADocument* doc);
  static void setMaker(Maker maker);
  static Owner<DocumentCanvases> make(ADocument* doc);

  virtual ~DocumentCanvases();

  virtual ModScope* getModScope() = 0;
  virtual void onElementDeletion(ElementId id) = 0;
  virtual void clearSelected() = 0;
};
