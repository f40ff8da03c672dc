/*
 * Builds the general-parameters dialog: a scroll area stacking one collapsible ParPanel per panel
 * definition, each body holding rows of a caption and fields. The parameters library decides the
 * layout: Order_TAB_Panels orders, titles and shows the variant's panels, and Move_GroupBoxs turns
 * the current values, via panelState, into panel visibility, heights and row places that placeRows
 * applies. Values pass between controls and a ParameterSet through Parameter_Fields member
 * pointers, with controls found by name in m_controls. FormShow loads the file with m_loading set,
 * so change tracking and re-layout ignore it; OK checks, saves and accepts.
 */
#include "ui/TFParGen.h"

#include "parameters/Validation.h"
#include "ui/Guarded.h"
#include "ui/TFParGenMessages.h"
#include "ui/Widgets.h"
#include "ui/WindowRules.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QToolButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace fabrello::ui {

namespace msg = pargen_msg;

using namespace fabrello::parameters;

namespace {

// A font whose characters all have the same width, for the PEM fields. The
// system's fixed font is not fixed-pitch everywhere (a platform without a font
// configuration answers with a proportional default), so where it is not, the
// first fixed-pitch family installed is taken at the same size.
QFont fixedPitchFont()
{
    // The system fixed font is kept when the font it resolves to really is fixed-pitch.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (QFontInfo(font).fixedPitch())
        return font;
    // Second try: ask the font matcher for the generic monospace family with a monospace style
    // hint.
    font.setStyleHint(QFont::Monospace, QFont::PreferMatch);
    font.setFamilies({QStringLiteral("monospace")});
    if (QFontInfo(font).fixedPitch())
        return font;
    // Last resort: each installed family the database calls fixed-pitch, checked again on the
    // resolved font, since the font actually picked can differ from the family asked for.
    for (const QString& family : QFontDatabase::families()) {
        if (!QFontDatabase::isFixedPitch(family))
            continue;
        font.setFamilies({family});
        if (QFontInfo(font).fixedPitch())
            return font;
    }
    // With nothing fixed-pitch found, the last font tried is returned as it is.
    return font;
}

// Geometry of a row inside a panel body: captions at the left, fields after them.
constexpr int Caption_Left = 8;
constexpr int Caption_Width = 150;  // at least; wider when a caption needs it
constexpr int Caption_Gap = 4;      // between the caption column and the fields
constexpr int Octet_Width = 40;
// Octet edits are 40 wide at a 46 pitch, leaving 6 between them; the third octet (k = 2) starts 92
// after the field column.
constexpr int Octet_Pitch = 46;
constexpr int Right_Margin = 8;
// Holds the code label at y 4 and the description at y 40, 18 high, which ends at 58.
constexpr int Title_Area_Height = 64;

} // namespace

// ---------------------------------------------------------------- ParPanel

PanelTitleBar::PanelTitleBar(QWidget* parent) : QAbstractButton(parent)
{
    // Checked means the panel is open; ParPanel starts it checked.
    setCheckable(true);
    // A click folds the panel; Tab goes from field to field, not through the headings.
    setFocusPolicy(Qt::ClickFocus);
    QFont f = font();
    f.setBold(true);
    setFont(f);
}

QSize PanelTitleBar::sizeHint() const
{
    // Room for the text plus 40, of which 22 before the text hold the arrow and the rest is
    // margin.
    return QSize(fontMetrics().horizontalAdvance(text()) + 40, Default_Title_Bar_Height);
}

void PanelTitleBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect().adjusted(0, 0, -1, -1);
    p.fillRect(r, QColor(0xdf, 0xe6, 0xef));
    p.setPen(QColor(0xb7, 0xc3, 0xd3));
    p.drawRect(r);
    QStyleOption arrow;
    arrow.initFrom(this);
    // A 10-pixel arrow, 6 in from the left and centred vertically; the text starts at 22, after
    // it.
    arrow.rect = QRect(6, (height() - 10) / 2, 10, 10);
    style()->drawPrimitive(isChecked() ? QStyle::PE_IndicatorArrowDown : QStyle::PE_IndicatorArrowRight,
                           &arrow, &p, this);
    p.setPen(palette().color(QPalette::ButtonText));
    p.drawText(rect().adjusted(22, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    // The focus frame shows only while the bar has the focus, which it takes by a click alone.
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(2, 2, -2, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

void PanelTitleBar::keyPressEvent(QKeyEvent* event)
{
    // Return and Enter toggle the panel like a click; other keys keep the button's usual handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

ParPanel::ParPanel(QWidget* parent, std::string_view name, const QString& title) : QWidget(parent)
{
    setObjectName(qs(name));
    m_title = new PanelTitleBar(this);
    m_title->setObjectName(qs(name) + "_Title");
    m_title->setText(title);
    // Panels start open, so the body shows and the expanded height applies.
    m_title->setChecked(true);
    m_title->setFixedHeight(Default_Title_Bar_Height);
    m_title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_body = new QWidget(this);
    m_body->setObjectName(qs(name) + "_Body");
    // The filter only reports body resizes as bodyResized, so the dialog can re-place the rows at
    // the new width.
    m_body->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_title);
    layout->addWidget(m_body, 1);

    // A click flips the checked state, which folds or unfolds the body.
    connect(m_title, &QAbstractButton::toggled, this, [this](bool open) { setCollapsed(!open); });
}

void ParPanel::setTitle(const QString& title)
{
    m_title->setText(title);
}

QString ParPanel::title() const
{
    return m_title->text();
}

void ParPanel::setExpandedHeight(int height)
{
    // Stored even while folded, so unfolding restores the latest height.
    m_expandedHeight = height;
    applyHeight();
}

void ParPanel::setCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    {
        // Without the blocker, setChecked would emit toggled and run the bar's handlers again,
        // including the call back into setCollapsed and the dialog's Move_GroupBoxs connection;
        // set from code, only this panel changes.
        const QSignalBlocker block(m_title);
        m_title->setChecked(!collapsed);
    }
    m_body->setVisible(!collapsed);
    applyHeight();
}

void ParPanel::applyHeight()
{
    // A folded panel is just its title bar; the fixed height keeps the stack layout from
    // stretching the panel.
    setFixedHeight(m_collapsed ? Default_Title_Bar_Height : m_expandedHeight);
}

void ParPanel::showEvent(QShowEvent* event)
{
    // The hook runs once, before the first showing: it is moved out and reset first, because a
    // moved-from std::function is not guaranteed to be empty.
    if (beforeFirstShow) {
        auto build = std::move(beforeFirstShow);
        beforeFirstShow = nullptr;
        build();
    }
    QWidget::showEvent(event);
}

bool ParPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The event is passed on; the filter only observes it.
    if (watched == m_body && event->type() == QEvent::Resize)
        Q_EMIT bodyResized();
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- TFParGen

TFParGen::TFParGen(UiContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName("TFParGen");
    // The width is fixed; only the height follows the user.
    setFixedWidth(Dialog_Client_Width);
    resize(Dialog_Client_Width, Dialog_Client_Height);
    // The height may shrink to 240 at least; the scroll area takes up the difference.
    setMinimumHeight(240);

    // Title area. The byte-count labels of other family members lie beyond the
    // visible width and are never updated.
    auto* title = new QWidget(this);
    title->setObjectName("P_Title");
    title->setFixedHeight(Title_Area_Height);
    QLabel* code = Make_Code_Label(title);
    code->move(16, 4);
    L_SW_Desc = Make_Desc_Label(title);
    L_SW_Desc->setGeometry(16, 40, Dialog_Client_Width - 32, 18);
    Make_Label(title, "L_NBI_Title", "Number Bytes Input")->move(Dialog_Client_Width + 20, 8);
    Make_Label(title, "L_NBI_Value", "0")->move(Dialog_Client_Width + 160, 8);
    Make_Label(title, "L_NBO_Title", "Number Bytes Output")->move(Dialog_Client_Width + 20, 30);
    Make_Label(title, "L_NBO_Value", "0")->move(Dialog_Client_Width + 160, 30);

    CPG = new QScrollArea(this);
    CPG->setObjectName("CPG");
    // The stack follows the viewport width, and with no horizontal scroll bar the fields are sized
    // to that width instead of scrolling.
    CPG->setWidgetResizable(true);
    CPG->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    CPG->setFrameShape(QFrame::StyledPanel);
    Mark_Focus(CPG);
    // Made without a parent; setWidget hands it to the scroll area.
    auto* stack = new QWidget;
    stack->setObjectName("CPG_Stack");
    m_stackLayout = new QVBoxLayout(stack);
    m_stackLayout->setContentsMargins(0, 0, 0, 0);
    m_stackLayout->setSpacing(0);
    // Every panel of the family exists and is hidden; the variant shows its
    // own. The converter's panels always have their rows: they hold the
    // parameter set that is loaded, checked and saved whichever panels are
    // shown. The rows of the other panels are built only when such a panel is
    // first shown: start-up stays short.
    auto listed = [](Variant variant, std::string_view name) {
        for (const VariantPanel& vp : Variant_Panels(variant))
            if (vp.panel == name)
                return true;
        return false;
    };
    for (const PanelDef& def : All_Panels())
        buildPanel(def, listed(m_ctx.variant, def.name) || listed(Variant::ZRC, def.name));
    // The stretch after the panels keeps them at the top when they are shorter than the view.
    m_stackLayout->addStretch(1);
    CPG->setWidget(stack);

    // Enter in an edit field saves like OK (a text field of several lines
    // keeps Enter for its new lines).
    auto* buttons = Make_Ok_Cancel_Row(this, Btn_OK, Btn_Cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 0, 6, 8);
    layout->addWidget(title);
    layout->addWidget(CPG, 1);
    layout->addLayout(buttons);

    // The wheel over anything inside the stack scrolls the stack (and never
    // turns a list or a text field); elsewhere it is left alone.
    CPG->viewport()->installEventFilter(this);
    // Only the widgets that exist now; buildRows adds the filter to rows made later.
    for (QWidget* w : stack->findChildren<QWidget*>())
        w->installEventFilter(this);

    connect(Btn_OK, &QPushButton::clicked, this, &TFParGen::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &TFParGen::Btn_CancelClick);
    // This must come after the panels are built, because the tracking looks controls up by name
    // with at(), which throws for a name not yet made.
    connectChangeTracking();

    // Order matters: panels are shown and titled first, then Move_GroupBoxs places their rows,
    // then Set_Lang sets the texts and fits the caption column, which re-places every panel at the
    // fitted width.
    Order_TAB_Panels();
    Move_GroupBoxs();
    Set_Lang();
}

void TFParGen::buildPanel(const PanelDef& def, bool withRows)
{
    // Made without a parent; adding it to the stack layout reparents it, and it stays hidden until
    // Order_TAB_Panels or Move_GroupBoxs shows it.
    PanelWidgets p{&def, new ParPanel(nullptr, def.name, qs(def.designTitle)), {}, {}, false};
    m_stackLayout->addWidget(p.panel);
    p.panel->hide();
    const size_t index = m_panels.size();
    // The handlers look the panel up by index when they run instead of holding the element, which
    // stays right while m_panels only grows.
    connect(p.panel, &ParPanel::bodyResized, this, [this, index] { placeRows(m_panels[index]); });
    // Folding a panel gives its room to the text fields of the others.
    connect(p.panel->titleBar(), &QAbstractButton::toggled, this, [this] { Move_GroupBoxs(); });
    // On first show Build_Family_Rows runs; for a panel whose rows were built here it returns at
    // once.
    p.panel->beforeFirstShow = [this, index] { Build_Family_Rows(m_panels[index]); };
    m_panels.push_back(std::move(p));
    if (withRows)
        buildRows(m_panels.back());
}

void TFParGen::Build_Family_Rows(PanelWidgets& p)
{
    // Also guards against a second build, which would make every control of the panel twice.
    if (p.built)
        return;
    buildRows(p);
    // Design rows, all shown; nothing of this build hides or moves them.
    p.placement = Arrange_Rows(*p.def, PanelState{});
    // The expanded height follows the lowest row: rows ending at 120 and 180 give
    // Panel_Height(180, the title bar height).
    int bottom = 0;
    for (const auto& r : p.placement)
        bottom = std::max(bottom, r.bottom);
    p.panel->setExpandedHeight(Panel_Height(bottom, Default_Title_Bar_Height));
    // Texts in the current language for the rows just made.
    Set_Lang();
    placeRows(p);
}

void TFParGen::buildRows(PanelWidgets& p)
{
    // Marked first; Build_Family_Rows checks this flag.
    p.built = true;
    const PanelDef& def = *p.def;
    QWidget* body = p.panel->body();
    for (const PanelRow& row : def.rows) {
        RowWidgets rw{&row, nullptr, {}};
        // A check-box caption is itself a control with a state; a plain caption is a label.
        if (row.captionIsCheckBox()) {
            auto* cb = new QCheckBox(qs(row.designCaption), body);
            rw.caption = cb;
        } else {
            rw.caption = new QLabel(qs(row.designCaption), body);
        }
        rw.caption->setObjectName(qs(row.caption));
        // emplace leaves an existing entry, so a name already in m_controls keeps its first
        // widget.
        m_controls.emplace(std::string(row.caption), rw.caption);
        for (std::string_view name : row.fields) {
            QWidget* field = nullptr;
            switch (row.kind) {
            case RowKind::RichText: {
                // A certificate or a key: PEM lines of base64 in a fixed-width
                // font, wrapped at the field's edge anywhere (base64 has no
                // words; "/" and "+" are no place to break) so that nothing
                // scrolls sideways and the wrapped lines stay even.
                auto* t = new QPlainTextEdit(body);
                t->setTabChangesFocus(true);
                t->setLineWrapMode(QPlainTextEdit::WidgetWidth);
                t->setWordWrapMode(QTextOption::WrapAnywhere);
                t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                t->setFont(fixedPitchFont());
                t->document()->setDocumentMargin(2);
                field = t;
                break;
            }
            case RowKind::List: {
                auto* c = new QComboBox(body);
                for (std::string_view item : row.items)
                    c->addItem(qs(item));
                field = c;
                break;
            }
            default: {
                auto* e = new QLineEdit(qs(row.designValue), body);
                // A zero or negative maxLength leaves the line edit's own limit.
                if (row.maxLength > 0)
                    e->setMaxLength(row.maxLength);
                if (row.kind == RowKind::Octets || row.kind == RowKind::CheckOctets)
                    e->setAlignment(Qt::AlignRight);
                field = e;
                break;
            }
            }
            field->setObjectName(qs(name));
            field->setEnabled(row.enabled);
            if (row.kind == RowKind::Password) {
                // The toggle's name is Btn_Show_ followed by the field name without its first two
                // characters: a field E_Pass gives Btn_Show_Pass.
                const QByteArray toggle = "Btn_Show_" + QByteArray(name.data(), qsizetype(name.size())).mid(2);
                // The cast holds because a Password row takes the default branch, which makes a
                // QLineEdit.
                rw.toggle = Make_Password_Toggle(static_cast<QLineEdit*>(field), toggle.constData());
                rw.toggle->setEnabled(row.enabled);
            }
            m_controls.emplace(std::string(name), field);
            rw.fields.push_back(field);
            // A label caption's mnemonic goes to the row's first field only.
            if (auto* label = qobject_cast<QLabel*>(rw.caption); label && rw.fields.size() == 1)
                label->setBuddy(field);
        }
        p.rows.push_back(std::move(rw));
    }
    // The wheel and the octet keys are watched on every control of the stack.
    for (QWidget* w : body->findChildren<QWidget*>())
        w->installEventFilter(this);
}

void TFParGen::Order_TAB_Panels()
{
    // For the variant, the library gives each shown panel's title and its position in the stack.
    const auto titles = parameters::Order_TAB_Panels(m_ctx.variant, m_ctx.messages());
    // Stack the variant's panels from the top in its order; the focus moves
    // through them in the same order.
    QWidget* previous = nullptr;
    for (const PanelTitle& t : titles) {
        for (PanelWidgets& p : m_panels) {
            if (p.def->name != t.panel)
                continue;
            p.panel->setTitle(qs(t.title));
            // Removed and reinserted so the panel sits at index tabOrder of the stack layout.
            m_stackLayout->removeWidget(p.panel);
            m_stackLayout->insertWidget(t.tabOrder, p.panel);
            p.panel->show();
            // The focus chain runs title bar, then each row's caption, fields and password toggle,
            // panel after panel; a panel whose rows are not built adds only its title bar.
            if (previous)
                QWidget::setTabOrder(previous, p.panel->titleBar());
            previous = p.panel->titleBar();
            for (const RowWidgets& rw : p.rows) {
                QWidget::setTabOrder(previous, rw.caption);
                previous = rw.caption;
                for (QWidget* f : rw.fields) {
                    QWidget::setTabOrder(previous, f);
                    previous = f;
                }
                if (rw.toggle) {
                    QWidget::setTabOrder(previous, rw.toggle);
                    previous = rw.toggle;
                }
            }
        }
    }
    // OK and Cancel close the chain when any panel was chained.
    if (previous) {
        QWidget::setTabOrder(previous, Btn_OK);
        QWidget::setTabOrder(Btn_OK, Btn_Cancel);
    }
}

void TFParGen::Move_GroupBoxs()
{
    // Computed from the current values, so rows follow the check boxes and lists that show or hide
    // them.
    const auto placements = parameters::Move_GroupBoxs(m_ctx.variant, panelState(),
                                                       Default_Title_Bar_Height, textFieldHeight());
    for (const PanelPlacement& pp : placements) {
        for (PanelWidgets& p : m_panels) {
            if (p.def->name != pp.panel)
                continue;
            // Kept so that later re-placements, on a body resize or a caption refit, use the same
            // rows.
            p.placement = pp.rows;
            p.panel->setVisible(pp.visible);
            // A folded panel keeps its title-bar height; this height applies when it is unfolded.
            p.panel->setExpandedHeight(pp.height);
            placeRows(p);
        }
    }
}

void TFParGen::placeRows(PanelWidgets& p)
{
    // A panel whose rows are not built, or a placement with another row count, is left as it is.
    if (p.placement.size() != p.rows.size())
        return;
    // The body can be narrower, or have no size yet, before it is first laid out;
    // Dialog_Client_Width - 40 is the floor.
    const int width = std::max(p.panel->body()->width(), Dialog_Client_Width - 40);
    const int fieldLeft = Caption_Left + m_captionWidth + Caption_Gap;
    // With a 150 caption column and a body 600 wide, fields start at 8 + 150 + 4 = 162 and are 600
    // - 162 - 8 = 430 wide.
    const int fieldWidth = width - fieldLeft - Right_Margin;
    for (size_t i = 0; i < p.rows.size(); ++i) {
        const RowWidgets& rw = p.rows[i];
        const RowPlacement& place = p.placement[i];
        // A hidden row hides its caption, fields and toggle together and gets no geometry.
        rw.caption->setVisible(place.visible);
        for (QWidget* f : rw.fields)
            f->setVisible(place.visible);
        if (rw.toggle)
            rw.toggle->setVisible(place.visible);
        if (!place.visible)
            continue;
        switch (rw.row->kind) {
        case RowKind::CheckBox:
            // A check-box row is its caption alone, spanning the body's width.
            rw.caption->setGeometry(Caption_Left, place.fieldTop, width - Caption_Left - Right_Margin,
                                    Check_Box_Height);
            break;
        case RowKind::CheckOctets:
        case RowKind::CheckEdit:
            // The check box beside a field is raised by Check_Box_Raise against a label's top.
            rw.caption->setGeometry(Caption_Left, place.labelTop - Check_Box_Raise, m_captionWidth,
                                    Check_Box_Height);
            break;
        default:
            rw.caption->setGeometry(Caption_Left, place.labelTop, m_captionWidth, Check_Box_Height);
            break;
        }
        if (rw.row->kind == RowKind::Octets || rw.row->kind == RowKind::CheckOctets) {
            for (size_t k = 0; k < rw.fields.size(); ++k)
                rw.fields[k]->setGeometry(fieldLeft + int(k) * Octet_Pitch, place.fieldTop, Octet_Width,
                                          Edit_Height);
        } else if (rw.toggle) {
            // Field and toggle share the width: the toggle is a square Edit_Height wide at the
            // right end, with 2 pixels between them.
            const int side = Edit_Height;
            rw.fields[0]->setGeometry(fieldLeft, place.fieldTop, fieldWidth - side - 2, Edit_Height);
            rw.toggle->setGeometry(fieldLeft + fieldWidth - side, place.fieldTop, side, side);
        } else {
            // Other fields take the placement's height from fieldTop to bottom, which is how the
            // text fields grow.
            for (QWidget* f : rw.fields)
                f->setGeometry(fieldLeft, place.fieldTop, fieldWidth, place.bottom - place.fieldTop);
        }
    }
}

void TFParGen::Set_Lang()
{
    const auto& m = m_ctx.messages();
    setWindowTitle(qs(m[msg::kTitle]));
    L_SW_Desc->setText(qs(m[msg::kDescription]));
    Btn_OK->setText(qs(m[msg::kOk]));
    Btn_Cancel->setText(qs(m[msg::kCancel]));
    Btn_OK->setToolTip(qs(m[msg::kOkHint]));
    Btn_Cancel->setToolTip(qs(m[msg::kCancelHint]));
    Assign_Mnemonics({Btn_OK, Btn_Cancel});
    // Captions and hints inside the panels; the numbered titles stay as they
    // were set at creation.
    for (const PanelWidgets& p : m_panels) {
        for (const RowWidgets& rw : p.rows) {
            const PanelRow& row = *rw.row;
            // A negative captionMessage keeps the design caption.
            if (row.captionMessage >= 0) {
                if (auto* cb = qobject_cast<QCheckBox*>(rw.caption))
                    cb->setText(qs(m[row.captionMessage]));
                else if (auto* l = qobject_cast<QLabel*>(rw.caption))
                    l->setText(qs(m[row.captionMessage]));
            }
            if (rw.toggle)
                rw.toggle->setToolTip(qs(m[Message_Show_Password]));
            // Hints use consecutive message indexes, the check-box caption first when there is
            // one, then each field: with firstHintMessage h, a check-box caption and two fields
            // get h, h + 1 and h + 2.
            if (row.firstHintMessage >= 0) {
                int hint = row.firstHintMessage;
                if (row.captionIsCheckBox())
                    rw.caption->setToolTip(qs(m[hint++]));
                for (QWidget* f : rw.fields)
                    f->setToolTip(qs(m[hint++]));
            }
        }
    }
    // Caption widths change with the language, so the column is refitted and the rows re-placed.
    Fit_Caption_Column();
}

int TFParGen::textFieldHeight()
{
    const int least = Text_Field_Height;
    // A first pass at the least text-field height measures how much room the panels need.
    const auto placements =
        parameters::Move_GroupBoxs(m_ctx.variant, panelState(), Default_Title_Bar_Height, least);
    int content = 0;
    int texts = 0;
    for (const PanelPlacement& pp : placements) {
        if (!pp.visible)
            continue;
        for (const PanelWidgets& p : m_panels) {
            if (p.def->name != pp.panel)
                continue;
            // A folded panel takes only its title bar, and its text fields get no share.
            if (p.panel->isCollapsed()) {
                content += Default_Title_Bar_Height;
                continue;
            }
            content += pp.height;
            for (const RowPlacement& r : pp.rows)
                texts += r.visible && r.row->kind == RowKind::RichText ? 1 : 0;
        }
    }
    // The room the panels leave in the view goes to the text fields.
    const int spare = CPG->viewport()->height() - content;
    // Example: a viewport 700 high, panels needing 500 and two visible text fields give each least
    // + 100; no spare room or no text field gives least.
    return texts > 0 && spare > 0 ? least + spare / texts : least;
}

void TFParGen::Fit_Caption_Column()
{
    // The captions stand in one column before the fields; the column is as
    // wide as its longest caption in the current language, and the fields
    // start after it.
    int widest = Caption_Width;
    for (const PanelWidgets& p : m_panels) {
        for (const RowWidgets& rw : p.rows) {
            if (rw.row->kind == RowKind::CheckBox)
                continue; // a check box row spans the panel
            // sizeHint reflects the caption text Set_Lang has just set.
            widest = std::max(widest, rw.caption->sizeHint().width());
        }
    }
    m_captionWidth = widest;
    for (PanelWidgets& p : m_panels)
        placeRows(p);
}

void TFParGen::connectChangeTracking()
{
    for (const ParameterField& field : Parameter_Fields()) {
        // at() throws when a parameter's control was never built, so the panels built at
        // construction must hold every one of them.
        QWidget* w = m_controls.at(std::string(field.control));
        switch (field.kind) {
        case ControlKind::Edit:
            connect(static_cast<QLineEdit*>(w), &QLineEdit::textChanged, this, &TFParGen::changed);
            break;
        case ControlKind::RichText:
            connect(static_cast<QPlainTextEdit*>(w), &QPlainTextEdit::textChanged, this,
                    &TFParGen::changed);
            break;
        case ControlKind::CheckBox:
            connect(static_cast<QCheckBox*>(w), &QCheckBox::toggled, this, &TFParGen::changed);
            break;
        case ControlKind::List:
            connect(static_cast<QComboBox*>(w), &QComboBox::currentIndexChanged, this,
                    &TFParGen::changed);
            break;
        }
    }
    // The check boxes that show and hide rows.
    for (const char* name :
         {"CB_MQTT_WillFlag", "CB_TLS_Enable", "CB_TLS_En_Server_Auth", "CB_TLS_En_Client_Auth"})
        connect(static_cast<QCheckBox*>(m_controls.at(name)), &QCheckBox::toggled, this, [this] {
            // During FormShow's load these toggles do not re-layout one by one; FormShow places
            // everything once afterwards.
            if (!m_loading)
                Move_GroupBoxs();
        });
    // The BACnet slave type switches between the BACnet/IP and the MS/TP rows
    // (the panel exists with its rows only where the variant shows it).
    if (auto it = m_controls.find("CB_BACnet_Slave_Type"); it != m_controls.end())
        connect(static_cast<QComboBox*>(it->second), &QComboBox::currentIndexChanged, this, [this] {
            if (!m_loading)
                Move_GroupBoxs();
        });
    // The panels scroll to the field that takes the focus, by Tab as by a mnemonic.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Only for widgets inside the stack; focus elsewhere does not scroll it.
        if (now && CPG->widget() && CPG->widget()->isAncestorOf(now))
            CPG->ensureWidgetVisible(now);
    });
}

parameters::PanelState TFParGen::panelState() const
{
    PanelState state = Panel_State_From(Gather());
    // The second entry of the slave-type list selects the MS/TP rows.
    if (auto it = m_controls.find("CB_BACnet_Slave_Type"); it != m_controls.end())
        state.BACnet_MSTP = static_cast<QComboBox*>(it->second)->currentIndex() == 1;
    return state;
}

void TFParGen::changed()
{
    // Loading values into the controls does not count as a change.
    if (!m_loading)
        Is_Change = true;
}

parameters::ParameterSet TFParGen::Gather() const
{
    ParameterSet v;
    for (const ParameterField& field : Parameter_Fields()) {
        QWidget* w = m_controls.at(std::string(field.control));
        switch (field.kind) {
        // Each field's member pointer picks the ParameterSet member, and its kind picks the widget
        // type to read.
        case ControlKind::Edit: v.*field.text = ss(static_cast<QLineEdit*>(w)->text()); break;
        case ControlKind::RichText:
            v.*field.text = ss(static_cast<QPlainTextEdit*>(w)->toPlainText());
            break;
        case ControlKind::CheckBox: v.*field.check = static_cast<QCheckBox*>(w)->isChecked(); break;
        case ControlKind::List: v.*field.index = static_cast<QComboBox*>(w)->currentIndex(); break;
        }
    }
    return v;
}

void TFParGen::Apply(const parameters::ParameterSet& values)
{
    for (const ParameterField& field : Parameter_Fields()) {
        QWidget* w = m_controls.at(std::string(field.control));
        switch (field.kind) {
        case ControlKind::Edit: static_cast<QLineEdit*>(w)->setText(qs(values.*field.text)); break;
        case ControlKind::RichText:
            static_cast<QPlainTextEdit*>(w)->setPlainText(qs(values.*field.text));
            break;
        case ControlKind::CheckBox: static_cast<QCheckBox*>(w)->setChecked(values.*field.check); break;
        case ControlKind::List: {
            auto* c = static_cast<QComboBox*>(w);
            const int i = values.*field.index;
            // An index outside the list clears the selection: 5 in a list of 3 shows nothing.
            c->setCurrentIndex(i >= 0 && i < c->count() ? i : -1);
            break;
        }
        }
    }
}

void TFParGen::FormShow()
{
    const ParameterSet values = Load_ParGen(m_ctx.workspace().ParGen_File);
    // Apply's signals reach changed and the show-hide handlers, which ignore them while m_loading
    // is set.
    m_loading = true;
    Apply(values);
    m_loading = false;
    // Reset so that Cancel closes without asking until the user edits something.
    Is_Change = false;
    // One layout pass for the loaded values.
    Move_GroupBoxs();
    CPG->verticalScrollBar()->setValue(0);
    // The first field takes the focus only when it is shown.
    if (QWidget* first = m_controls.at("E_MQTT_Server"); first->isVisibleTo(this))
        first->setFocus();
}

int TFParGen::Execute()
{
    FormShow();
    return exec();
}

void TFParGen::Btn_OKClick()
{
    guarded(m_ctx.prompter, [&] {
        const ParameterSet values = Gather();
        // When the check fails, the dialog stays open with the typed values.
        if (!Controllo_Dati(values, m_ctx.messages(), m_ctx.prompter))
            return;
        // Saved before accepting, so if saving throws, accept is not reached.
        Save_ParGen(values, m_ctx.workspace().ParGen_File);
        accept();
    });
}

void TFParGen::Btn_CancelClick()
{
    reject();
}

void TFParGen::reject()
{
    // Escape, Cancel and the close box all come here; Cancel_May_Close decides from Is_Change
    // whether the dialog closes.
    if (Cancel_May_Close(Is_Change, m_ctx.messages(), m_ctx.prompter))
        QDialog::reject();
}

bool TFParGen::eventFilter(QObject* watched, QEvent* event)
{
    if (auto* w = qobject_cast<QWidget*>(watched)) {
        // A wheel event stops here whenever wheelOverStack takes it.
        if (event->type() == QEvent::Wheel)
            return wheelOverStack(w, event);
        // m_placing keeps a viewport resize that arrives during Move_GroupBoxs from starting
        // another pass.
        if (event->type() == QEvent::Resize && w == CPG->viewport() && !m_placing) {
            // A taller dialog makes the text fields taller.
            m_placing = true;
            Move_GroupBoxs();
            m_placing = false;
        }
        // Keys on line edits go to octetKey, which passes on those it does not take.
        if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(w))
            return octetKey(w, event);
    }
    return QDialog::eventFilter(watched, event);
}

bool TFParGen::wheelOverStack(QWidget* widget, QEvent* event)
{
    if (widget != CPG->viewport() && !CPG->viewport()->isAncestorOf(widget))
        return false;
    // Each wheel event moves one single step per configured scroll line: with 3 lines, a positive
    // delta steps the bar up three times.
    const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
    const int lines = QApplication::wheelScrollLines();
    QScrollBar* bar = CPG->verticalScrollBar();
    for (int i = 0; i < lines; ++i)
        bar->triggerAction(delta > 0 ? QAbstractSlider::SliderSingleStepSub
                                     : QAbstractSlider::SliderSingleStepAdd);
    return true;
}

bool TFParGen::octetKey(QWidget* edit, QEvent* event)
{
    // Only the address octet edits take part.
    bool octet = false;
    // Scans every octet field of every built panel for this edit.
    for (const PanelWidgets& p : m_panels)
        for (const RowWidgets& rw : p.rows)
            if (rw.row->kind == RowKind::Octets || rw.row->kind == RowKind::CheckOctets)
                for (QWidget* f : rw.fields)
                    octet = octet || f == edit;
    if (!octet)
        return false;
    const QString text = static_cast<QKeyEvent*>(event)->text();
    // Keys without text, such as the arrows, keep their usual handling.
    if (text.isEmpty())
        return false;
    // KeyPress decides from the edit's name and the key's first character; the callback tells it
    // whether a named control is visible and enabled, so a jump never lands on a hidden or
    // disabled field.
    const auto result = KeyPress(ss(edit->objectName()), char32_t(text.toUcs4().value(0)),
                                 [this](std::string_view name) {
                                     auto it = m_controls.find(name);
                                     return it != m_controls.end() && it->second->isVisible()
                                            && it->second->isEnabled();
                                 });
    if (!result.swallow)
        return false;
    // When KeyPress names a control, that control takes the focus as if by Tab and is scrolled
    // into view.
    if (!result.focus.empty()) {
        QWidget* next = m_controls.at(std::string(result.focus));
        next->setFocus(Qt::TabFocusReason);
        CPG->ensureWidgetVisible(next);
    }
    // A taken key is consumed and never reaches the edit.
    return true;
}

} // namespace fabrello::ui
