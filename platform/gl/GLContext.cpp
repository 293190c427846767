// The one EGL display of the process, opened on first use without any window system, and
// the contexts made on it. Each context draws into a framebuffer object of its own; the
// software renderer is asked for, so that pictures come out the same on every machine.

#define GL_GLEXT_PROTOTYPES 1
#include "gl/GLContext.h"

#include "gl/PixelImage.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Either display is set, or it stays EGL_NO_DISPLAY and error says why.
struct Display {
  EGLDisplay display = EGL_NO_DISPLAY;
  std::string error;
};

// Opened once and kept: terminating the display while another context of the process
// lives would take that context with it.
Display& display() {
  static Display d;
  static std::once_flag once;
  // The attempt is made once, even with several threads asking. A failure is kept as well, and
  // each later context reports the same error.
  std::call_once(once, [] {
    // Must come before EGL is initialised, when Mesa chooses its driver. The final 0 leaves a
    // value already set in the environment alone.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    // An extension function, so it is looked up at run time instead of being linked.
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
      d.error = "EGL has no platform displays";
      return;
    }
    EGLDisplay dpy =
        getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, &major, &minor)) {
      d.error = "no surfaceless EGL display";
      return;
    }
    const char* extensions = eglQueryString(dpy, EGL_EXTENSIONS);
    // The first extension allows a context to be current with EGL_NO_SURFACE, the second allows
    // one to be created with EGL_NO_CONFIG_KHR; the code below does both.
    if (!extensions || !std::strstr(extensions, "EGL_KHR_surfaceless_context") ||
        !std::strstr(extensions, "EGL_KHR_no_config_context")) {
      d.error = "the EGL display cannot draw without a surface";
      return;
    }
    // Stored only after the checks have passed, so comparing it with EGL_NO_DISPLAY is a full test
    // of whether contexts can be tried.
    d.display = dpy;
  });
  return d;
}

} // namespace

bool GLContext::available() { return display().display != EGL_NO_DISPLAY; }

GLContext::GLContext() {
  Display& d = display();
  if (d.display == EGL_NO_DISPLAY) {
    m_error = d.error;
    return;
  }
  // The bound API is a per-thread setting that starts as OpenGL ES, so it is set for each context
  // rather than once with the display.
  if (!eglBindAPI(EGL_OPENGL_API)) {
    m_error = "EGL does not offer desktop OpenGL";
    return;
  }
  const EGLint attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                               EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
  // The second EGL_NO_CONTEXT means that no objects are shared with another context: the names of
  // textures and buffers belong to this one alone.
  EGLContext context = eglCreateContext(d.display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
  if (context == EGL_NO_CONTEXT) {
    m_error = "no OpenGL context in the compatibility profile";
    return;
  }
  m_context = context;
}

GLContext::~GLContext() {
  if (!m_context) return;
  EGLDisplay dpy = display().display;
  EGLContext previous = eglGetCurrentContext();
  // OpenGL names can be deleted only in their own context, so it is made current for the clean-up
  // even if another one was in use.
  if (m_framebuffer && eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context))
    releaseFramebuffer();
  // Gives the thread back the context it had. If that was this one, none is left current, because
  // EGL puts off destroying a context that is still current.
  eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE,
                 previous == m_context ? EGL_NO_CONTEXT : previous);
  eglDestroyContext(dpy, m_context);
}

// Needs this context to be current. Zeroing the names and the size makes the next makeCurrent
// build a new framebuffer.
void GLContext::releaseFramebuffer() {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (m_framebuffer) glDeleteFramebuffers(1, &m_framebuffer);
  if (m_colour) glDeleteRenderbuffers(1, &m_colour);
  if (m_depth) glDeleteRenderbuffers(1, &m_depth);
  m_framebuffer = m_colour = m_depth = 0;
  m_width = m_height = 0;
}

bool GLContext::makeCurrent(int width, int height) {
  if (!m_context) return false;
  // A renderbuffer without area cannot complete a framebuffer, so a request for 0 by 300 becomes 1
  // by 300.
  width = width < 1 ? 1 : width;
  height = height < 1 ? 1 : height;
  if (!eglMakeCurrent(display().display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context)) {
    m_error = "the context cannot be made current";
    return false;
  }
  // With an unchanged size the buffers and what was drawn in them are kept. The bind is still
  // needed, as drawing code may have left another framebuffer bound.
  if (m_framebuffer && width == m_width && height == m_height) {
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    return true;
  }
  releaseFramebuffer();
  glGenFramebuffers(1, &m_framebuffer);
  glGenRenderbuffers(1, &m_colour);
  glGenRenderbuffers(1, &m_depth);
  glBindRenderbuffer(GL_RENDERBUFFER, m_colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colour);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);
  // On failure the partial buffers are dropped and the size stays 0, so a later call starts
  // afresh; the context itself remains current.
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    releaseFramebuffer();
    m_error = "the framebuffer is incomplete";
    return false;
  }
  glDrawBuffer(GL_COLOR_ATTACHMENT0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  m_width = width;
  m_height = height;
  return true;
}

void GLContext::doneCurrent() {
  if (m_context && eglGetCurrentContext() == m_context)
    eglMakeCurrent(display().display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

bool GLContext::isCurrent() const { return m_context && eglGetCurrentContext() == m_context; }

void GLContext::readPixels(PixelImage* image) const {
  // Sized before the check, so without a current context the caller still gets a picture of the
  // last framebuffer's size, in the default colour, or an empty one if there was none.
  image->resize(m_width, m_height);
  if (!isCurrent() || m_width == 0) return;
  std::vector<unsigned char> rgba(static_cast<size_t>(m_width) * m_height * 4);
  // Rows are packed without padding, as the offsets below assume.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // OpenGL's rows run from the bottom up.
  for (int y = 0; y < m_height; ++y) {
    // In a picture three rows high, y = 0 takes row 2 of the buffer and y = 2 takes row 0. Alpha
    // is dropped.
    const unsigned char* src = rgba.data() + static_cast<size_t>(m_height - 1 - y) * m_width * 4;
    uint32_t* dst = image->row(y);
    for (int x = 0; x < m_width; ++x)
      dst[x] = makeColour(src[4 * x], src[4 * x + 1], src[4 * x + 2]);
  }
}

std::string GLContext::getRenderer() const {
  // glGetString answers for the current context, so without this check the name could be that of
  // another one.
  if (!isCurrent()) return {};
  const auto* text = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return text ? text : "";
}
