/*
 * The defaults leave their arguments alone: canCopy agrees without writing a message id, and
 * updateForPaste answers its error without touching the document.
 */
#include "model/PasteHelper.h"

PasteHelper::~PasteHelper() = default;

bool PasteHelper::canCopy(const qel::Set<ElementId>&, int*) const { return true; }
bool PasteHelper::isAllowedOptionalChild() const { return false; }
void PasteHelper::addRequiredRefs(qel::Set<ElementId>*) {}
void PasteHelper::addDesiredRefs(qel::Set<ElementId>*) {}
bool PasteHelper::canParticipateInDBViewBasedCutting() const { return false; }
Err PasteHelper::updateForPaste(ADocument*, const Trf*) { return Err(7); }
