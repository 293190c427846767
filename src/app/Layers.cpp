/*
 * Calls the registration function of each layer in turn and, between the shell's and the dialogs'
 * registration, installs a function-local static as the journal's host, so its address outlives
 * the call.
 */
#include "app/Layers.h"

#include "canvas/CanvasLayer.h"
#include "dialogs/DialogsLayer.h"
#include "exchange/ExchangeLayer.h"
#include "grid/GridLayer.h"
#include "journal/JournalLayer.h"
#include "shell/application/ShellJournal.h"
#include "shell/application/ShellLayer.h"
#include "views/ViewsLayer.h"

void registerLayers() {
  registerJournalLayer();
  registerViewsLayer();
  registerCanvasLayer();
  registerShellLayer();
  // The journal reaches the program's windows through the shell.
  static ShellJournalHost host;
  JournalHost::install(&host);
  registerDialogsLayer();
  registerGridLayer();
  registerExchangeLayer();
}
