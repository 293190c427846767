/// \file CommandClassification.h
/// What a command id is: a window-menu, system-menu or help command, whether it ends the
/// running view tool or document editor first, and whether a document mode (failure, merge,
/// raytrace, perspective) disables it. Each mode predicate is defined on every id: what it
/// allows is a fixed list and every other id is disabled.
#pragma once

/// Entries of the window list (65280 up) and New Window, Arrange, Cascade, Tile and Split.
bool isWindowMenuCommand(int id);
/// The twenty commands of the system menu.
bool isSystemMenuCommand(int id);
/// About (57664) and the help commands 57666 to 57671.
bool isHelpCommand(int id);
/// Whether the view's routing ends the running view tool before the command: every command
/// but the window-menu and system-menu ones.
bool killViewCommand(int id);
/// Whether the command first ends the running document editor. The display commands under
/// the journal gate keep it while a journal older than "1.029" plays.
bool killDocCommand(int id);
/// The merge tools' own commands.
bool isMergeDialogCommand(int id);
bool isMergeDisabledCommand(int id);
bool isRaytraceDisabledCommand(int id);
bool isPerspectiveDisabledCommand(int id);
bool isFailureModeDisabledCommand(int id);

/// The framework's command-state object (the CCmdUI of an update request).
class CCmdUI;
/// Swallows a disabled command from a routing step: a command (code 0) is consumed and
/// nothing happens; an update request (code -1, `extra` the CCmdUI, asserted) disables it;
/// both answer true. Any other code answers false and routing goes on.
bool disableCommand(unsigned id, int code, void* extra);
