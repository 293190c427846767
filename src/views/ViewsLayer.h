/// \file ViewsLayer.h
/// The views' side of the document model: the part each document keeps of them, registered
/// with the model at start-up.
#pragma once

/// Documents made from now on have views: view and drawing records, filing and telling.
void registerViewsLayer();
