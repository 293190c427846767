// The grid layer's windows for the shell.

#include "grid/GridViewMaker.h"

CView* createGridLayerView(int viewDataType, MFCDoc* document) { return nullptr; }
