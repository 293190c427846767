// The camera's rendering context is an offscreen one: the window's frame is drawn into a
// framebuffer of the window's size and shown by reading it back into the window's pixel
// surface; a printed page is drawn tile by tile into a framebuffer of the tile's size and
// each tile read into the print bitmap, which the camera of the shell copies to its part of
// the page.

#include "vospin/CameraBase.h"

#include "gl/GLContext.h"
#include "tarnel/Debug.h"
#include "vospin/LightData.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

CameraBase::CameraBase() = default;

CameraBase::~CameraBase() { destroy(); }

// Repeated calls keep the existing context. A new one is held locally until it proves valid, so
// after a failure the camera still has none and a later call can try again.
bool CameraBase::createDisplayContext(ADC*) {
  if (m_pContext) return true;
  Owner<GLContext> context(new GLContext);
  if (!context->isValid()) {
    dbgWarn(__LINE__, __FILE__, "No OpenGL rendering context", context->getError().c_str());
    return false;
  }
  m_pContext = std::move(context);
  return true;
}

// Also run by the destructor. Afterwards the camera cannot be made current until
// createDisplayContext succeeds again.
void CameraBase::destroy() {
  cleanupPrintMem();
  m_pContext.reset();
}

bool CameraBase::makeRenderingContextCurrent(ADC* dc) {
  if (!m_pContext) return false;
  // The tile size applies only to a printing context after preparePrinterContext; in other cases
  // the framebuffer takes the window's size.
  bool printing = dc && dc->isPrinting() && m_printPrepared;
  int w = printing ? m_printHeader.biWidth : m_width;
  int h = printing ? m_printHeader.biHeight : m_height;
  if (!m_pContext->makeCurrent(w, h)) return false;
  // The first context made current tells which OpenGL the machine has.
  std::string& stored = storedVersionInfo();
  // glGetString needs a current context, so this follows makeCurrent. The text is shared by all
  // cameras, and its fixed labels make it non-empty even if the strings are null, so it is
  // gathered once.
  if (stored.empty()) {
    auto text = [](GLenum name) {
      const GLubyte* value = glGetString(name);
      return value ? std::string(reinterpret_cast<const char*>(value)) : std::string();
    };
    stored = "Vendor: " + text(GL_VENDOR) + "\r\nRenderer: " + text(GL_RENDERER) +
             "\r\nVersion: " + text(GL_VERSION);
  }
  return true;
}

std::string& CameraBase::storedVersionInfo() {
  static std::string info;
  return info;
}

bool getStoredOpenGLVersionInfo() { return !CameraBase::storedVersionInfo().empty(); }

AString getOpenGLVersionInfo() { return AString(CameraBase::storedVersionInfo().c_str()); }

bool CameraBase::isRenderingContextCurrent() const {
  return m_pContext.get() && m_pContext->isCurrent();
}

void CameraBase::makeRenderingContextNotCurrent() {
  if (m_pContext) m_pContext->doneCurrent();
}

bool CameraBase::swapBuffers(ADC* dc) {
  if (!m_pContext || !m_pContext->isCurrent() || !dc) return false;
  PixelImage* surface = dc->getSurface();
  if (!surface) return true; // a context without pixels shows nothing, as a hidden window
  PixelImage frame;
  m_pContext->readPixels(&frame);
  // Copies only the area both pictures have, so a surface whose size differs from the frame's is
  // not overrun.
  int w = std::min(frame.getWidth(), surface->getWidth());
  int h = std::min(frame.getHeight(), surface->getHeight());
  for (int y = 0; y < h; ++y) std::copy(frame.row(y), frame.row(y) + w, surface->row(y));
  return true;
}

bool CameraBase::readPrintBitmap() {
  if (!m_pContext || !m_pContext->isCurrent() || !m_printPrepared) return false;
  m_pContext->readPixels(&m_printBits);
  return true;
}

void CameraBase::preparePrinterContext(ADC* printerDC, double scaleFactor, double resolutionScale,
                                       int colorBits) {
  DBG_ASSERT_MSG(printerDC, "preparing to print without a printer context");
  // NaN fails the first comparison, so it too falls back to full resolution.
  if (!(resolutionScale > 0.0) || !std::isfinite(resolutionScale) || resolutionScale > 1.0)
    resolutionScale = 1.0;
  int pageW = printerDC->getDeviceCaps(ADC::kHorzRes);
  int pageH = printerDC->getDeviceCaps(ADC::kVertRes);
  int bitmapW = std::max(1, static_cast<int>(std::lround(pageW * resolutionScale)));
  int bitmapH = std::max(1, static_cast<int>(std::lround(pageH * resolutionScale)));
  // Both divisions round up: the first keeps a tile within the limit, the second makes the tiles
  // cover the whole bitmap. With a limit of 1000, a width of 2500 takes 3 tiles of 834, which
  // reach 2 pixels past the edge.
  m_tilesX = (bitmapW + m_maxTile - 1) / m_maxTile;
  m_tilesY = (bitmapH + m_maxTile - 1) / m_maxTile;
  m_printHeader.biWidth = (bitmapW + m_tilesX - 1) / m_tilesX;
  m_printHeader.biHeight = (bitmapH + m_tilesY - 1) / m_tilesY;
  m_printHeader.biBitCount = colorBits > 0 ? colorBits : 24;
  // Holds a single tile; each readPrintBitmap replaces the one before.
  m_printBits.resize(m_printHeader.biWidth, m_printHeader.biHeight);
  m_printScaleFactor = std::isfinite(scaleFactor) && scaleFactor > 0 ? scaleFactor : 1.0;
  m_printPrepared = true;
}

// Clearing the flag sends makeRenderingContextCurrent back to the window's size. The projection
// rectangle and scale factor are kept.
void CameraBase::cleanupPrintMem() {
  m_printPrepared = false;
  m_printHeader = BitmapInfoHeader{};
  m_printBits.resize(0, 0);
  m_tilesX = m_tilesY = 1;
}

void CameraBase::setPrintProjRect(const Vec3& low, const Vec3& high) {
  m_printLow = low;
  m_printHigh = high;
}

void CameraBase::getPrintProjRect(Vec3* low, Vec3* high) const {
  if (low) *low = m_printLow;
  if (high) *high = m_printHigh;
}

void CameraBase::restoreMapping(ADC* dc) const {
  // The mode must come first: the context ignores extents while in text mode, so setting them
  // earlier could lose them.
  dc->SetMapMode(m_mapMode);
  dc->SetWindowOrg(m_wndOrg[0], m_wndOrg[1]);
  dc->SetWindowExt(m_sizeWnd[0], m_sizeWnd[1]);
  dc->SetViewportOrg(m_viewOrg[0], m_viewOrg[1]);
  dc->SetViewportExt(m_sizeView[0], m_sizeView[1]);
}

int CameraBase::maxLights() {
  // OpenGL guarantees at least 8 lights, and that value stands if the query writes nothing.
  GLint n = 8;
  glGetIntegerv(GL_MAX_LIGHTS, &n);
  return n;
}

int CameraBase::maxClipPlanes() {
  // Likewise, 6 is the guaranteed minimum of clip planes.
  GLint n = 6;
  glGetIntegerv(GL_MAX_CLIP_PLANES, &n);
  return n;
}

// A light's brightness is its share of 1000 lumens, at most full; a light of 0 lumens
// gets full brightness.
void CameraBase::invokeLights(const std::vector<const LightData*>& lights, double ambient,
                              int count) {
  int wanted = std::min<int>(count, static_cast<int>(lights.size()));
  int max = maxLights();
  if (wanted > max) {
    dbgWarn(__LINE__, __FILE__, "More lights are on than OpenGL has; the rest stay off",
            std::to_string(wanted).c_str(), std::to_string(max).c_str());
    wanted = max;
  }
  float a = static_cast<float>(std::clamp(ambient, 0.0, 1.0));
  const GLfloat ambientColour[4] = {a, a, a, 1.0f};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambientColour);
  int on = 0;
  for (int i = 0; i < wanted; ++i) {
    const LightData* light = lights[i];
    if (!light) continue;
    double p[3], d[3];
    light->getPosition(p);
    light->getDirection(d);
    float lumens = light->getLumens();
    // 250 lumens give 0.25, while 1500 are capped at 1.
    float k = lumens > 0 ? std::min(1.0f, lumens / 1000.0f) : 1.0f;
    // The last component of 1 makes this a light at a point rather than a direction. OpenGL
    // transforms position and direction by the modelview matrix current at the call, so the view
    // must be set up beforehand.
    const GLfloat position[4] = {float(p[0]), float(p[1]), float(p[2]), 1.0f};
    const GLfloat direction[3] = {float(d[0]), float(d[1]), float(d[2])};
    const GLfloat diffuse[4] = {k, k, k, 1.0f};
    // Numbered by lights switched on, not by list index, so a null entry leaves no gap: a light, a
    // null and a light use GL_LIGHT0 and GL_LIGHT1. The null still counts towards the wanted
    // number.
    GLenum id = GL_LIGHT0 + on;
    glLightfv(id, GL_POSITION, position);
    glLightfv(id, GL_SPOT_DIRECTION, direction);
    glLightfv(id, GL_DIFFUSE, diffuse);
    glEnable(id);
    ++on;
  }
  m_lightsOn = on;
}
