/// \file LinkedFilesHost.h
/// What the building module needs of the program to reload a linked drawing or turn it
/// into a plain import. The program publishes it as the C function "zolmoLinkedFilesHost",
/// so that a module reaches it without linking to the program.
#pragma once

#include "tarnel/ElementId.h"

class ADocument;

class LinkedFilesHost {
public:
  virtual ~LinkedFilesHost() = default;
  /// Reads the linked symbol's file again into it, in the open transaction. The link is
  /// Loaded afterwards when the file was read; otherwise the symbol is emptied and the link
  /// Unloaded. False when the file could not be read.
  virtual bool reloadLink(ADocument* doc, ElementId symbol) = 0;
  /// The symbol stays as a plain import: its graphics lose the link markers. Its contents
  /// are read again when the file can be.
  virtual void makePlainImport(ADocument* doc, ElementId symbol) = 0;
};

extern "C" {
LinkedFilesHost* zolmoLinkedFilesHost();
}
