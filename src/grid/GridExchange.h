/// \file GridExchange.h
/// A dialog grid in its dialog's data exchange: the edit in progress is validated and
/// stored before the dialog reads its data; a refused edit keeps the dialog open.
#pragma once

#include "frame/DataExchange.h"

class AGrid;

/// When saving, finishes the grid's pending cell edit; a refused edit fails the exchange
/// (the grid keeps the edit and shows its warning).
void DDV_AGridWnd(CDataExchange* dx, AGrid& grid);
