/// \file ShellLayer.h
/// The shell's side of the document model: how the views reach their windows and what undo
/// asks of the shell, registered at start-up.
#pragma once

/// Views reach their windows, and undo the shell's documents and views, from now on.
void registerShellLayer();
