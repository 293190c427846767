/// \file Layers.h
/// The composition root: the layers above the document model register what the model asks
/// of them, once at start-up, before any document exists.
#pragma once

void registerLayers();
