/// \file DialogsLayer.h
/// The dialogs' side of the document model: the document warning dialog and message boxes,
/// registered with the model at start-up.
#pragma once

/// The document model shows its dialogs from now on.
void registerDialogsLayer();
