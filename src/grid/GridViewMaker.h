/// \file GridViewMaker.h
/// The windows the grid layer makes for the shell's view kinds.
#pragma once

class CView;
class MFCDoc;

/// A window of view kind 2 (grid schedule) for the document; null for other kinds or
/// before the grid layer serves them.
CView* createGridLayerView(int viewDataType, MFCDoc* document);
