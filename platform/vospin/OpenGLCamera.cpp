/*
 * Turns each drawing step into a line of text appended to m_calls, so the order of the lines is
 * the order of the calls.
 */
#include "vospin/OpenGLCamera.h"

void OpenGLCamera::setDisplaySettings(int32_t polygonMode, bool gdi, bool openGL, bool vectorHLR) {
  // Flags that are off add nothing: (6914, false, true, false) gives "settings 6914 gl".
  m_calls.push_back("settings " + std::to_string(polygonMode) + (gdi ? " gdi" : "") +
                    (openGL ? " gl" : "") + (vectorHLR ? " hlr" : ""));
}

void OpenGLCamera::preDrawCanvas(ADC*) { m_calls.push_back("preDrawCanvas"); }

void OpenGLCamera::preDrawViewport(ADC*, int viewportIndex, ElementId, const GView*, bool active,
                                   int tileX, int tileY) {
  // Viewport 0, inactive, tile 1, 2 gives "preDrawViewport 0 inactive 1 2".
  m_calls.push_back("preDrawViewport " + std::to_string(viewportIndex) +
                    (active ? " active " : " inactive ") + std::to_string(tileX) + " " +
                    std::to_string(tileY));
}

void OpenGLCamera::postDrawViewport() { m_calls.push_back("postDrawViewport"); }

void OpenGLCamera::postDrawCanvas(ADC*, int tileX, int tileY) {
  m_calls.push_back("postDrawCanvas " + std::to_string(tileX) + " " + std::to_string(tileY));
}
