/*
 * Answers a QTableView's questions from the grid on every call. Changes the dialog makes to the
 * grid directly therefore reach the view only through resetWith, rowsChanged or headersChanged.
 * Display text is flattened by One_Line, while editors get the cell whole; edits go through
 * setData into the grid and then to the edited callback. Column 0, the row numbers, is
 * right-aligned, painted like a button and never editable.
 */
#include "ui/TextGridModel.h"

#include "ui/Widgets.h"

#include <QApplication>
#include <QPalette>

namespace fabrello::ui {

TextGridModel::TextGridModel(TextGrid& grid, QObject* parent)
    : QAbstractTableModel(parent), m_grid(grid)
{
}

void TextGridModel::setHints(std::vector<std::string> hints)
{
    m_hints = std::move(hints);
}

void TextGridModel::resetWith(const std::function<void()>& change)
{
    // The reset ends even when the change throws, so the view never stays
    // detached from a grid that holds the rows read before a fault.
    struct Reset {
        TextGridModel* m;
        ~Reset() { m->endResetModel(); }
    };
    beginResetModel();
    Reset end{this};
    change();
}

void TextGridModel::rowsChanged(int first, int last)
{
    // An empty range sends nothing, rather than a dataChanged whose bottom-right lies above its
    // top-left.
    if (first > last)
        return;
    Q_EMIT dataChanged(cellIndex(first, 0), cellIndex(last, m_grid.cols() - 1));
}

void TextGridModel::headersChanged()
{
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, m_grid.cols() - 1);
}

int TextGridModel::rowCount(const QModelIndex& parent) const
{
    // The header row is not a model row: a grid of 11 rows shows 10.
    return parent.isValid() ? 0 : m_grid.rows() - 1;
}

int TextGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_grid.cols();
}

QString One_Line(const std::string& text)
{
    QString s = qs(text);
    // Texts without a break come back unchanged. Replacing CR LF before the lone characters makes
    // each pair one sign: "a", CR LF, "b" shows one return sign between a and b, not two.
    if (s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'))) {
        s.replace(QLatin1String("\r\n"), QStringLiteral(" \u21b5 "));
        s.replace(QLatin1Char('\n'), QStringLiteral(" \u21b5 "));
        s.replace(QLatin1Char('\r'), QStringLiteral(" \u21b5 "));
    }
    return s;
}

QVariant TextGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int r = gridRow(index);
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
        // A template typed on several lines shows on one; the editors get it whole.
        return One_Line(m_grid.cell(r, c));
    case Qt::EditRole:
        return qs(m_grid.cell(r, c));
    case Qt::TextAlignmentRole:
        if (c == 0 || m_grid.columnKind(c) == ColumnKind::Number)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        // The row-number column looks like the fixed column it is.
        if (c == 0)
            return QApplication::palette().brush(QPalette::Button);
        return {};
    default:
        return {};
    }
}

bool TextGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Column 0 holds the row numbers and takes no input, and only EditRole writes.
    if (!index.isValid() || role != Qt::EditRole || index.column() == 0)
        return false;
    m_grid.setCell(gridRow(index), index.column(), ss(value.toString()));
    Q_EMIT dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    // The callback gets the grid row, one above the model row: model row 0 is grid row 1.
    if (edited)
        edited(gridRow(index), index.column());
    return true;
}

QVariant TextGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_grid.cols())
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        return qs(m_grid.header(section));
    case Qt::ToolTipRole:
        // Column 0 has no hint.
        if (section >= 1 && size_t(section - 1) < m_hints.size())
            return qs(m_hints[size_t(section - 1)]);
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags TextGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Check boxes are toggled by their delegate, not through an editor.
    const ColumnKind kind = m_grid.columnKind(index.column());
    if (index.column() != 0 && kind != ColumnKind::RowNumber && kind != ColumnKind::CheckBox)
        f |= Qt::ItemIsEditable;
    return f;
}

} // namespace fabrello::ui
