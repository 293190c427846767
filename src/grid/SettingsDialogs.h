/// \file SettingsDialogs.h
/// The grid layer's dialogs of the Settings commands, run for the shell's seam.
#pragma once

#include "shell/application/ShellExtensions.h"

/// Runs the dialog when it is one of this layer's, with how it ended in `answer`; false
/// when the dialog is another layer's.
bool runGridSettingsDialog(ShellDialog dialog, ShellDialogData& data, int* answer);
