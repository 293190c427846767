#include "canvas/Canvas.h"

#include "shell/CView.h"

Canvas::Canvas(ADocument* doc, MFCView* view) : CanvasBase(doc, view) {}

Canvas::~Canvas() = default;

MFCView* Canvas::getMFCView() const { return static_cast<MFCView*>(getCView()); }
