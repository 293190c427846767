/// \file ExchangeLayer.h
/// Document exchange's side of the document model: the clipboard and linked files each
/// document keeps and the upgrade of documents read, registered with the model at start-up.
#pragma once

/// Documents made from now on have a clipboard, a linked-file record and the upgrade.
void registerExchangeLayer();
