// Every message box, question, input query and file dialog of the program goes
// through this interface. The GUI installs the Qt implementation; tests install
// ScriptedDialogs, which answers from a script and records what was asked.
#pragma once

#include <deque>
#include <string>
#include <vector>

namespace platform {

enum class Icon { None, Information, Warning, Error, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

struct FileDialogRequest {
    std::wstring title;
    std::wstring filter;        // "Opis(*.ext)|*.ext|..." pairs, as the program states them
    std::wstring defaultExt;    // without the dot
    std::wstring fileName;      // proposed name
    std::string folder;         // folder the dialog starts in (file system bytes)
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual Answer message(const std::wstring& text, const std::wstring& caption, Icon icon,
                           Buttons buttons) = 0;
    // False when cancelled; value holds the initial text and receives the answer.
    virtual bool inputQuery(const std::wstring& caption, const std::wstring& prompt, std::wstring& value) = 0;
    // Empty when cancelled. Paths are the file system's UTF-8 bytes.
    virtual std::string openFile(const FileDialogRequest& request) = 0;
    virtual std::string saveFile(const FileDialogRequest& request) = 0;
};

// The installed implementation; a quiet default (answers Ok / Cancel / No) until one is set.
Dialogs& dialogs();
void setDialogs(Dialogs* d);

// Shortcuts used throughout the program.
void showError(const std::wstring& text, const std::wstring& caption = L"B\u0142\u0105d");
void showInfo(const std::wstring& text, const std::wstring& caption);
void showWarning(const std::wstring& text, const std::wstring& caption);
bool askYesNo(const std::wstring& text, const std::wstring& caption);

// Test double: answers come from queues; every request is recorded.
class ScriptedDialogs : public Dialogs {
public:
    struct Shown {
        enum Kind { Message, Input, Open, Save } kind;
        std::wstring text;     // message text, or prompt
        std::wstring caption;  // caption, or dialog title
        Icon icon = Icon::None;
        Buttons buttons = Buttons::Ok;
        FileDialogRequest file;
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;

    // Queue answers. Without a queued answer a message gets its first button's
    // "no" (Ok for Ok boxes, No for YesNo, Cancel for YesNoCancel / OkCancel),
    // an input query is cancelled and a file dialog is cancelled.
    void queueAnswer(Answer a) { answers.push_back(a); }
    void queueInput(const std::wstring& value, bool accept = true) { inputs.push_back({value, accept}); }
    void queueFile(const std::string& path) { files.push_back(path); }

    std::vector<Shown> shown;
    std::vector<std::wstring> messageTexts() const;
    void clear() { shown.clear(); }

    Answer message(const std::wstring& text, const std::wstring& caption, Icon icon, Buttons buttons) override;
    bool inputQuery(const std::wstring& caption, const std::wstring& prompt, std::wstring& value) override;
    std::string openFile(const FileDialogRequest& request) override;
    std::string saveFile(const FileDialogRequest& request) override;

private:
    std::deque<Answer> answers;
    std::deque<std::pair<std::wstring, bool>> inputs;
    std::deque<std::string> files;
    Dialogs* previous;
};

}  // namespace platform
