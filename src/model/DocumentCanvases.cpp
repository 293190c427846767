/*
 * Keeps one registered maker and calls it for a given document, returning an empty owner when none
 * is set.
 */
#include "model/DocumentCanvases.h"

namespace {
DocumentCanvases::Maker& maker() {
  static DocumentCanvases::Maker m = nullptr;
  return m;
}
} // namespace

void DocumentCanvases::setMaker(Maker m) { maker() = m; }

Owner<DocumentCanvases> DocumentCanvases::make(ADocument* doc) {
  return maker() ? maker()(doc) : Owner<DocumentCanvases>();
}

DocumentCanvases::~DocumentCanvases() = default;
