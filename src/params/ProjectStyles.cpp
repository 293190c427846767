#include "params/ProjectStyles.h"

void initNewDocumentStyles(const AUnits&, StyleSettings*) {}
