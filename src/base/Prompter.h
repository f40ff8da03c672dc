#pragma once
// The one seam through which the program asks and tells the user. The GUI
// implements it with message boxes; tests and the command-line program use
// RecordingPrompter, which records every text and returns queued answers.
#include <deque>
#include <string>
#include <vector>

namespace fabrello {

enum class BoxKind { Error, Warning, Information, Confirmation };
enum class BoxButtons { Ok, YesNo, YesNoCancel };
enum class Answer { Ok, Yes, No, Cancel };

class Prompter {
public:
    virtual ~Prompter() = default;
    virtual Answer Show(BoxKind kind, BoxButtons buttons, const std::string& text) = 0;

    void Error(const std::string& text) { Show(BoxKind::Error, BoxButtons::Ok, text); }
    void Warning(const std::string& text) { Show(BoxKind::Warning, BoxButtons::Ok, text); }
    void Information(const std::string& text) { Show(BoxKind::Information, BoxButtons::Ok, text); }
    // Confirmation with Yes and No; true only for Yes.
    bool Ask_Yes_No(const std::string& text)
    {
        return Show(BoxKind::Confirmation, BoxButtons::YesNo, text) == Answer::Yes;
    }
    Answer Ask_Yes_No_Cancel(const std::string& text)
    {
        return Show(BoxKind::Confirmation, BoxButtons::YesNoCancel, text);
    }
};

struct PromptRecord {
    BoxKind kind;
    BoxButtons buttons;
    std::string text;
};

class RecordingPrompter : public Prompter {
public:
    std::vector<PromptRecord> shown;
    std::deque<Answer> answers;       // answers to questions, in order
    Answer defaultAnswer = Answer::No; // when no answer is queued

    Answer Show(BoxKind kind, BoxButtons buttons, const std::string& text) override
    {
        shown.push_back({kind, buttons, text});
        if (buttons == BoxButtons::Ok)
            return Answer::Ok;
        if (answers.empty())
            return defaultAnswer;
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    std::vector<std::string> texts() const
    {
        std::vector<std::string> t;
        for (const auto& r : shown)
            t.push_back(r.text);
        return t;
    }
};

} // namespace fabrello
