/// \file GridLayer.h
/// Registers the grid layer with the shell: the grid kit's cell-control factory and the
/// window of schedule views (view kind 2), through the shell's one seam.
#pragma once

void registerGridLayer();
