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
    // A question whose Yes throws work away (edits, rows, an existing file):
    // No is the default button, so Enter keeps the user's work. A prompter
    // without a default of its own shows it as an ordinary question.
    virtual Answer Show_Default_No(BoxKind kind, BoxButtons buttons, const std::string& text)
    {
        return Show(kind, buttons, text);
    }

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
    // Yes and No with No as the default; true only for Yes. For every question
    // whose Yes discards edits, deletes or overwrites.
    bool Ask_Discard(const std::string& text)
    {
        return Show_Default_No(BoxKind::Confirmation, BoxButtons::YesNo, text) == Answer::Yes;
    }
    // Yes, No and Cancel with No as the default.
    Answer Ask_Discard_Cancel(const std::string& text)
    {
        return Show_Default_No(BoxKind::Confirmation, BoxButtons::YesNoCancel, text);
    }
};

struct PromptRecord {
    BoxKind kind;
    BoxButtons buttons;
    std::string text;
    bool defaultNo = false; // asked through Show_Default_No
};

class RecordingPrompter : public Prompter {
public:
    std::vector<PromptRecord> shown;
    std::deque<Answer> answers;       // answers to questions, in order
    Answer defaultAnswer = Answer::No; // when no answer is queued

    Answer Show(BoxKind kind, BoxButtons buttons, const std::string& text) override
    {
        return answer({kind, buttons, text, false});
    }
    Answer Show_Default_No(BoxKind kind, BoxButtons buttons, const std::string& text) override
    {
        return answer({kind, buttons, text, true});
    }
    std::vector<std::string> texts() const
    {
        std::vector<std::string> t;
        for (const auto& r : shown)
            t.push_back(r.text);
        return t;
    }

private:
    Answer answer(PromptRecord record)
    {
        const BoxButtons buttons = record.buttons;
        shown.push_back(std::move(record));
        if (buttons == BoxButtons::Ok)
            return Answer::Ok;
        if (answers.empty())
            return defaultAnswer;
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }
};

} // namespace fabrello
