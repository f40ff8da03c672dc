#pragma once
// The view of a table editor: a QTableView over a TextGridModel with one
// delegate per cell kind, the Enter key and header double-clicks of the shared
// table helpers, and a hook for double-clicks on data cells.
#include "shell/AppSettings.h"
#include "ui/TextGridModel.h"

#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>

namespace fabrello::ui {

// What every cell delegate shares: Enter inside an open editor is offered to
// the view first, which moves on to the next cell when the table option says so.
class CellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Returns true when it took the key (the editor is then closed).
    std::function<bool(QWidget* editor)> onEnter;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
};

// Check-box cells: "Y" or "N", toggled by a click anywhere in the cell and by
// Space. A cell that was never touched holds nothing and shows as cleared.
class CheckBoxDelegate : public CellDelegate {
    Q_OBJECT
public:
    using CellDelegate::CellDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    static bool isSet(const QString& text);
};

// List cells: a drop-down that offers only the column's values. Leaving it
// without choosing keeps the cell as it was.
class ListDelegate : public CellDelegate {
    Q_OBJECT
public:
    ListDelegate(const TextGrid& grid, QObject* parent) : CellDelegate(parent), m_grid(grid) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    const TextGrid& m_grid;
};

// Text cells that offer the column's values as suggestions ("$VALUE$" in a
// Template cell) and take any text. A text of several lines does not fit the
// one-line editor: 'longEditor' is opened for it instead.
class SuggestDelegate : public CellDelegate {
    Q_OBJECT
public:
    SuggestDelegate(const TextGrid& grid, QObject* parent) : CellDelegate(parent), m_grid(grid) {}
    std::function<void(const QModelIndex&)> longEditor;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    const TextGrid& m_grid;
};

// Text and number cells: a plain one-line editor (numbers are checked on OK).
class TextDelegate : public CellDelegate {
    Q_OBJECT
public:
    TextDelegate(bool number, QObject* parent) : CellDelegate(parent), m_number(number) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

private:
    bool m_number;
};

class GridView : public QTableView {
    Q_OBJECT
public:
    // 'settings' is read at every key and double-click, so a change in the
    // options dialog applies at once.
    GridView(TextGridModel* model, const shell::AppSettings& settings, QWidget* parent, const char* name);

    TextGridModel* gridModel() const { return m_model; }
    TextGrid& grid() const { return m_model->grid(); }

    // Column visibility from the grid.
    void applyHiddenColumns();
    // The current cell in grid coordinates; row 1 when there is none.
    int currentGridRow() const;
    // Makes a cell current, selects it and scrolls it into sight.
    void setCurrentCell(int gridRow, int col);
    // Makes a row current and visible, with the whole row selected.
    void showRow(int gridRow);
    // True while a cell editor is open.
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }
    // Writes an open cell editor's text into the grid and closes it.
    void finishEditing();
    // Closes an open cell editor without taking its text.
    void cancelEditing();
    // Column widths at least as wide as their header texts.
    void fitHeaders();

    // Double-click on a data cell, made current first: return true when handled
    // (no cell editor opens).
    std::function<bool(const QModelIndex&)> onCellDoubleClick;
    SuggestDelegate* suggestDelegate() const { return m_suggest; }

    // The Enter key of the shared helpers from the current cell; true when it
    // was consumed.
    bool enterJump();
    // A double-click on a header section: the column's width from its widest text.
    void autoSizeColumn(int col);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int measure(std::string_view text) const;

    TextGridModel* m_model;
    const shell::AppSettings& m_settings;
    SuggestDelegate* m_suggest = nullptr;
};

} // namespace fabrello::ui
