// Progress reporting from store routines to a progress window (the busy
// window, the import window) without the core knowing any widget. The GUI
// implements it; tests record the calls. The windows are refreshed by the
// implementation (repaint), never by running the event loop.
#pragma once

#include <string>

namespace platform {

class Progress {
public:
    virtual ~Progress() = default;
    // Range and position; the bar starts at min.
    virtual void setRange(int min, int max) = 0;
    virtual void setPosition(int position) = 0;
    virtual int position() const = 0;
    // Text of the window's information label (Windows-1250 bytes); empty when it has none.
    virtual void setLabel(const std::string& text) = 0;
    void step() { setPosition(position() + 1); }
};

// Installed by the GUI (or a test): the busy window's bar and the import window.
Progress* waitProgress();
void setWaitProgress(Progress* p);
Progress* importProgress();
void setImportProgress(Progress* p);

}  // namespace platform
