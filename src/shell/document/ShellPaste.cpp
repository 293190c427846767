/*
 * Casts a document's exchange object to its paste interface, giving null when either is absent.
 */
#include "shell/document/ShellPaste.h"

#include "model/ADocument.h"
#include "model/DocumentExchange.h"

ShellPaste* ShellPaste::of(const ADocument* doc) {
  return doc ? dynamic_cast<ShellPaste*>(doc->getDocumentExchange()) : nullptr;
}
