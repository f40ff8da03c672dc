/*
 * A fixed-size About dialog. The constructor builds the logo, the title, three caption/value rows
 * in a grid, a web-site link and OK, and fills the captions through Set_Lang from the message
 * table. FormShow refreshes the captions, fills the values from the product identity, fixes the
 * size again and puts the focus on OK. Execute runs FormShow and then exec. Clicking the logo or
 * the link opens the maker's web site through the context.
 */
#include "ui/TFAbout.h"

#include "shell/ProductIdentity.h"
#include "ui/Widgets.h"
#include "ui/WindowRules.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace fabrello::ui {

namespace {
// Entry 44 is the same one QtPrompter.h names Message_Button_OK.
constexpr int Message_OK = 44;
constexpr int Message_Software_Code = 86;
constexpr int Message_Version = 87;
constexpr int Message_Document_Code = 88;
} // namespace

TFAbout::TFAbout(UiContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    using shell::ProductIdentity;
    setObjectName("TFAbout");
    setWindowTitle("Software Fabrello");
    setFixedSize(Client_Width, Client_Height);

    // ClickLabel's clicked signal is connected below to Label4Click.
    auto* Image2 = new ClickLabel(this, "Image2");
    Image2->setPixmap(Maker_Logo(48));
    Image2->setToolTip(qs(ProductIdentity::Maker_Web_Site));
    QLabel* Label1 = Make_Label(this, "Label1", "Software Fabrello ");
    QFont big = Label1->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 3);
    Label1->setFont(big);
    Label2 = Make_Label(this, "Label2");
    Label9 = Make_Label(this, "Label9");
    Label10 = Make_Label(this, "Label10");
    Label12 = Make_Label(this, "Label12");
    auto* Label4 = new ClickLabel(this, "Label4");
    // The visible text drops everything up to the first "//", so the scheme is not shown, while
    // the link itself keeps the full site.
    Label4->setText(Link_Text(qs(ProductIdentity::Maker_Web_Site).section("//", 1),
                              ProductIdentity::Maker_Web_Site));
    // The label does not follow the link itself; a click reaches Label4Click only through
    // ClickLabel's signal.
    Label4->setTextInteractionFlags(Qt::NoTextInteraction);
    Btn_OK = Make_Button(this, "Btn_OK", "OK");
    Set_Default_Button(Btn_OK);

    // Rows 0 to 2 pair a caption with its value; the stretch in column 2 keeps both columns packed
    // to the left.
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(2);
    Label6 = Make_Label(this, "Label6");
    Label3 = Make_Label(this, "Label3");
    Label8 = Make_Label(this, "Label8");
    grid->addWidget(Label6, 0, 0);
    grid->addWidget(Label9, 0, 1);
    grid->addWidget(Label3, 1, 0);
    grid->addWidget(Label10, 1, 1);
    grid->addWidget(Label8, 2, 0);
    grid->addWidget(Label12, 2, 1);
    grid->setColumnStretch(2, 1);

    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(Label1);
    text->addWidget(Label2);
    text->addLayout(grid);
    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(Image2);
    left->addStretch();
    top->addLayout(left);
    top->addLayout(text, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Label4);
    bottom->addStretch();
    bottom->addWidget(Btn_OK);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addStretch();
    layout->addLayout(bottom);

    connect(Image2, &ClickLabel::clicked, this, &TFAbout::Label4Click);
    connect(Label4, &ClickLabel::clicked, this, &TFAbout::Label4Click);
    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    // Called here so the captions exist before the first FormShow; FormShow calls it again to pick
    // up a language change.
    Set_Lang();
}

void TFAbout::Set_Lang()
{
    const auto& m = m_ctx.messages();
    Label6->setText(qs(m[Message_Software_Code]));
    Label3->setText(qs(m[Message_Version]));
    Label8->setText(qs(m[Message_Document_Code]));
    Btn_OK->setText(qs(m[Message_OK]));
}

void TFAbout::FormShow()
{
    using shell::ProductIdentity;
    Set_Lang();
    Label2->setText(qs(ProductIdentity::Product_Description));
    Label9->setText(qs(ProductIdentity::Product_Code));
    Label10->setText(qs(ProductIdentity::Program_Version));
    Label12->setText(qs(ProductIdentity::Document_Code));
    setFixedSize(Client_Width, Client_Height);
    // The box opens on OK, so Enter or Space closes it; the link is one Tab away.
    Btn_OK->setFocus();
}

int TFAbout::Execute()
{
    FormShow();
    return exec();
}

void TFAbout::Label4Click()
{
    // The same site that the link and the logo's tooltip show.
    m_ctx.openUrl(std::string(shell::ProductIdentity::Maker_Web_Site));
}

} // namespace fabrello::ui
