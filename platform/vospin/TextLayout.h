/// \file TextLayout.h
/// Where a text box of a given size lies in the model when a text is placed at a point
/// along a direction with a text alignment, as the view shows it.
#pragma once

class GView;

/// The layout of a text box placed at `position` (model coordinates) running along
/// `direction` in the view plane of `view`, aligned by the text-alignment bits of
/// `alignment` (horizontal: 0 left, 2 right, 6 centre; vertical: 0 top, 8 bottom, 24 the
/// base line, `descent` above the box's bottom). `width`, `height` and `descent` are model
/// lengths. The box's up direction is the direction turned a quarter left in the view plane;
/// a direction that shows no length in the view runs along the view's horizontal.
///
/// Gives three vectors: `out[0]` the middle of the box's top edge, `out[1]` the box's width
/// along its direction, `out[2]` its height from bottom to top; the box's centre is
/// `out[0] - out[2] / 2`. `layout` names the kind of layout asked for (6: a box around one
/// line); `extra` and `fitted` are the layout's own and are not read for one line. False,
/// with `out` untouched, without a view or without a position.
bool computeLayout(const GView* view, int alignment, int layout, const double* position,
                   const double* direction, const void* extra, bool fitted, double width,
                   double height, double descent, double out[3][3]);
