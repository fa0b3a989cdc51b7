/*
 * Draws a Qt table in per-cell colours by pairing it with rows_, a vector of records whose index
 * must equal the table's row index. AddItem and DeleteAllItems change both sides together; rows
 * inserted or removed straight through Table() would leave the colours on the wrong rows. Colour
 * setters write into the record and schedule a repaint, after which the delegate asks DrawStyle
 * for a style and reads the colours back through the getters. The table subclass then lays the
 * grid lines over the finished cells. The widget must exist before columns or rows can be added.
 */
#include "controls/ColorListCtrl.h"

#include "controls/SysColors.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <numeric>

// ---- drawing ------------------------------------------------------------------------

int CColorListCtrl::DrawStyle(DrawKind kind, bool listFocused, bool rowFocused, bool highlighted) {
    // The result depends on the focus first, then on the row. With Full, a selected row that is
    // also current gives 1 in a focused list and 4 in an unfocused one, while a plain row gives 3
    // in both.
    switch (kind) {
    case DrawKind::SelectionChange:
        if (!highlighted) return 3;
        return listFocused ? 2 : 4;
    case DrawKind::Full:
        if (!listFocused) return highlighted ? 4 : 3;
        [[fallthrough]];
    case DrawKind::FocusChange:
        // Full has already returned for an unfocused list, so this line decides for FocusChange
        // alone, and there the highlight plays no part.
        if (!listFocused) return 4;
        if (rowFocused) return 1;
        return highlighted ? 2 : 3;
    }
    return 3;
}

class ColorListDelegate : public QStyledItemDelegate {
public:
    ColorListDelegate(CColorListCtrl* ctrl, QObject* parent) : QStyledItemDelegate(parent), ctrl_(ctrl) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // From now on the option setters repaint at once; before the first paint they need only
        // store their flag.
        ctrl_->painted_ = true;
        QTableWidget* t = ctrl_->Table();
        const int row = index.row(), column = index.column();
        const bool listFocused = t->hasFocus();
        const bool selected = t->selectionModel()->isRowSelected(row, QModelIndex());
        // The selection is always shown, also while the list lacks the focus.
        const bool highlighted = selected;
        // Current and selected are separate states in Qt: a row deselected through SelectItem
        // stays current, so in a focused list it still gets style 1.
        const bool rowFocused = t->currentIndex().row() == row;
        const int style = CColorListCtrl::DrawStyle(CColorListCtrl::DrawKind::Full, listFocused, rowFocused, highlighted);
        const QRect cell = option.rect;
        const QRect inner = cell.adjusted(1, 1, -1, -1);
        const QString text = index.data().toString();
        // Pen and brush changes below must not leak into the next cell, which Qt paints with the
        // same painter; restore() at the end undoes them.
        p->save();
        if (style == 1 || style == 2) {
            p->fillRect(cell, ToQColor(GetSysColor(COLOR_ACTIVECAPTION)));
            p->setPen(ToQColor(GetSysColor(COLOR_HIGHLIGHTTEXT)));
            p->drawText(inner, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
            if (style == 1 && ctrl_->dottedFocus_) {
                p->setPen(QPen(ToQColor(GetSysColor(COLOR_HIGHLIGHTTEXT)), 1, Qt::DotLine));
                p->setBrush(Qt::NoBrush);
                // The outline runs round the whole row: top and bottom on every
                // cell, the ends on the first and last.
                p->drawLine(cell.topLeft(), cell.topRight());
                p->drawLine(cell.bottomLeft(), cell.bottomRight());
                if (column == 0) p->drawLine(cell.topLeft(), cell.bottomLeft());
                if (column == t->columnCount() - 1) p->drawLine(cell.topRight(), cell.bottomRight());
            }
        } else if (style == 3) {
            p->fillRect(cell, ToQColor(ctrl_->GetCellBkColor(row, column)));
            p->setPen(ToQColor(ctrl_->GetCellTextColor(row, column)));
            p->drawText(inner, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
            if (ctrl_->cellBorders_) {
                p->setBrush(Qt::NoBrush);
                // A one-pixel pen makes drawRect cover one pixel more than the rectangle's width
                // and height, so it is shrunk by one to keep the border inside the cell.
                p->drawRect(cell.adjusted(0, 0, -1, -1));
            }
        } else {
            const QColor inactive = ToQColor(GetSysColor(COLOR_INACTIVECAPTION));
            p->fillRect(cell, inactive);
            p->setPen(ToQColor(ctrl_->GetCellTextColor(row, 5)));
            p->drawText(inner, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
            // The dotted row lines stand in for the outline of a focused row and are left out when
            // cell borders are on.
            if (!ctrl_->cellBorders_) {
                p->setPen(QPen(inactive.darker(130), 1, Qt::DotLine));
                p->drawLine(cell.topLeft(), cell.topRight());
                p->drawLine(cell.bottomLeft(), cell.bottomRight());
            }
        }
        p->restore();
    }

private:
    CColorListCtrl* ctrl_;
};

class ColorListTable : public QTableWidget {
public:
    ColorListTable(CColorListCtrl* ctrl, QWidget* parent) : QTableWidget(parent), ctrl_(ctrl) {
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        // setItemDelegate takes no ownership; the delegate is freed because the table is its
        // parent.
        setItemDelegate(new ColorListDelegate(ctrl, this));
        setShowGrid(false);
        verticalHeader()->hide();
        horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        horizontalHeader()->setHighlightSections(false);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        // The cells go first, since their fills would cover the grid lines. The base class has
        // also finished with its own painter by the time a second one opens on the viewport.
        QTableWidget::paintEvent(e);
        if (!ctrl_->gridLines_) return;
        // Dotted lines one pixel left of every column's right edge.
        QPainter p(viewport());
        p.setPen(QPen(ToQColor(GetSysColor(COLOR_HIGHLIGHTTEXT)).darker(115), 1, Qt::DotLine));
        const int width = viewport()->width();
        for (int c = 0; c < columnCount(); ++c) {
            // The viewport position already includes horizontal scrolling. A column starting at 0
            // and 100 wide gets its line at x = 99.
            const int x = columnViewportPosition(c) + columnWidth(c) - 1;
            if (x > width) break;
            p.drawLine(x, 0, x, viewport()->height());
        }
    }
    void focusOutEvent(QFocusEvent* e) override {
        QTableWidget::focusOutEvent(e);
        // Losing the focus changes the style of the selected and current rows, so the whole
        // viewport is redrawn and not just the current cell.
        viewport()->update();
    }
    void focusInEvent(QFocusEvent* e) override {
        QTableWidget::focusInEvent(e);
        viewport()->update();
    }

private:
    CColorListCtrl* ctrl_;
};

// ---- the control -------------------------------------------------------------------

CColorListCtrl::CColorListCtrl(int columns) : columns_(columns) {}
// Destroying the window here, while this object is still whole, lets virtual calls reach this
// class's OnDestroy and find rows_ alive; from the base destructor they no longer would.
CColorListCtrl::~CColorListCtrl() { DestroyWindow(); }

// The cast holds because CreateWidget makes nothing but a ColorListTable. The result can be null,
// so callers test it or rely on a valid row, which exists only once a table does.
QTableWidget* CColorListCtrl::Table() const { return static_cast<QTableWidget*>(GetWidget()); }

QWidget* CColorListCtrl::CreateWidget(QWidget* parent, bool) { return new ColorListTable(this, parent); }

void CColorListCtrl::OnDestroy() {
    // Rows are dropped before the base class handles the destruction, so no records outlive the
    // table they describe.
    DeleteAllItems();
    Window::OnDestroy();
}

BOOL CColorListCtrl::SetColumns(const std::vector<std::string>& names, const std::vector<std::uint8_t>& percentages) {
    if (!Table() || static_cast<int>(names.size()) != columns_ || static_cast<int>(percentages.size()) != columns_)
        return FALSE;
    // The int start value makes the sum an int; added up in eight bits, percentages totalling 356
    // would wrap to 100 and pass.
    if (std::accumulate(percentages.begin(), percentages.end(), 0) != 100) return FALSE;
    RECT client;
    GetClientRect(&client);
    Table()->setColumnCount(columns_);
    for (int c = 0; c < columns_; ++c) {
        auto* header = new QTableWidgetItem(QString::fromStdString(names[static_cast<size_t>(c)]));
        header->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        Table()->setHorizontalHeaderItem(c, header);
        // Twenty pixels of the client width stay unassigned. With a width of 420, a 25 percent
        // column gets 25 * 400 / 100 = 100 pixels; multiplying before dividing keeps the integer
        // result from collapsing to 0.
        Table()->setColumnWidth(c, percentages[static_cast<size_t>(c)] * (client.right - 20) / 100);
    }
    return TRUE;
}

int CColorListCtrl::GetItemCount() const { return Table() ? Table()->rowCount() : 0; }

int CColorListCtrl::AddItem(const std::vector<std::string>& texts, int position) {
    if (!Table() || static_cast<int>(texts.size()) != columns_ || position < 0) return -1;
    // Rows may be added before SetColumns has run; without columns the setItem calls below would
    // have no cell to fill.
    if (Table()->columnCount() < columns_) Table()->setColumnCount(columns_);
    // A position past the end appends: 10 in a list of three rows becomes 3. Negative positions
    // were refused above.
    position = std::min(position, GetItemCount());
    Table()->insertRow(position);
    for (int c = 0; c < columns_; ++c) {
        auto* item = new QTableWidgetItem(QString::fromStdString(texts[static_cast<size_t>(c)]));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // The table takes ownership of the item.
        Table()->setItem(position, c, item);
    }
    auto row = std::make_unique<ColorListRow>();
    row->columnCount = columns_;
    // System colours are copied when the row is made, so a later change of the system colours does
    // not reach existing rows.
    row->bkColors.assign(static_cast<size_t>(columns_), GetSysColor(COLOR_WINDOW));
    row->textColors.assign(static_cast<size_t>(columns_), GetSysColor(COLOR_WINDOWTEXT));
    // Inserting at the same position as in the table shifts the later records along with their
    // rows.
    rows_.insert(rows_.begin() + position, std::move(row));
    return position;
}

std::string CColorListCtrl::GetItemText(int row, int column) const {
    if (!Row(row) || column < 0 || column >= columns_) return {};
    const QTableWidgetItem* item = Table()->item(row, column);
    return item ? item->text().toStdString() : std::string();
}

// The single bounds check for row numbers: -1 and numbers past the end give null, which the other
// methods treat as "no such row". The pointer is good until the rows are cleared.
const ColorListRow* CColorListCtrl::Row(int row) const {
    return row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[static_cast<size_t>(row)].get() : nullptr;
}

void CColorListCtrl::RepaintRow(int row) {
    // update() only schedules a paint and Qt merges repeated requests, so colouring many cells in
    // a loop costs few repaints.
    if (Table() && Row(row)) Table()->viewport()->update();
}

void CColorListCtrl::SetCellBkColor(COLORREF color, int row, int column) {
    // An unknown row or column is ignored without a report.
    if (!Row(row) || column < 0 || column >= rows_[static_cast<size_t>(row)]->columnCount) return;
    rows_[static_cast<size_t>(row)]->bkColors[static_cast<size_t>(column)] = color;
    RepaintRow(row);
}

void CColorListCtrl::SetCellTextColor(COLORREF color, int row, int column) {
    if (!Row(row) || column < 0 || column >= rows_[static_cast<size_t>(row)]->columnCount) return;
    rows_[static_cast<size_t>(row)]->textColors[static_cast<size_t>(column)] = color;
    RepaintRow(row);
}

COLORREF CColorListCtrl::GetCellBkColor(int row, int column) const {
    const ColorListRow* r = Row(row);
    // Out-of-range cells get the system window colour, so the delegate can ask without checking
    // first.
    if (!r || column < 0 || column >= r->columnCount) return GetSysColor(COLOR_WINDOW);
    return r->bkColors[static_cast<size_t>(column)];
}

COLORREF CColorListCtrl::GetCellTextColor(int row, int column) const {
    const ColorListRow* r = Row(row);
    if (!r || column < 0 || column >= r->columnCount) return GetSysColor(COLOR_WINDOWTEXT);
    return r->textColors[static_cast<size_t>(column)];
}

BOOL CColorListCtrl::SetItemData(int row, std::uint32_t data) {
    if (!Row(row)) return FALSE;
    rows_[static_cast<size_t>(row)]->userData = data;
    return TRUE;
}

// A missing row gives 0, the same as a row whose data was never set.
std::uint32_t CColorListCtrl::GetItemData(int row) const { return Row(row) ? Row(row)->userData : 0; }

void CColorListCtrl::SetGridLines(bool on) {
    gridLines_ = on;
    if (painted_ && Table()) Table()->viewport()->repaint();
}

void CColorListCtrl::SetCellBorders(bool on) {
    cellBorders_ = on;
    if (painted_ && Table()) Table()->viewport()->repaint();
}

void CColorListCtrl::SetDottedFocus(bool on) {
    dottedFocus_ = on;
    if (painted_ && Table()) Table()->viewport()->repaint();
}

BOOL CColorListCtrl::SelectItem(int row, bool select) {
    if (row == -1 || !Row(row)) return FALSE;
    Table()->viewport()->update();
    const QModelIndex index = Table()->model()->index(row, 0);
    Table()->selectionModel()->select(index, (select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                                 QItemSelectionModel::Rows);
    // NoUpdate moves the current row without touching the selection just made. Deselecting leaves
    // the current row where it was.
    if (select) Table()->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    return TRUE;
}

void CColorListCtrl::DeleteAllItems() {
    // Setting the row count to 0 keeps the columns and headers, so AddItem can be used again
    // straight away.
    if (Table()) Table()->setRowCount(0);
    rows_.clear();
}
