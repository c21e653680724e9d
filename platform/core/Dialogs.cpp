/*
 * Keeps the installed dialog implementation and the two progress pointers, and sends every show
 * and ask shortcut through whichever Dialogs is installed. Until setDialogs installs one, a quiet
 * implementation answers each message with its default answer and cancels every input query and
 * file dialog. ScriptedDialogs installs itself when constructed and puts back the implementation
 * it replaced when destroyed. It records each request in shown before taking the next queued
 * answer.
 */
#include "platform/core/Dialogs.h"

#include "platform/core/Progress.h"

namespace platform {

namespace {

// Ok falls back to Ok and YesNo to No; OkCancel and YesNoCancel both land on Cancel.
Answer defaultAnswer(Buttons buttons) {
    switch (buttons) {
        case Buttons::Ok: return Answer::Ok;
        case Buttons::YesNo: return Answer::No;
        default: return Answer::Cancel;
    }
}

class QuietDialogs : public Dialogs {
public:
    Answer message(const std::wstring&, const std::wstring&, Icon, Buttons buttons) override {
        return defaultAnswer(buttons);
    }
    bool inputQuery(const std::wstring&, const std::wstring&, std::wstring&) override { return false; }
    std::string openFile(const FileDialogRequest&) override { return {}; }
    std::string saveFile(const FileDialogRequest&) override { return {}; }
};

QuietDialogs quiet;
// current is never null, because setDialogs maps null back to quiet, so dialogs() can always
// dereference it.
Dialogs* current = &quiet;
Progress* waitBar = nullptr;
Progress* importBar = nullptr;

}  // namespace

Dialogs& dialogs() { return *current; }
void setDialogs(Dialogs* d) { current = d ? d : &quiet; }

void showError(const std::wstring& text, const std::wstring& caption) {
    dialogs().message(text, caption, Icon::Error, Buttons::Ok);
}
void showInfo(const std::wstring& text, const std::wstring& caption) {
    dialogs().message(text, caption, Icon::Information, Buttons::Ok);
}
void showWarning(const std::wstring& text, const std::wstring& caption) {
    dialogs().message(text, caption, Icon::Warning, Buttons::Ok);
}
bool askYesNo(const std::wstring& text, const std::wstring& caption) {
    // Only an explicit Yes counts: No, Cancel or a fallback answer all give false.
    return dialogs().message(text, caption, Icon::Question, Buttons::YesNo) == Answer::Yes;
}

Progress* waitProgress() { return waitBar; }
void setWaitProgress(Progress* p) { waitBar = p; }
Progress* importProgress() { return importBar; }
void setImportProgress(Progress* p) { importBar = p; }

// ---------------------------------------------------------------------------------------
ScriptedDialogs::ScriptedDialogs() : previous(&dialogs()) { setDialogs(this); }
ScriptedDialogs::~ScriptedDialogs() { setDialogs(previous == this ? nullptr : previous); }

std::vector<std::wstring> ScriptedDialogs::messageTexts() const {
    std::vector<std::wstring> out;
    for (const auto& s : shown)
        if (s.kind == Shown::Message) out.push_back(s.text);
    return out;
}

Answer ScriptedDialogs::message(const std::wstring& text, const std::wstring& caption, Icon icon, Buttons buttons) {
    Shown s{Shown::Message, text, caption, icon, buttons, {}};
    shown.push_back(s);
    // With an empty queue it gives the same answer as the quiet implementation, e.g. a YesNo
    // question answers No.
    if (answers.empty()) return defaultAnswer(buttons);
    Answer a = answers.front();
    answers.pop_front();
    return a;
}

bool ScriptedDialogs::inputQuery(const std::wstring& caption, const std::wstring& prompt, std::wstring& value) {
    Shown s{Shown::Input, prompt, caption, Icon::None, Buttons::OkCancel, {}};
    shown.push_back(s);
    if (inputs.empty()) return false;
    auto in = inputs.front();
    inputs.pop_front();
    // A queued refusal (second false) leaves value untouched and returns false, just like a
    // cancelled query.
    if (in.second) value = in.first;
    return in.second;
}

std::string ScriptedDialogs::openFile(const FileDialogRequest& request) {
    // File requests record the title as caption and keep the whole request, with empty text.
    shown.push_back(Shown{Shown::Open, L"", request.title, Icon::None, Buttons::Ok, request});
    // An empty queue gives an empty path, which callers read as a cancelled dialog.
    if (files.empty()) return {};
    std::string f = files.front();
    files.pop_front();
    return f;
}

std::string ScriptedDialogs::saveFile(const FileDialogRequest& request) {
    shown.push_back(Shown{Shown::Save, L"", request.title, Icon::None, Buttons::Ok, request});
    if (files.empty()) return {};
    std::string f = files.front();
    files.pop_front();
    return f;
}

}  // namespace platform
