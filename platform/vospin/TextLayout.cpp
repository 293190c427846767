// The layout of a one-line text box: its width runs along the text's direction as the view
// shows it, its height a quarter turn left of that in the view plane, and the alignment
// says which of its edges or its base line passes through the placing point.

#include "vospin/TextLayout.h"

#include "tarnel/VecMath.h"
#include "vospin/GView.h"

namespace {

// GDI's text-alignment bits.
constexpr int kHorizontalBits = 6;
constexpr int kRight = 2;
constexpr int kCentre = 6;
constexpr int kVerticalBits = 24;
constexpr int kBottom = 8;
constexpr int kBaseline = 24;

} // namespace

bool computeLayout(const GView* view, int alignment, int /*layout*/, const double* position,
                   const double* direction, const void* /*extra*/, bool /*fitted*/, double width,
                   double height, double descent, double out[3][3]) {
  if (!view || !position) return false;
  // The direction as the view shows it, in the projection plane; a direction seen end on
  // (or none) runs along the view's horizontal.
  const Trf& toProj = view->getModelToProjTrf();
  Vec3 along{1.0, 0.0, 0.0};
  if (direction) {
    Vec3 shown = toProj.transformVector(vecFromArray(direction));
    shown.z = 0.0;
    along = vecUnitOr(shown, along);
  }
  const Vec3 up{-along.y, along.x, 0.0};
  // Back into the model, as unit lengths there.
  const Trf toModel = toProj.inverse();
  const Vec3 modelAlong = vecUnitOr(toModel.transformVector(along), Vec3{1.0, 0.0, 0.0});
  const Vec3 modelUp = vecUnitOr(toModel.transformVector(up), Vec3{0.0, 1.0, 0.0});
  const Vec3 widthVec = vecScale(modelAlong, width);
  const Vec3 heightVec = vecScale(modelUp, height);

  Vec3 centre = vecFromArray(position);
  switch (alignment & kHorizontalBits) {
  case kCentre: break;
  case kRight: centre = vecSub(centre, vecScale(widthVec, 0.5)); break;
  default: centre = vecAdd(centre, vecScale(widthVec, 0.5)); break;
  }
  switch (alignment & kVerticalBits) {
  case kBottom: centre = vecAdd(centre, vecScale(heightVec, 0.5)); break;
  case kBaseline: centre = vecAdd(centre, vecScale(modelUp, height / 2 - descent)); break;
  default: centre = vecSub(centre, vecScale(heightVec, 0.5)); break;
  }
  vecToArray(vecAdd(centre, vecScale(heightVec, 0.5)), out[0]);
  vecToArray(widthVec, out[1]);
  vecToArray(heightVec, out[2]);
  return true;
}
