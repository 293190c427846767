/// \file CameraBase.h
/// What a window's OpenGL camera keeps between the calls of one drawing pass: the window's
/// and the print tile's size, the tiles of a printed page, the device context's saved
/// mapping and world transforms, the depth range, the lights and clip planes on, its
/// rendering context, and the print bitmap that one tile of a page is drawn into.
#pragma once

#include "gl/PixelImage.h"
#include "tarnel/AString.h"
#include "tarnel/Owner.h"
#include "tarnel/VecMath.h"
#include "vospin/ADC.h"

#include <string>
#include <vector>

class GLContext;
class LightData;

/// The header of a device-independent bitmap, as much of it as the copy to a page reads.
struct BitmapInfoHeader {
  int biWidth = 0;
  int biHeight = 0;
  int biBitCount = 24;
};

/// Whether a rendering context has told which OpenGL the machine has, and what it told.
bool getStoredOpenGLVersionInfo();
AString getOpenGLVersionInfo();

class CameraBase {
public:
  CameraBase();
  virtual ~CameraBase();
  CameraBase(const CameraBase&) = delete;
  CameraBase& operator=(const CameraBase&) = delete;

  // --- the rendering context -------------------------------------------------------------------
  /// Makes the window's rendering context, for a window whose client area the context
  /// draws; false (and a developer warning) where OpenGL cannot be had.
  bool createDisplayContext(ADC* dc);
  /// Releases the rendering context and the print memory.
  void destroy();
  bool hasDisplayContext() const { return m_pContext.get() != nullptr; }
  /// What the first context made current reported of the OpenGL it runs on (vendor,
  /// renderer, version, lines ending CR LF); empty until one was.
  static std::string& storedVersionInfo();
  /// Makes the context current with a framebuffer of the print bitmap's size while
  /// printing, else of the window's; false without a context.
  bool makeRenderingContextCurrent(ADC* dc);
  void makeRenderingContextNotCurrent();
  bool isRenderingContextCurrent() const;
  /// Shows the frame drawn: its pixels are read back into the device context's surface at
  /// its top left. False without a current context.
  bool swapBuffers(ADC* dc);
  /// Reads the frame drawn into the print bitmap (a tile of the page being printed).
  bool readPrintBitmap();

  int getWidth() const { return m_width; }
  int getHeight() const { return m_height; }
  void setWidth(int width) { m_width = width < 0 ? 0 : width; }
  void setHeight(int height) { m_height = height < 0 ? 0 : height; }

  // --- printing --------------------------------------------------------------------------------
  /// Sizes the print bitmap and the tiles for the printer's page: the page in pixels times
  /// the resolution scale (at most 1), cut into as few tiles as keep each within the
  /// largest tile (`setMaxTileSize`). `scaleFactor` is the print scale over the screen's.
  void preparePrinterContext(ADC* printerDC, double scaleFactor, double resolutionScale,
                             int colorBits);
  /// Releases the print bitmap; the tiles go back to 1 x 1.
  void cleanupPrintMem();
  bool isPreparedForPrinting() const { return m_printPrepared; }
  int getPrintBitmapWidth() const { return m_printHeader.biWidth; }
  int getPrintBitmapHeight() const { return m_printHeader.biHeight; }
  const BitmapInfoHeader& getPrintBitmapHeader() const { return m_printHeader; }
  const PixelImage& getPrintBitmap() const { return m_printBits; }
  /// Tiles of a printed page, across and down (1 x 1 on the screen).
  int getTilesX() const { return m_tilesX; }
  int getTilesY() const { return m_tilesY; }
  /// Sets the tiles of a page outright (at least 1 each way).
  void setTiles(int x, int y) {
    m_tilesX = x < 1 ? 1 : x;
    m_tilesY = y < 1 ? 1 : y;
  }
  /// The largest tile side in pixels (2048 unless set; at least 16).
  void setMaxTileSize(int pixels) { m_maxTile = pixels < 16 ? 16 : pixels; }
  double getPrintScaleFactor() const { return m_printScaleFactor; }
  void setPrintScaleFactor(double factor) { m_printScaleFactor = factor; }
  /// The printer page in projection coordinates.
  void setPrintProjRect(const Vec3& low, const Vec3& high);
  void getPrintProjRect(Vec3* low, Vec3* high) const;

  // --- the device context's state, saved while drawing ----------------------------------------
  void setMapMode(int mode) { m_mapMode = mode; }
  void setWndOrg(double x, double y) { m_wndOrg[0] = x, m_wndOrg[1] = y; }
  void setSizeWnd(double x, double y) { m_sizeWnd[0] = x, m_sizeWnd[1] = y; }
  void setViewOrg(double x, double y) { m_viewOrg[0] = x, m_viewOrg[1] = y; }
  void setSizeView(double x, double y) { m_sizeView[0] = x, m_sizeView[1] = y; }
  /// Puts the saved mapping back on the context.
  void restoreMapping(ADC* dc) const;
  void setSavedWorldTransform(const XForm& xform) { m_savedWorld = xform; }
  const XForm& getSavedWorldTransform() const { return m_savedWorld; }
  const XForm& getCameraWorldTransform() const { return m_cameraWorld; }

  // --- depth, lights and clip planes -----------------------------------------------------------
  double getNear() const { return m_near; }
  double getFar() const { return m_far; }
  void setNearFar(double nearValue, double farValue) { m_near = nearValue, m_far = farValue; }
  bool getLighting() const { return m_lighting; }
  void setLighting(bool on) { m_lighting = on; }
  int getNumLightsOn() const { return m_lightsOn; }
  int getNumClipPlanesOn() const { return m_clipPlanesOn; }
  void setNumClipPlanesOn(int count) { m_clipPlanesOn = count; }
  /// Sets up and switches on the lights (as many as OpenGL has; the rest are left off with a
  /// developer warning) and the ambient level; the number switched on is remembered.
  void invokeLights(const std::vector<const LightData*>& lights, double ambient, int count);
  /// How many lights and clip planes OpenGL offers (with a context current).
  static int maxLights();
  static int maxClipPlanes();

private:
  Owner<GLContext> m_pContext;
  int m_width = 0;
  int m_height = 0;
  bool m_printPrepared = false;
  BitmapInfoHeader m_printHeader;
  PixelImage m_printBits;
  int m_tilesX = 1;
  int m_tilesY = 1;
  int m_maxTile = 2048;
  double m_printScaleFactor = 1.0;
  Vec3 m_printLow;
  Vec3 m_printHigh;
  int m_mapMode = ADC::kMapText;
  double m_wndOrg[2] = {0, 0};
  double m_sizeWnd[2] = {1, 1};
  double m_viewOrg[2] = {0, 0};
  double m_sizeView[2] = {1, 1};
  XForm m_savedWorld;
  XForm m_cameraWorld;
  double m_near = -1.0e4;
  double m_far = 1.0e4;
  bool m_lighting = false;
  int m_lightsOn = 0;
  int m_clipPlanesOn = 0;
};
