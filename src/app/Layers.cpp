#include "app/Layers.h"

#include "canvas/CanvasLayer.h"
#include "dialogs/DialogsLayer.h"
#include "exchange/ExchangeLayer.h"
#include "journal/JournalLayer.h"
#include "shell/ShellLayer.h"
#include "views/ViewsLayer.h"

void registerLayers() {
  registerJournalLayer();
  registerViewsLayer();
  registerCanvasLayer();
  registerShellLayer();
  registerDialogsLayer();
  registerExchangeLayer();
}
