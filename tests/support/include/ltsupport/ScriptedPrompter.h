// A host prompter for tests: it answers every form from a script, records
// each request, and is the process's prompter while it lives. An unscripted
// request answers "cancelled", as a user closing the dialog would.
//
//   lt::test::CScriptedPrompter prompter;
//   prompter.ScriptAsk(kPromptYes);
//   ... code under test ...;  EXPECT_EQ(prompter.Requests()[0].form, "Ask");
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "zk4common/HostPrompter.h"

namespace lt::test {

// Every form follows the same path: the override builds a Request, Note stores it, then Pop takes
// the next scripted answer of that form. Noting first means an unscripted request is recorded too.
// m_lock guards the request list and all five queues, so code under test may ask from another
// thread than the one reading the record.
class CScriptedPrompter final : public IHostPrompter {
public:
    struct Request {
        std::string form;  // "ShowMessage", "Ask", "ChooseOne", "ChooseFile", "ChooseFolder", "ChooseColor"
        QString caption;   // Ask's caption, a dialog's title
        QString text;      // the message or question; ChooseFolder's start folder
        PromptIcon icon = PromptIcon::kNone;
        uint32_t buttons = 0;
        QStringList names;  // ChooseOne
        FileRequest file;   // ChooseFile
        COLORREF colour = 0;
    };

    // The previous prompter is put back on destruction, so nested instances must end in reverse
    // order; otherwise a pointer to a destroyed one would be installed again. Copying is deleted
    // because the registered address is this object's own.
    CScriptedPrompter() : m_previous(GetHostPrompter()) { SetHostPrompter(this); }
    ~CScriptedPrompter() { SetHostPrompter(m_previous); }
    CScriptedPrompter(const CScriptedPrompter&) = delete;
    CScriptedPrompter& operator=(const CScriptedPrompter&) = delete;

    // Each answers the next request of its form, in order.
    void ScriptAsk(uint32_t button) { Push(m_asks, button); }
    void ScriptChoice(std::optional<QString> name) { Push(m_choices, std::move(name)); }
    void ScriptFiles(QStringList paths) { Push(m_files, std::move(paths)); }
    void ScriptFolder(QString folder) { Push(m_folders, std::move(folder)); }
    void ScriptColor(std::optional<COLORREF> colour) { Push(m_colours, colour); }

    // A copy made under the lock, so the caller can look through it while other threads go on
    // asking.
    std::vector<Request> Requests() const {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_requests;
    }
    // The texts of ShowMessage and Ask, in order.
    QStringList Messages() const {
        QStringList out;
        // Requests() takes the lock itself; holding m_lock here as well would deadlock, since
        // std::mutex is not recursive.
        for (const Request& r : Requests())
            if (r.form == "ShowMessage" || r.form == "Ask") out << r.text;
        return out;
    }

    void ShowMessage(const QString& text) override { Note(Make("ShowMessage", {}, text)); }
    bool ChooseOne(const QString& title, const QStringList& names, QString& chosen) override {
        Request r = Make("ChooseOne", title);
        r.names = names;
        Note(std::move(r));
        std::optional<QString> answer = Pop(m_choices, std::optional<QString>());
        // A scripted name that is not on offer counts as cancelled, yet its entry is used up.
        // chosen keeps its old value in that case. Scripting nullopt cancels one request and
        // leaves later answers in place.
        if (!answer || !names.contains(*answer)) return false;
        chosen = *answer;
        return true;
    }
    uint32_t Ask(const QString& caption, const QString& text, PromptIcon icon, uint32_t buttons) override {
        Request r = Make("Ask", caption, text);
        r.icon = icon;
        r.buttons = buttons;
        Note(std::move(r));
        // The answer is masked with the buttons on offer, so a scripted button the caller did not
        // show comes back as 0.
        return Pop(m_asks, uint32_t(kPromptNone)) & buttons;
    }
    QStringList ChooseFile(const FileRequest& request) override {
        Request r = Make("ChooseFile", request.title);
        r.file = request;
        Note(std::move(r));
        return Pop(m_files, QStringList());
    }
    QString ChooseFolder(const QString& title, const QString& startFolder) override {
        Note(Make("ChooseFolder", title, startFolder));
        return Pop(m_folders, QString());
    }
    bool ChooseColor(const QString& title, COLORREF& colour) override {
        Request r = Make("ChooseColor", title);
        r.colour = colour;
        Note(std::move(r));
        std::optional<COLORREF> answer = Pop(m_colours, std::optional<COLORREF>());
        if (!answer) return false;
        colour = *answer;
        return true;
    }

private:
    static Request Make(const char* form, const QString& caption, const QString& text = {}) {
        Request r;
        r.form = form;
        r.caption = caption;
        r.text = text;
        return r;
    }
    // T is deduced from both the queue and the value, so the two types must agree exactly.
    template <class T>
    void Push(std::deque<T>& queue, T value) {
        std::lock_guard<std::mutex> hold(m_lock);
        queue.push_back(std::move(value));
    }
    // Hands out the oldest answer, or the given cancelled value when the script has run out. It
    // takes the lock separately from Note, so request and answer pair up by position only while
    // one thread asks at a time.
    template <class T>
    T Pop(std::deque<T>& queue, T cancelled) {
        std::lock_guard<std::mutex> hold(m_lock);
        if (queue.empty()) return cancelled;
        T value = std::move(queue.front());
        queue.pop_front();
        return value;
    }
    void Note(Request r) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_requests.push_back(std::move(r));
    }

    IHostPrompter* m_previous;
    mutable std::mutex m_lock;
    std::vector<Request> m_requests;
    std::deque<uint32_t> m_asks;
    std::deque<std::optional<QString>> m_choices;
    std::deque<QStringList> m_files;
    std::deque<QString> m_folders;
    std::deque<std::optional<COLORREF>> m_colours;
};

}  // namespace lt::test
