// A start-up measure seen from outside: with the environment variable
// WEL_FIRST_PAINT_FD naming an open file descriptor, the window writes one
// line to it once its first paint has reached the screen. Without the
// variable nothing is watched.
#pragma once

class QWidget;

namespace app {

// True when the report was asked for and the watch is installed.
bool reportFirstPaint(QWidget* window);

}  // namespace app
