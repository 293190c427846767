#include "model/Episode.h"

#include "tarnel/AutoName.h"

IMPLEMENT_VALUE_CLASS(Episode)

ADDTable Episode::describe() { return ADDTable(1).field<&Episode::m_guid>("m_guid"); }

Episode::Episode() : m_guid(AutoName::genGuidString()) {}
