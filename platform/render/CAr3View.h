/// \file CAr3View.h
/// A raytracing view of a rendering document: a camera (parallel or perspective), an image
/// size, and the ray tracer that fills the image tile by tile, telling a callback how far
/// it has come, and that can be stopped between tiles.
#pragma once

#include "render/Ar3Image.h"
#include "render/CAr3Base.h"

#include <string>

class CAr3Doc;

/// Status -1 interrupted, 1 progress (fraction 0 to 1), 2 complete; the callback's result
/// is not looked at.
using Ar3ProgressCallback = int (*)(int status, float fraction, void* data);

class CAr3View : public CAr3Base {
public:
  static constexpr int kParallel = 1;
  static constexpr int kPerspective = 2;
  /// The side of a square tile, in pixels.
  static constexpr int kTileSize = 32;

  CAr3View(CAr3Doc* doc, const unsigned short* name);
  ~CAr3View() override;

  CAr3Doc* GetDoc() const { return m_pDoc; }
  const std::u16string& GetName() const { return m_name; }

  void SetImageSize(int width, int height);
  /// The direction the camera looks along (need not be unit).
  void SetViewDirection(double x, double y, double z);
  /// Parallel: the middle of the image; perspective: the eye.
  void SetPosition(double x, double y, double z);
  /// Parallel: the width the image shows, in model units.
  void SetWidth(double width) { m_width = width; }
  /// Perspective: the horizontal angle of view in radians.
  void SetLensAngle(double radians) { m_lensAngle = radians; }
  /// 1 parallel, 2 perspective; any other mode renders nothing.
  void SetProjectionMode(int mode) { m_mode = mode; }
  int GetProjectionMode() const { return m_mode; }
  int GetImageWidth() const { return m_imageWidth; }
  int GetImageHeight() const { return m_imageHeight; }

  /// Renders the document's scene into the image on the calling thread, tile by tile,
  /// calling `callback` (when given) with the progress after each tile and then with the
  /// completion, or with the interruption when StopRaytracing was called meanwhile.
  /// `flags` and `reserved` are for later use. False when nothing could be started (no
  /// image size, an unknown mode, a renderer already running).
  bool StartRaytracing(Ar3ProgressCallback callback, void* data, int flags, void* reserved);
  /// Asks a running ray tracer to stop after the tile it is on.
  void StopRaytracing(int how);
  bool IsRaytracing() const { return m_running; }
  /// Whether the last raytrace ran to its end.
  bool IsComplete() const { return m_complete; }

  /// The image so far (black where not yet rendered).
  const Ar3Image& GetImage() const { return m_image; }
  /// Shows the image in a window: headless, the image is handed over (the count tells how
  /// often it was shown).
  const Ar3Image& DisplayRaytracingInWindow(void* window);
  int GetDisplayCount() const { return m_displayed; }
  bool SaveImage(const std::string& pngPath, std::string* failure) const;

  /// Rays traced by the last raytrace, shadow rays included.
  long long GetRayCount() const { return m_rays; }

private:
  CAr3Doc* m_pDoc;
  std::u16string m_name;
  int m_imageWidth = 0;
  int m_imageHeight = 0;
  double m_direction[3] = {0, 1, 0};
  double m_position[3] = {0, 0, 0};
  double m_width = 1.0;
  double m_lensAngle = 0.7;
  int m_mode = 0;
  bool m_running = false;
  bool m_stopRequested = false;
  bool m_complete = false;
  int m_displayed = 0;
  long long m_rays = 0;
  Ar3Image m_image;
};
