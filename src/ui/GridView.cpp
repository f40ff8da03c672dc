/*
 * Holds the cell delegates and the table view of a table editor. The view puts one delegate on
 * each column according to the column's kind in its TextGrid. Each delegate passes Enter, pressed
 * in an open editor, to the view's onEnter hook. When the jump option is on, that hook commits the
 * editor, closes it and runs enterJump. List and suggestion editors take their choices from the
 * grid's column values and call the model's setData with EditRole only when the text has changed.
 * The view converts between model indexes and grid coordinates through TextGridModel, keeps Enter
 * and Home inside the table, scrolls to the current cell only after it has been sized, and offers
 * double-clicks on data cells to onCellDoubleClick before the ordinary editor opens.
 */
#include "ui/GridView.h"

#include "base/Text.h"
#include "shell/TableHelpers.h"
#include "ui/Widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>

#include <algorithm>

namespace fabrello::ui {

// ---------------------------------------------------------------- delegates

bool CellDelegate::eventFilter(QObject* object, QEvent* event)
{
    // The hook is consulted only when it is set. Without onEnter, Enter goes straight to the base
    // filter's own Enter handling.
    if (event->type() == QEvent::KeyPress && onEnter) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // When the hook returns false (the jump option is off), the key falls through to the
            // base filter, so Enter keeps its usual behaviour.
            if (auto* editor = qobject_cast<QWidget*>(object); editor && onEnter(editor))
                return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

bool CheckBoxDelegate::isSet(const QString& text)
{
    // Surrounding whitespace and letter case are ignored, so " y " counts as set. Any other text,
    // including an empty cell, shows as cleared.
    return Equal_Ignore_Ascii_Case(Trim(ss(text)), "Y");
}

void CheckBoxDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    // The ordinary cell background and selection are drawn with the text removed, so the stored
    // "Y" or "N" never appears next to the box.
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    cell.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

    QStyleOptionButton box;
    box.initFrom(widget);
    const QSize size(style->pixelMetric(QStyle::PM_IndicatorWidth, &box, widget),
                     style->pixelMetric(QStyle::PM_IndicatorHeight, &box, widget));
    // The indicator has the style's indicator size and is centred in the cell, whatever the column
    // width.
    box.rect = QStyle::alignedRect(option.direction, Qt::AlignCenter, size, option.rect);
    box.state = QStyle::State_Enabled
                | (isSet(index.data(Qt::EditRole).toString()) ? QStyle::State_On : QStyle::State_Off);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
}

bool CheckBoxDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                   const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // A toggle comes from a left-button release inside the cell or from a bare Space press. Every
    // other event returns false and is left to the view.
    bool toggle = false;
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        // A release anywhere in the cell's rect counts, not only a release on the indicator
        // itself.
        toggle = me->button() == Qt::LeftButton && option.rect.contains(me->position().toPoint());
        if (!toggle)
            return false;
        break;
    }
    case QEvent::MouseButtonDblClick:
        // A double-click is two clicks: the releases toggle, nothing else happens.
        return true;
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(event);
        // Only the keypad flag is masked out. Space with Shift, Ctrl or Alt does not toggle.
        toggle = ke->key() == Qt::Key_Space
                 && (ke->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (!toggle)
            return false;
        break;
    }
    default:
        return false;
    }
    // Writes the opposite of the current state: a set cell becomes "N", and any other text,
    // including an empty cell, becomes "Y". The result reports whether the model accepted the
    // change.
    const bool set = isSet(index.data(Qt::EditRole).toString());
    return model->setData(index, set ? QStringLiteral("N") : QStringLiteral("Y"), Qt::EditRole);
}

QWidget* ListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                    const QModelIndex& index) const
{
    // The drop-down is not made editable, so only the listed column values can be chosen.
    auto* box = new QComboBox(parent);
    box->setObjectName("CellList");
    for (const std::string& v : m_grid.columnValues(index.column()))
        box->addItem(qs(v));
    return box;
}

void ListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* box = static_cast<QComboBox*>(editor);
    // A text that is not one of the values (read from a file) selects nothing.
    box->setCurrentIndex(box->findText(index.data(Qt::EditRole).toString(), Qt::MatchExactly));
}

void ListDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* box = static_cast<QComboBox*>(editor);
    // currentIndex() is -1 when the cell's text was not in the list and nothing was picked, so the
    // cell keeps its text. An unchanged choice also skips setData.
    if (box->currentIndex() >= 0 && box->currentText() != index.data(Qt::EditRole).toString())
        model->setData(index, box->currentText(), Qt::EditRole);
}

QWidget* SuggestDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                       const QModelIndex& index) const
{
    // gridRow converts the model row to the grid row before the raw cell text is read.
    const std::string& text = m_grid.cell(TextGridModel::gridRow(index), index.column());
    // Only text containing a CR or LF goes to longEditor. Without a longEditor, such text still
    // gets the one-line combo box.
    if (longEditor && text.find_first_of("\r\n") != std::string::npos) {
        // Opened once the view has finished refusing this editor.
        QTimer::singleShot(0, parent, [f = longEditor, cell = QPersistentModelIndex(index)] {
            if (cell.isValid())
                f(cell);
        });
        // Returning nullptr means the view opens no cell editor for this edit.
        return nullptr;
    }
    auto* box = new QComboBox(parent);
    box->setObjectName("CellSuggest");
    box->setEditable(true);
    // Typed text is never added to the item list; it is read back through currentText.
    box->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string& v : m_grid.columnValues(index.column()))
        box->addItem(qs(v));
    return box;
}

void SuggestDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* box = static_cast<QComboBox*>(editor);
    // No list entry is selected, so the editor starts with the cell's exact text rather than a
    // matching entry.
    box->setCurrentIndex(-1);
    box->setEditText(index.data(Qt::EditRole).toString());
}

void SuggestDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                   const QModelIndex& index) const
{
    const QString text = static_cast<QComboBox*>(editor)->currentText();
    // An unchanged text makes no setData call at all.
    if (text != index.data(Qt::EditRole).toString())
        model->setData(index, text, Qt::EditRole);
}

QWidget* TextDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* edit = new QLineEdit(parent);
    // Number cells get right-aligned text, and the editor itself accepts any characters.
    edit->setObjectName(m_number ? "CellNumber" : "CellText");
    edit->setFrame(false);
    if (m_number)
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return edit;
}

// ---------------------------------------------------------------- GridView

GridView::GridView(TextGridModel* model, const shell::AppSettings& settings, QWidget* parent,
                   const char* name)
    : QTableView(parent), m_model(model), m_settings(settings)
{
    setObjectName(name);
    setModel(model);
    // Column 0 holds the row numbers; the view's own row header is not needed.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Each row is the font height plus 8 pixels high. Fixed keeps the rows at that height.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Interactive lets the user drag column widths, and the last column fills the remaining width.
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setHighlightSections(false);
    // One cell is selected at a time. showRow still selects a whole row explicitly through the
    // selection model.
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // No editing on a click into the selected cell: its delayed start could
    // open a cell editor behind the template editor of a double-click.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    // Cell text stays on one line and is cut off at the column edge.
    setWordWrap(false);
    // Horizontal scrolling goes pixel by pixel rather than jumping by whole columns.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Tab leaves the table for the next control; the arrows move inside it.
    setTabKeyNavigation(false);

    const TextGrid& g = grid();
    auto* check = new CheckBoxDelegate(this);
    auto* list = new ListDelegate(g, this);
    auto* text = new TextDelegate(false, this);
    auto* number = new TextDelegate(true, this);
    m_suggest = new SuggestDelegate(g, this);
    // All five delegates share the same Enter hook. They are children of the view, so the captured
    // this pointer lives as long as they do.
    for (CellDelegate* d : {static_cast<CellDelegate*>(check), static_cast<CellDelegate*>(list),
                            static_cast<CellDelegate*>(text), static_cast<CellDelegate*>(number),
                            static_cast<CellDelegate*>(m_suggest)}) {
        d->onEnter = [this](QWidget* editor) {
            // The setting is read at each Enter, not once here.
            if (!m_settings.enable_jump_field_tables)
                return false;
            // The editor's text is committed before it closes. A NoHint close leaves the edited
            // cell current, so the jump starts from that cell.
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
            enterJump();
            return true;
        };
    }
    // Column 0 keeps the view's default delegate. Any RowNumber column gets none of these
    // delegates.
    for (int c = 1; c < g.cols(); ++c) {
        switch (g.columnKind(c)) {
        case ColumnKind::CheckBox: setItemDelegateForColumn(c, check); break;
        case ColumnKind::List: setItemDelegateForColumn(c, list); break;
        case ColumnKind::Suggest: setItemDelegateForColumn(c, m_suggest); break;
        case ColumnKind::Number: setItemDelegateForColumn(c, number); break;
        case ColumnKind::Text: setItemDelegateForColumn(c, text); break;
        case ColumnKind::RowNumber: break;
        }
    }
    // A double-click on a header section sizes that column to its widest text.
    connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this, &GridView::autoSizeColumn);
}

void GridView::applyHiddenColumns()
{
    // Every column's hidden flag is copied from the grid, which also re-shows columns that are no
    // longer hidden.
    for (int c = 0; c < grid().cols(); ++c)
        setColumnHidden(c, grid().isHidden(c));
}

int GridView::currentGridRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? TextGridModel::gridRow(i) : 1;
}

void GridView::setCurrentCell(int gridRow, int col)
{
    const QModelIndex i = m_model->cellIndex(gridRow, col);
    setCurrentIndex(i);
    // A hidden view has no size yet: scrolling now would scroll for a sliver.
    if (isVisible())
        scrollTo(i);
}

void GridView::showRow(int gridRow)
{
    int col = 1;
    // Starting at column 1, hidden columns are skipped, but the search stops at the last column
    // even if it is hidden. For example, with 4 columns where 1 and 2 are hidden, col ends at 3.
    while (col < grid().cols() - 1 && isColumnHidden(col))
        ++col;
    const QModelIndex i = m_model->cellIndex(gridRow, col);
    setCurrentIndex(i);
    // ClearAndSelect with Rows replaces any selection with the whole row, although the view
    // otherwise selects single items.
    selectionModel()->select(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(i, QAbstractItemView::PositionAtCenter);
    // The table takes the focus, so keys act on the shown row at once.
    setFocus(Qt::OtherFocusReason);
}

void GridView::finishEditing()
{
    // Only an editor on the current cell is found. With no editor open, nothing happens.
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void GridView::cancelEditing()
{
    if (QWidget* editor = indexWidget(currentIndex()))
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void GridView::fitHeaders()
{
    for (int c = 0; c < grid().cols(); ++c) {
        const int need = measure(grid().header(c));
        // Widths only grow: a column already wider than its header keeps its width.
        if (columnWidth(c) < need)
            setColumnWidth(c, need);
    }
}

bool GridView::enterJump()
{
    const QModelIndex cur = currentIndex();
    // Without a current cell, the jump starts from row 0, column 0.
    const int row = cur.isValid() ? TextGridModel::gridRow(cur) : 0;
    const int col = cur.isValid() ? cur.column() : 0;
    // The shared helper decides from the grid, the position and the settings whether Enter moves,
    // and to which cell.
    const shell::EnterJump jump = shell::Grid_Enter_Jump(grid(), row, col, shell::kEnterKey, m_settings);
    if (!jump.consumed)
        return false;
    // The current cell changes only when the helper moved. A consumed key that stays in place
    // still counts as handled.
    if (jump.row != row || jump.col != col)
        setCurrentCell(jump.row, jump.col);
    return true;
}

void GridView::autoSizeColumn(int col)
{
    // The helper may return no width, in which case the column is left as it is. The lambda lets
    // the helper measure with this view's font and style.
    if (auto width = shell::Grid_AutoSize_Column(grid(), 0, col, m_settings,
                                                 [this](std::string_view t) { return measure(t); }))
        setColumnWidth(col, *width);
}

int GridView::measure(std::string_view text) const
{
    // The width the text needs to show whole, in a cell and in the header,
    // with the margins the style draws around it.
    const QString s = One_Line(std::string(text));
    // Adds the focus-frame margin plus one pixel on each side. For example, a margin of 2 adds 6
    // pixels to the text width.
    const int cellMargin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    // The larger of the cell width and the header width is returned, so the text fits in both.
    return std::max(fontMetrics().horizontalAdvance(s) + cellMargin, Header_Text_Width(horizontalHeader(), s));
}

bool GridView::event(QEvent* event)
{
    if (event->type() != QEvent::Show)
        return QTableView::event(event);
    // Shown, the view scrolls to its current cell at once, before the dialog's
    // layout has given it its size: it would scroll for a sliver of a view and
    // hide the row numbers. Keep the place it had and scroll once it is sized.
    const int h = horizontalScrollBar()->value();
    const int v = verticalScrollBar()->value();
    const bool result = QTableView::event(event);
    horizontalScrollBar()->setValue(h);
    verticalScrollBar()->setValue(v);
    // Posted to the event loop, so it runs after the layout has sized the view. Using this as the
    // context drops the call if the view is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (currentIndex().isValid())
            scrollTo(currentIndex());
    });
    return result;
}

void GridView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter belongs to the table: it moves on when the option says so, and
        // otherwise opens the cell's editor (an open editor has had it already);
        // it never reaches the dialog's buttons.
        if (!isEditing() && !enterJump() && currentIndex().isValid())
            edit(currentIndex(), QAbstractItemView::EditKeyPressed, event);
        event->accept();
        return;
    }
    // Ctrl+Home keeps the base behaviour of going to the first cell of the table.
    if (key == Qt::Key_Home && !(event->modifiers() & Qt::ControlModifier) && currentIndex().isValid()) {
        // Home goes to the first cell of the row that can be edited, not to
        // the row number.
        for (int c = 0; c < model()->columnCount(); ++c) {
            const QModelIndex i = model()->index(currentIndex().row(), c);
            if (!isColumnHidden(c) && (model()->flags(i) & Qt::ItemIsEditable)) {
                setCurrentIndex(i);
                scrollTo(i);
                event->accept();
                return;
            }
        }
    }
    QTableView::keyPressEvent(event);
}

void GridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Double-clicks outside a cell, with another button or without a hook go to the base handler,
    // which may open the cell editor.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && event->button() == Qt::LeftButton && onCellDoubleClick) {
        // The cell double-clicked is the current cell (its press made it so).
        if (index != currentIndex())
            setCurrentIndex(index);
        // A hook returning false lets the base handler run, so the DoubleClicked trigger opens the
        // ordinary editor.
        if (onCellDoubleClick(index)) {
            event->accept();
            return;
        }
    }
    QTableView::mouseDoubleClickEvent(event);
}

} // namespace fabrello::ui
