/// \file GLContext.h
/// An offscreen OpenGL context: desktop GL in a compatibility profile on Mesa's software
/// renderer through EGL without a window, drawing into a framebuffer with colour and depth
/// of the size asked for. What it drew is read back into a picture in memory.
#pragma once

#include <string>

class PixelImage;

class GLContext {
public:
  GLContext();
  ~GLContext();
  GLContext(const GLContext&) = delete;
  GLContext& operator=(const GLContext&) = delete;

  /// Whether the context exists; when not, `getError` says why and nothing draws.
  bool isValid() const { return m_context != nullptr; }
  const std::string& getError() const { return m_error; }

  /// Makes the context current on this thread with a framebuffer of the size (at least one
  /// pixel each way), made anew when the size changed. False when there is no context.
  bool makeCurrent(int width, int height);
  /// Leaves no context current.
  void doneCurrent();
  bool isCurrent() const;
  int getWidth() const { return m_width; }
  int getHeight() const { return m_height; }

  /// Reads the framebuffer into the picture, sized to it, the top row first. The context
  /// must be current.
  void readPixels(PixelImage* image) const;

  /// What the renderer reports of itself ("llvmpipe ..."), empty without a context.
  std::string getRenderer() const;

  /// Whether an offscreen context can be made on this machine at all.
  static bool available();

private:
  void* m_context = nullptr;
  unsigned m_framebuffer = 0;
  unsigned m_colour = 0;
  unsigned m_depth = 0;
  int m_width = 0;
  int m_height = 0;
  std::string m_error;

  void releaseFramebuffer();
};
