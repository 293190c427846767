/*
 * Registers the episode id as a stored value whose one field is its integer.
 */
#include "model/EpisodeId.h"

IMPLEMENT_VALUE_CLASS(EpisodeId)

ADDTable EpisodeId::describe() { return ADDTable(1).field<&EpisodeId::m_id>("m_id"); }
