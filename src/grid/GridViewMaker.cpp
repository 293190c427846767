// The grid layer's windows for the shell.

#include "grid/GridViewMaker.h"

#include "grid/AGridView.h"

CView* createGridLayerView(int viewDataType, MFCDoc* document) {
  return viewDataType == 2 && document ? new AGridView(document) : nullptr;
}
