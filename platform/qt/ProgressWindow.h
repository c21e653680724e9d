// Progress windows shown while a store operation holds the GUI thread.
#pragma once

class QWidget;

namespace platform {

// Shows the window and returns once the window system has exposed it and it
// has been painted, so that its later repaint() calls draw at once while the
// caller works without an event loop. Only window-system events are handled
// while waiting: no user input, timer or socket notifier runs any code.
// Gives up waiting after timeoutMs (a window system that never exposes it).
void showProgressWindow(QWidget* window, int timeoutMs = 3000);

}  // namespace platform
