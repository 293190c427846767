/// \file JournalLayer.h
/// The journal's side of the document model: whether a journal plays, its version gates
/// and muting, registered with the model at start-up.
#pragma once

/// The document model asks the journal manager from now on.
void registerJournalLayer();
