// The Qt side of the dialog interface: real message boxes and file dialogs.
#pragma once

#include <QString>

#include <string>

#include "platform/core/Dialogs.h"

class QWidget;

namespace platform {

class QtDialogs : public Dialogs {
public:
    Answer message(const std::wstring& text, const std::wstring& caption, Icon icon, Buttons buttons) override;
    bool inputQuery(const std::wstring& caption, const std::wstring& prompt, std::wstring& value) override;
    std::string openFile(const FileDialogRequest& request) override;
    std::string saveFile(const FileDialogRequest& request) override;

    // Converts "Opis(*.ext)|*.ext|..." to Qt's "Opis(*.ext);;..." form.
    static QString qtFilter(const std::wstring& filter);
};

// Parent for dialogs: the active window, or the main window when set.
void setDialogParent(QWidget* w);

// The user's documents folder, made when missing.
std::string documentsFolder();

}  // namespace platform
