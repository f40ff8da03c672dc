#pragma once
// The template editor: a multi-line text above the list of keywords, opened by
// the topic tables for one Template cell. It checks nothing: the "$" pairs of a
// template are checked when the tables are saved.
#include "ui/UiContext.h"

#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTableWidget;

namespace fabrello::ui {

class TFTopicTemplate : public QDialog {
    Q_OBJECT
public:
    static constexpr int Client_Width = 635;
    static constexpr int Client_Height = 396;

    TFTopicTemplate(UiContext& ctx, QWidget* parent);

    // The texts of the start; later language changes reach only the caption
    // and the description, through FormShow.
    void Set_Lang();
    // Captions by TopicTemplate, the keyword list, the focus in the editor.
    Q_INVOKABLE void FormShow();
    // FormShow, then modal.
    int Execute();
    void Laod_Keywords();

    // The text to edit; the editor is emptied first.
    void Set_Text(const std::string& text);
    // The edited text. Untouched, it is the text given to Set_Text byte for
    // byte; edited, its lines are joined by CR LF.
    std::string Text() const;

    // Puts a keyword into the text at the cursor (a double-click in the list).
    void Insert_Keyword(int row);

    // True when a template is edited (the only use in this build), false for a topic.
    bool TopicTemplate = true;

private:
    UiContext& m_ctx;
    std::string m_original;
    std::vector<std::string> m_keywords;
    QLabel* L_SW_Desc;
    QPlainTextEdit* RE_TopicTemplate;
    QSplitter* Splitter1;
    QWidget* P_Legend;
    QLabel* L_List_Keywords;
    QTableWidget* ASG_Keywords;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;
};

} // namespace fabrello::ui
