#include "exchange/Clipboard.h"

Clipboard::Clipboard(ADocument* doc) : m_pADoc(doc) {}

Clipboard::~Clipboard() = default;
