#include "app/Layers.h"

#include "canvas/CanvasLayer.h"
#include "dialogs/DialogsLayer.h"
#include "exchange/ExchangeLayer.h"
#include "journal/JournalLayer.h"
#include "shell/ShellViewCanvasLink.h"
#include "views/ViewsLayer.h"

void registerLayers() {
  registerViewsLayer();
  registerCanvasLayer();
  // The views reach their windows through the shell.
  registerShellViewCanvasLink();
  registerJournalLayer();
  registerDialogsLayer();
  registerExchangeLayer();
}
