#include "render/Renderer.h"

// Filled in with the page renderer.
bool vFunDrawCertificate(TFGlowna*, QDialog*, bool, int, int) { return false; }
