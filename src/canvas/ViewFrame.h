/// \file ViewFrame.h
/// What a canvas asks of the view window it belongs to: the document it shows, the frame's
/// placement, the main frame's client area and the visible projection rectangle. The shell's
/// view windows implement it.
#pragma once

#include "views/WindowState.h"

class ADocument;
class AString;
class Editor;

class ViewFrame {
public:
  virtual ~ViewFrame();

  /// The model document of the window's shell document; null when it has none.
  virtual ADocument* getFrameDocument() const = 0;
  /// The frame's show command and outer rectangle in screen coordinates.
  virtual int getShowCommand() const = 0;
  virtual void setShowCommand(int command) = 0;
  virtual const WindowRect& getFrameRect() const = 0;
  virtual void setFrameRect(const WindowRect& rect) = 0;
  /// The rectangle of the main frame's client area that holds the frames.
  virtual const WindowRect& getMainClientRect() const = 0;
  /// The visible rectangle in projection coordinates (left-bottom, right-top).
  virtual void getVisibleProjRect(double* leftBottom, double* rightTop) const = 0;
  /// Starts `editor` (taken over) on the document editor stack with `command` as the command
  /// it restarts; the window's document hears of a result naming a command. Here: the stack
  /// alone.
  virtual int startDocumentEditor(Editor* editor, int command);
  /// The title of the window's shell document (the first part of the window's text). Here:
  /// empty.
  virtual AString getFrameDocumentTitle() const;

  /// The framework's show command 9: restore an iconic frame.
  static constexpr int kShowRestore = 9;
  /// Minimised (iconic).
  bool isIconic() const {
    return getShowCommand() == ShowCommand::kMinimize ||
           getShowCommand() == ShowCommand::kShowMinimized;
  }
  /// Shows the frame with a show command; restore makes an iconic frame normal.
  virtual void showWindow(int command) {
    setShowCommand(command == kShowRestore ? ShowCommand::kShowNormal : command);
  }
  /// Moves the frame to the rectangle (screen coordinates), repainting when asked.
  virtual void moveWindow(const WindowRect& rect, bool /*repaint*/) { setFrameRect(rect); }
  /// Brings the frame above the other frames.
  virtual void bringToTop() {}
  /// Destroys the frame, which destroys the window and its canvas.
  virtual void destroyFrame() {}
};
