/// \file FrameMenus.h
/// The menu bars the main frame shows: its own (125) while no document is active, and the
/// active document's default menu, the project menu (126) or that menu with its model
/// popup replaced by a family's (193) or an annotation family's (289).
#pragma once

#include "frame/Resources.h"

namespace frameMenu {

constexpr unsigned kMainFrame = 125;
constexpr unsigned kProject = 126;
constexpr unsigned kFamily = 193;
constexpr unsigned kAnnotationFamily = 289;
/// The zoom menu of the standard toolbar's Zoom button: its first popup.
constexpr unsigned kZoom = 250;

} // namespace frameMenu

/// The menu bar of that resource, built once; a resource the program does not have gives
/// the main frame's own.
const CMenu& frameMenuResource(unsigned menuId);
