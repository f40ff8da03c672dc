/*
 * Edits an MQTT topic or topic template as multi-line text, above a table of the keywords it may
 * use; double-clicking a keyword inserts it at the cursor. The caller sets the text with Set_Text,
 * sets TopicTemplate to choose the title, runs Execute, and reads the result with Text. Text hands
 * back the untouched original unless the editor was changed. Set_Lang sets the fixed texts, while
 * FormShow sets the title that depends on TopicTemplate and reloads the keywords on each show.
 */
#include "ui/TFTopicTemplate.h"

#include "mqtt/TopicTemplate.h"
#include "ui/TFTopicTemplateMessages.h"
#include "ui/Widgets.h"
#include "ui/WindowRules.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace fabrello::ui {

namespace msg = topic_template_msg;

TFTopicTemplate::TFTopicTemplate(UiContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName("TFTopicTemplate");
    resize(Client_Width, Client_Height);

    auto* title = new QWidget(this);
    title->setObjectName("P_Title");
    Make_Code_Label(title);
    L_SW_Desc = Make_Desc_Label(title);
    auto* titleLayout = new QVBoxLayout(title);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    // The result of Make_Code_Label is not kept, so the code label is fetched back by its object
    // name to place it in the title layout.
    titleLayout->addWidget(title->findChild<QLabel*>("L_SW_Code"));
    titleLayout->addWidget(L_SW_Desc);

    RE_TopicTemplate = new QPlainTextEdit(this);
    RE_TopicTemplate->setObjectName("RE_TopicTemplate");
    // Tab moves the focus on instead of typing a tab, so the tab order set below also works from
    // the editor.
    RE_TopicTemplate->setTabChangesFocus(true);
    RE_TopicTemplate->setLineWrapMode(QPlainTextEdit::NoWrap);

    P_Legend = new QWidget(this);
    P_Legend->setObjectName("P_Legend");
    L_List_Keywords = Make_Label(P_Legend, "L_List_Keywords");
    ASG_Keywords = new QTableWidget(1, 2, P_Legend);
    ASG_Keywords->setObjectName("ASG_Keywords");
    ASG_Keywords->verticalHeader()->hide();
    ASG_Keywords->setColumnWidth(0, 200);
    ASG_Keywords->setColumnWidth(1, 380);
    ASG_Keywords->horizontalHeader()->setStretchLastSection(true);
    ASG_Keywords->setSelectionMode(QAbstractItemView::SingleSelection);
    ASG_Keywords->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table rather than walking through its cells.
    ASG_Keywords->setTabKeyNavigation(false);
    L_List_Keywords->setBuddy(ASG_Keywords);
    auto* legend = new QVBoxLayout(P_Legend);
    legend->setContentsMargins(0, 4, 0, 0);
    legend->addWidget(L_List_Keywords);
    legend->addWidget(ASG_Keywords, 1);

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName("Splitter1");
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(RE_TopicTemplate);
    Splitter1->addWidget(P_Legend);
    // The editor gets three parts of the height and the legend two.
    Splitter1->setStretchFactor(0, 3);
    Splitter1->setStretchFactor(1, 2);

    // Enter writes a line break in the editor; elsewhere it confirms.
    auto* buttons = Make_Ok_Cancel_Row(this, Btn_OK, Btn_Cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(Splitter1, 1);
    layout->addLayout(buttons);

    setTabOrder(RE_TopicTemplate, ASG_Keywords);
    setTabOrder(ASG_Keywords, Btn_OK);
    setTabOrder(Btn_OK, Btn_Cancel);

    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ASG_Keywords, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { Insert_Keyword(row); });
    Set_Lang();
}

void TFTopicTemplate::Set_Lang()
{
    const auto& m = m_ctx.messages();
    setWindowTitle(qs(m[msg::kTopicTitle]));
    L_SW_Desc->setText(qs(m[msg::kTopicDescription]));
    L_List_Keywords->setText(qs(m[msg::kKeywordList]));
    ASG_Keywords->setHorizontalHeaderLabels({qs(m[msg::kKeywordColumn]), qs(m[msg::kDescriptionColumn])});
    ASG_Keywords->setToolTip(qs(m[msg::kKeywordListHint]));
    Btn_OK->setText(qs(m[msg::kOk]));
    Btn_Cancel->setText(qs(m[msg::kCancel]));
    Assign_Mnemonics({Btn_OK, Btn_Cancel});
}

// Runs on each show, so changing TopicTemplate between shows changes the title and description;
// the keyword table is rebuilt in the current language.
void TFTopicTemplate::FormShow()
{
    const auto& m = m_ctx.messages();
    setWindowTitle(qs(m[TopicTemplate ? msg::kTemplateTitle : msg::kTopicTitle]));
    L_SW_Desc->setText(qs(m[TopicTemplate ? msg::kTemplateDescription : msg::kTopicDescription]));
    Laod_Keywords();
    RE_TopicTemplate->setFocus();
}

int TFTopicTemplate::Execute()
{
    FormShow();
    return exec();
}

// Keeps the keywords for Insert_Keyword. A description list shorter than the keyword list leaves
// the remaining description cells empty.
void TFTopicTemplate::Laod_Keywords()
{
    const mqtt::TopicKeywords k = mqtt::Template_Editor_Keywords(m_ctx.messages());
    m_keywords = k.keywords;
    // The header row and one row per keyword; an empty list still shows one empty row.
    ASG_Keywords->setRowCount(std::max<int>(1, int(k.keywords.size())));
    for (int r = 0; r < ASG_Keywords->rowCount(); ++r) {
        const size_t i = size_t(r);
        auto* keyword = new QTableWidgetItem(i < k.keywords.size() ? qs(k.keywords[i]) : QString());
        auto* description = new QTableWidgetItem(i < k.descriptions.size() ? qs(k.descriptions[i]) : QString());
        description->setToolTip(description->text());
        ASG_Keywords->setItem(r, 0, keyword);
        ASG_Keywords->setItem(r, 1, description);
    }
    ASG_Keywords->setCurrentCell(0, 0);
}

// Ignores rows past the keyword list, such as the blank row of an empty list; otherwise it inserts
// at the editor's cursor and gives the focus back to the editor.
void TFTopicTemplate::Insert_Keyword(int row)
{
    if (row < 0 || size_t(row) >= m_keywords.size())
        return;
    RE_TopicTemplate->insertPlainText(qs(m_keywords[size_t(row)]));
    RE_TopicTemplate->setFocus();
}

// Line ends become \n for the editor, so "a\r\nb" and "a\rb" both show as two lines. The document
// is then marked unmodified, so Text can tell whether the user edited it.
void TFTopicTemplate::Set_Text(const std::string& text)
{
    RE_TopicTemplate->clear();
    QString shown = qs(text);
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    RE_TopicTemplate->setPlainText(shown);
    RE_TopicTemplate->moveCursor(QTextCursor::End);
    RE_TopicTemplate->document()->setModified(false);
    m_original = text;
}

// Unedited text comes back exactly as given, with its own line ends. Edited text gets \r\n for
// every line break, so "a\rb" returns unchanged if untouched but as "a\r\nb" after any edit.
std::string TFTopicTemplate::Text() const
{
    if (!RE_TopicTemplate->document()->isModified())
        return m_original;
    QString text = RE_TopicTemplate->toPlainText();
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return ss(text);
}

} // namespace fabrello::ui
