/// \file ModuleToolHost.h
/// What the building modules' drawing tools need of the program: an editor of the active
/// canvas that hands each left click, in model coordinates, to the module's tool, the wall
/// a tool places between two points, and the default 3D view to draw in. Every operation is virtual, so a module reaches
/// the shell without linking to it; the program publishes its host as the C function
/// "zolmoToolHost", which a program without the shell lacks.
#pragma once

class ADocument;
class Editor;

/// A module's tool behind a click editor; the module implements it, the editor owns it.
class ModuleTool {
public:
  virtual ~ModuleTool() = default;
  /// A left click at `point` (model coordinates, three values) in `doc`: 0 goes on, any
  /// other value ends the editor with it (an EditorResult).
  virtual int onClick(ADocument* doc, const double* point) = 0;
  /// The string id of the prompt the status bar shows.
  virtual int statusPrompt() = 0;
};

class ModuleToolHost {
public:
  virtual ~ModuleToolHost() = default;
  /// An editor that hands its left clicks to `tool`, which it takes.
  virtual Editor* newClickEditor(ModuleTool* tool) = 0;
  /// A wall from `start` to `end` in one transaction named `transactionName`, ended when
  /// the wall was made and aborted otherwise; the new wall's id value, or -1. Two equal
  /// points make no wall.
  virtual int placeWall(ADocument* doc, const double* start, const double* end,
                        int transactionName) = 0;
  /// A 3D view named "Unnamed" with a camera of its own, made in the caller's transaction
  /// and shown in a window once the caller is done; its id value, or -1.
  virtual int createDefaultView3d(ADocument* doc) = 0;
};

extern "C" ModuleToolHost* zolmoToolHost();
