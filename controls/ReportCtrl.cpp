/*
 * Implements a report-style list on top of a Qt table widget, with coloured cells, check boxes,
 * icons, in-place editing and sorting. Texts, image numbers and check marks live in the table's
 * items, while colours and user data live in records_, which must keep one record per table row in
 * the same order. Mouse and key events become Windows-style messages for the control, which runs
 * Qt's own mouse handling at the point it needs. Calls that insert, delete, move or sort rows
 * first end a running edit, because its cell is remembered by index. The parent hears of commits,
 * sorts and mouse check changes through Notify.
 */
#include "controls/ReportCtrl.h"

#include "controls/SysColors.h"

#include <QBitmap>
#include <QDateTime>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

constexpr DWORD kRemovedStyle = LVS_NOSCROLL | LVS_EDITLABELS | LVS_TYPEMASK;  // 0x2203
constexpr DWORD kKeptStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | LVS_REPORT;  // 0x50300001
constexpr DWORD kKeptExStyle = LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES;  // 0x22

constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kCheckRole = Qt::UserRole + 2;
constexpr int kCheckBoxWidth = 20;

Qt::Alignment AlignmentOf(int format) {
    return format == LVCFMT_CENTER ? Qt::AlignHCenter : format == LVCFMT_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
}

// Clears the unwanted bits first and then sets the kept ones, so the view type ends as LVS_REPORT:
// 0x0203 loses all its bits and comes out as 0x50300001.
DWORD StyleRules(DWORD style) { return (style & ~kRemovedStyle) | kKeptStyle; }

// Zero means the control has no interest in the key, and the callers then leave it to Qt. Tab and
// Backtab both arrive as VK_TAB.
UINT VirtualKeyOf(int key) {
    switch (key) {
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Space: return VK_SPACE;
    default: return 0;
    }
}

// Cuts the strip into images 16 pixels wide and as high as the strip. A narrower remainder is
// dropped: a width of 40 gives images at x = 0 and 16, as 32 + 16 exceeds 40. The mask colour
// becomes transparent unless it is CLR_NONE.
std::vector<QPixmap> SplitStrip(const QPixmap& strip, COLORREF mask) {
    std::vector<QPixmap> images;
    QPixmap source = strip;
    if (mask != CLR_NONE) source.setMask(source.createMaskFromColor(ToQColor(mask), Qt::MaskInColor));
    for (int x = 0; x + 16 <= source.width(); x += 16) images.push_back(source.copy(x, 0, 16, source.height()));
    return images;
}

// Uses the C locale, so the decimal point is a dot whatever the user's settings. The number must
// run to the end of the text, except for one closing percent sign: "12%" gives 12, "12 %" is
// refused. The target may be written even when false is returned.
bool ParseDouble(const std::string& text, double* value) {
    if (text.empty()) return false;
    static locale_t c = newlocale(LC_NUMERIC_MASK, "C", nullptr);
    char* end = nullptr;
    *value = strtod_l(text.c_str(), &end, c);
    if (end == text.c_str()) return false;
    if (*end == '\0') return true;
    return end[0] == '%' && end[1] == '\0';
}

// Tries date with time, date alone and time alone, in the system's short format and then its long
// one. A bare date becomes midnight and a bare time is placed on 1899-12-30, day zero of OLE
// automation dates, so all three kinds compare as one QDateTime.
bool ParseDate(const std::string& text, QDateTime* value) {
    if (text.empty()) return false;
    const QLocale locale = QLocale::system();
    const QString s = QString::fromStdString(text);
    for (auto format : {QLocale::ShortFormat, QLocale::LongFormat}) {
        QDateTime dt = locale.toDateTime(s, format);
        if (dt.isValid()) return *value = dt, true;
        QDate d = locale.toDate(s, format);
        if (d.isValid()) return *value = QDateTime(d, QTime(0, 0)), true;
        QTime t = locale.toTime(s, format);
        if (t.isValid()) return *value = QDateTime(QDate(1899, 12, 30), t), true;
    }
    return false;
}

template <class T>
int Sign(const T& a, const T& b) { return a < b ? -1 : (b < a ? 1 : 0); }

}  // namespace

// ---- the table widget -----------------------------------------------------------

// Cell colours come from the row records; the check box is drawn in column 0
// while the check-box style is on.
class ReportDelegate : public QStyledItemDelegate {
public:
    ReportDelegate(CReportCtrl* ctrl, QObject* parent) : QStyledItemDelegate(parent), ctrl_(ctrl) {}

protected:
    // Qt fills the option first, then the row's record overrides the colours. The size tests
    // matter while rows and records are out of step, as in InsertItem between insertRow and
    // MakeRecord.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const int row = index.row(), column = index.column();
        if (row >= 0 && row < static_cast<int>(ctrl_->records_.size())) {
            const ReportRowRecord& r = *ctrl_->records_[static_cast<size_t>(row)];
            if (column < static_cast<int>(r.textColors.size())) {
                option->palette.setColor(QPalette::Text, ToQColor(r.textColors[static_cast<size_t>(column)]));
                option->backgroundBrush = QBrush(ToQColor(r.bkColors[static_cast<size_t>(column)]));
            }
        }
        // The mark is read from kCheckRole and not from Qt's own check-state role, so Qt draws the
        // box but does not toggle it; MouseEvent does that.
        if (column == 0 && (ctrl_->GetExtendedStyle() & LVS_EX_CHECKBOXES)) {
            option->features |= QStyleOptionViewItem::HasCheckIndicator;
            option->checkState = index.data(kCheckRole).toBool() ? Qt::Checked : Qt::Unchecked;
        }
    }

private:
    CReportCtrl* ctrl_;
};

// A header image shows on the right of its heading unless asked for the left
// (Qt's own drawing puts an icon on the left only).
class ReportHeader : public QHeaderView {
public:
    ReportHeader(CReportCtrl* ctrl, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), ctrl_(ctrl) {}

protected:
    // The image goes on top of Qt's drawing, 4 pixels in from the right: with rect.right() at 99
    // and a 16-pixel image it starts at x = 79. The clip keeps it out of the neighbouring section
    // when the column is narrow.
    void paintSection(QPainter* painter, const QRect& rect, int section) const override {
        QHeaderView::paintSection(painter, rect, section);
        const QPixmap* image = ctrl_->HeaderImageOnRight(section);
        if (!image || !rect.isValid()) return;
        painter->save();
        painter->setClipRect(rect);
        painter->drawPixmap(rect.right() - 4 - image->width(), rect.center().y() - image->height() / 2, *image);
        painter->restore();
    }

private:
    CReportCtrl* ctrl_;
};

// The Qt widget behind the control. A left, right or middle press is parked in pending_ and
// reported to CReportCtrl::MouseEvent, which decides when Qt's own handling runs by calling
// BaseMouse.
class ReportTable : public QTableWidget {
public:
    ReportTable(CReportCtrl* ctrl, QWidget* parent) : QTableWidget(parent), ctrl_(ctrl) {
        setHorizontalHeader(new ReportHeader(ctrl, this));
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setItemDelegate(new ReportDelegate(ctrl, this));
        verticalHeader()->hide();
        setShowGrid(false);
        setWordWrap(false);
        horizontalHeader()->setHighlightSections(false);
        horizontalHeader()->setSectionsClickable(true);
        horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

    // Runs the list's own handling of a click: selection, and the check box
    // when the click hit it.
    void BaseMouse(QMouseEvent* e, bool doubleClick) {
        if (doubleClick) QTableWidget::mouseDoubleClickEvent(e);
        else QTableWidget::mousePressEvent(e);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override { Mouse(e, false); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { Mouse(e, true); }
    void keyPressEvent(QKeyEvent* e) override {
        MSG msg;
        msg.hwnd = ctrl_->GetSafeHwnd();
        msg.message = WM_KEYDOWN;
        msg.wParam = VirtualKeyOf(e->key());
        if (msg.wParam && ctrl_->PreTranslateMessage(&msg)) return;
        QTableWidget::keyPressEvent(e);
    }

private:
    void Mouse(QMouseEvent* e, bool doubleClick) {
        UINT msg = 0;
        switch (e->button()) {
        case Qt::LeftButton: msg = doubleClick ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN; break;
        case Qt::RightButton: msg = doubleClick ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN; break;
        case Qt::MiddleButton: msg = doubleClick ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN; break;
        default: QTableWidget::mousePressEvent(e); return;
        }
        const QModelIndex index = indexAt(e->pos());
        const int row = index.isValid() ? index.row() : -1;
        const int column = index.isValid() ? index.column() : -1;
        // Measured from where column 0 begins on screen, so scrolling is allowed for: with the
        // column at -5, a press at x = 10 is 15 pixels in and hits the box.
        const bool onCheckBox = column == 0 && e->pos().x() - columnViewportPosition(0) < kCheckBoxWidth;
        // The event belongs to Qt and is valid only during this call, so the pointer is cleared as
        // soon as MouseEvent returns.
        pending_ = e;
        pendingDouble_ = doubleClick;
        ctrl_->MouseEvent(msg, row, column, onCheckBox);
        pending_ = nullptr;
    }

public:
    QMouseEvent* pending_ = nullptr;
    bool pendingDouble_ = false;

private:
    CReportCtrl* ctrl_;
};

// Keys typed into the cell editor reach the control's pre-translation first.
class EditorKeys : public QObject {
public:
    EditorKeys(CReportCtrl* ctrl, QObject* parent) : QObject(parent), ctrl_(ctrl) {}
    // Qt sends ShortcutOverride ahead of KeyPress for the same key. The first is only accepted, so
    // the key then arrives as a KeyPress; acting on both would run the command twice. Returning
    // true for the KeyPress keeps the key from the line edit.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
            auto* k = static_cast<QKeyEvent*>(event);
            MSG msg;
            msg.hwnd = ctrl_->GetSafeHwnd();
            msg.message = WM_KEYDOWN;
            msg.wParam = VirtualKeyOf(k->key());
            if (event->type() == QEvent::ShortcutOverride) {
                // Claim the keys so no shortcut takes them from the editor.
                if (msg.wParam) event->accept();
                return false;
            }
            if (msg.wParam && ctrl_->PreTranslateMessage(&msg)) return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    CReportCtrl* ctrl_;
};

// ---- construction and styles ---------------------------------------------------------

struct CReportCtrl::Snapshot {
    // Filled by the caller, not by TakeSnapshot: MoveItem and SortRange move the row's record in
    // here, while SwapItems leaves it null and swaps the records themselves.
    std::unique_ptr<ReportRowRecord> record;
    int states = 0;
    std::vector<std::string> texts;
    std::vector<int> images;
};

CReportCtrl::CReportCtrl() = default;

CReportCtrl::~CReportCtrl() { DestroyWindow(); }

QTableWidget* CReportCtrl::Table() const { return static_cast<QTableWidget*>(GetWidget()); }

QLineEdit* CReportCtrl::GetEditControl() const { return editor_; }

QWidget* CReportCtrl::CreateWidget(QWidget* parent, bool) { return new ReportTable(this, parent); }

BOOL CReportCtrl::Create(Window* parent, UINT id, const RECT* rect, DWORD style) {
    // A list needs a parent to notify and to fill.
    if (!parent || !parent->GetSafeHwnd()) return FALSE;
    style_ = StyleRules(style);
    exStyle_ = kKeptExStyle;
    RECT r{};
    if (rect) r = *rect;
    else parent->GetClientRect(&r);
    if (!Window::Create(parent, r, style_, id)) return FALSE;
    SetExtendedStyle(exStyle_);
    return TRUE;
}

void CReportCtrl::ResizeToFitParent() {
    Window* parent = GetParent();
    if (!GetSafeHwnd() || !parent) return;
    RECT r;
    parent->GetClientRect(&r);
    MoveWindow(r);
}

void CReportCtrl::ModifyStyle(DWORD remove, DWORD add) { style_ = StyleRules((style_ & ~remove) | add); }

void CReportCtrl::SetExtendedStyle(DWORD exStyle) {
    exStyle_ = exStyle | kKeptExStyle;
    if (QTableWidget* t = Table()) {
        t->setShowGrid((exStyle_ & LVS_EX_GRIDLINES) != 0);
        t->viewport()->update();
    }
}

// Rows and records go together, and resetting the edit cell makes IsEditing false once the line
// edit is gone. The base class comes last, because the table is still needed above.
void CReportCtrl::OnDestroy() {
    if (Table()) {
        Table()->setRowCount(0);
        records_.clear();
    }
    editor_ = nullptr;  // a child of the table, going with it
    editRow_ = editColumn_ = -1;
    rowImages_.clear();
    headerImages_.clear();
    Window::OnDestroy();
}

// SendMessage returns after the parent's handler has run, and that handler may call back into the
// list. Callers therefore need their own state in order first, as EndEdit has by resetting the
// edit cell.
void CReportCtrl::Notify(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (HWND parent = ::GetParent(GetSafeHwnd())) ::SendMessage(parent, msg, wParam, lParam);
}

void CReportCtrl::ClearSortState() {
    sortedColumn_ = -1;
    sortAscending_ = true;
    if (QTableWidget* t = Table()) t->horizontalHeader()->setSortIndicatorShown(false);
}

// ---- rows and cells ------------------------------------------------------------------

int CReportCtrl::GetItemCount() const { return Table() ? Table()->rowCount() : 0; }
int CReportCtrl::GetColumnCount() const { return Table() ? Table()->columnCount() : 0; }

// Call right after the table row is inserted at the same index. System colours are looked up now
// and stored, so later changes to them do not reach this row.
void CReportCtrl::MakeRecord(int row) {
    auto record = std::make_unique<ReportRowRecord>();
    const size_t n = static_cast<size_t>(GetColumnCount());
    record->textColors.assign(n, GetSysColor(COLOR_WINDOWTEXT));
    record->bkColors.assign(n, GetSysColor(COLOR_WINDOW));
    records_.insert(records_.begin() + row, std::move(record));
}

// The inner way to write a cell: it tests no index, ends no edit and keeps the sort mark, so
// callers must have checked row and column. A new table row has no items; the first write creates
// one, aligned by the format InsertColumn stored in the header.
void CReportCtrl::SetCellText(int row, int column, const std::string& text) {
    QTableWidgetItem* item = Table()->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // Cells line up as their column's heading says.
        const QTableWidgetItem* header = Table()->horizontalHeaderItem(column);
        const int format = header ? header->data(Qt::UserRole).toInt() : LVCFMT_LEFT;
        item->setTextAlignment(static_cast<int>(AlignmentOf(format) | Qt::AlignVCenter));
        Table()->setItem(row, column, item);
    }
    item->setText(QString::fromStdString(text));
}

// Returns the row really used: with 3 rows, asking for 10 gives min(10, 3) = 3, an append.
int CReportCtrl::InsertItem(int row, const std::string& text, int image) {
    // Before the insert, since rows below would shift and editRow_ would name another one.
    EndEdit(true);
    // A row needs a record with one entry per column.
    if (!Table() || row < 0 || GetColumnCount() < 1) return -1;
    ClearSortState();
    row = std::min(row, GetItemCount());
    Table()->insertRow(row);
    MakeRecord(row);
    for (int c = 0; c < GetColumnCount(); ++c) {
        SetCellText(row, c, c == 0 ? text : std::string());
        // Written for every cell, because a role never set reads back through toInt() as 0, which
        // GetItemImage would report as image 0.
        Table()->item(row, c)->setData(kImageRole, c == 0 ? image : -1);
    }
    Table()->item(row, 0)->setData(kCheckRole, false);
    if (image >= 0) SetItemImage(row, 0, image);
    return row;
}

int CReportCtrl::InsertItemTexts(int row, const std::vector<std::string>& texts) {
    const int index = InsertItem(row, texts.empty() ? std::string() : texts[0]);
    if (index < 0) return -1;
    for (size_t i = 1; i < texts.size() && static_cast<int>(i) < GetColumnCount(); ++i)
        SetCellText(index, static_cast<int>(i), texts[i]);
    return index;
}

BOOL CReportCtrl::SetItemText(int row, int column, const std::string& text) {
    EndEdit(true);
    if (!ValidRow(row) || !ValidColumn(column)) return FALSE;
    ClearSortState();
    SetCellText(row, column, text);
    return TRUE;
}

std::string CReportCtrl::GetItemText(int row, int column) const {
    if (!ValidRow(row) || !ValidColumn(column)) return {};
    const QTableWidgetItem* item = Table()->item(row, column);
    return item ? item->text().toStdString() : std::string();
}

BOOL CReportCtrl::SetItemNumber(int row, int column, int value) { return SetItemText(row, column, std::to_string(value)); }
BOOL CReportCtrl::SetItemNumber(int row, int column, unsigned value) {
    return SetItemText(row, column, std::to_string(value));
}
// Stores the character itself, not its code: 'A' gives "A" and not "65".
BOOL CReportCtrl::SetItemNumber(int row, int column, char value) { return SetItemText(row, column, std::string(1, value)); }
BOOL CReportCtrl::SetItemNumber(int row, int column, double value, int precision) {
    return SetItemText(row, column, FormatReal(value, precision));
}

// With a precision the format is built first: 2 makes "%.2f", and 3.14159 becomes "3.14". A
// negative precision means "%f" without trailing zeros: "2.500000" becomes "2.5". For 100 the
// stripping of "100.000000" stops at the point, which is then removed, so the whole part keeps its
// zeros.
std::string CReportCtrl::FormatReal(double value, int precision) {
    char buf[512];
    if (precision >= 0) {
        char format[32];
        std::snprintf(format, sizeof format, "%%.%df", std::min(precision, 300));
        std::snprintf(buf, sizeof buf, format, value);
        return buf;
    }
    std::snprintf(buf, sizeof buf, "%f", value);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// An invalid date empties the cell. The system's short format is also the first one ParseDate
// tries when the column is sorted.
BOOL CReportCtrl::SetItemDate(int row, int column, const QDateTime& value, DWORD flags) {
    if (!value.isValid()) return SetItemText(row, column, std::string());
    const QLocale locale = QLocale::system();
    QString text;
    if (flags & VAR_DATEVALUEONLY) text = locale.toString(value.date(), QLocale::ShortFormat);
    else if (flags & VAR_TIMEVALUEONLY) text = locale.toString(value.time(), QLocale::ShortFormat);
    else text = locale.toString(value, QLocale::ShortFormat);
    return SetItemText(row, column, text.toStdString());
}

BOOL CReportCtrl::DeleteItem(int row, BOOL selectNext) {
    if (!ValidRow(row)) return FALSE;
    // Text typed in another row is committed, but text typed in the row to be deleted is dropped.
    // After the removal the index names the row that followed; when the last row goes, selectNext
    // selects nothing.
    EndEdit(row != editRow_);
    Table()->removeRow(row);
    records_.erase(records_.begin() + row);
    if (selectNext && ValidRow(row)) SetItemStates(row, RC_ITEM_SELECTED);
    return TRUE;
}

int CReportCtrl::DeleteAllItems(DWORD states) {
    EndEdit(false);
    if (!Table()) return 0;
    Table()->setUpdatesEnabled(false);
    int deleted = 0;
    if (states & RC_ITEM_ALL) {
        deleted = GetItemCount();
        Table()->setRowCount(0);
        records_.clear();
    } else {
        // From the bottom up, so that a removal does not shift the rows still to be examined.
        for (int row = GetItemCount() - 1; row >= 0; --row)
            if (ExamItemStates(row, states)) {
                Table()->removeRow(row);
                records_.erase(records_.begin() + row);
                ++deleted;
            }
    }
    Table()->setUpdatesEnabled(true);
    return deleted;
}

BOOL CReportCtrl::SetItemData(int row, std::uint32_t data) {
    if (!ValidRow(row)) return FALSE;
    records_[static_cast<size_t>(row)]->userData = data;
    return TRUE;
}

std::uint32_t CReportCtrl::GetItemData(int row) const {
    return ValidRow(row) ? records_[static_cast<size_t>(row)]->userData : 0;
}

CReportCtrl::Snapshot CReportCtrl::TakeSnapshot(int row) const {
    Snapshot s;
    s.states = GetItemStates(row);
    for (int c = 0; c < GetColumnCount(); ++c) {
        s.texts.push_back(GetItemText(row, c));
        s.images.push_back(GetItemImage(row, c));
    }
    return s;
}

// Goes through SetCellText, so a sort mark just set by SortItems survives. The saved states hold
// one bit of each pair, such as selected or unselected, so SetState clears as well as sets.
void CReportCtrl::RestoreSnapshot(int row, const Snapshot& s) {
    for (int c = 0; c < GetColumnCount() && c < static_cast<int>(s.texts.size()); ++c) {
        SetCellText(row, c, s.texts[static_cast<size_t>(c)]);
        SetItemImage(row, c, s.images[static_cast<size_t>(c)]);
    }
    SetState(row, static_cast<DWORD>(s.states));
}

// target is the row's final index, counted after its removal. With A B C D, moving 0 to 2 first
// leaves B C D, and inserting at 2 gives B C A D. Targets out of range are pulled to the first or
// last row.
BOOL CReportCtrl::MoveItem(int row, int target) {
    if (!ValidRow(row)) return FALSE;
    EndEdit(true);
    target = std::clamp(target, 0, GetItemCount() - 1);
    if (target == row) return TRUE;
    ClearSortState();
    Snapshot s = TakeSnapshot(row);
    // Moved out before the erase below, which would otherwise destroy the colours and user data.
    s.record = std::move(records_[static_cast<size_t>(row)]);
    Table()->removeRow(row);
    records_.erase(records_.begin() + row);
    Table()->insertRow(target);
    records_.insert(records_.begin() + target, std::move(s.record));
    for (int c = 0; c < GetColumnCount(); ++c) SetCellText(target, c, std::string());
    RestoreSnapshot(target, s);
    return TRUE;
}

BOOL CReportCtrl::SwapItems(int row1, int row2) {
    EndEdit(true);
    if (!ValidRow(row1) || !ValidRow(row2) || row1 == row2) return FALSE;
    ClearSortState();
    // Both rows are copied before either is overwritten; the records then change places as whole
    // pointers, so colours and user data follow the texts.
    Snapshot a = TakeSnapshot(row1), b = TakeSnapshot(row2);
    RestoreSnapshot(row1, b);
    RestoreSnapshot(row2, a);
    std::swap(records_[static_cast<size_t>(row1)], records_[static_cast<size_t>(row2)]);
    return TRUE;
}

// ---- columns and header ---------------------------------------------------------------

int CReportCtrl::InsertColumn(int column, const std::string& heading, int format, int width) {
    if (!Table() || column < 0) return -1;
    column = std::min(column, GetColumnCount());
    Table()->insertColumn(column);
    auto* header = new QTableWidgetItem(QString::fromStdString(heading));
    header->setTextAlignment(static_cast<int>(AlignmentOf(format) | Qt::AlignVCenter));
    // Kept so that SetCellText can align new cells and StartEdit the line edit. The header item
    // must be in place before the row loop below, where SetCellText reads it.
    header->setData(Qt::UserRole, format);
    Table()->setHorizontalHeaderItem(column, header);
    if (width >= 0) Table()->setColumnWidth(column, width);
    // These two lists and the colours in each record have one entry per column and must grow with
    // the table, or later columns would read their neighbour's settings.
    headerImage_.insert(headerImage_.begin() + column, -1);
    headerImageLeft_.insert(headerImageLeft_.begin() + column, false);
    for (int row = 0; row < GetItemCount(); ++row) {
        ReportRowRecord& r = *records_[static_cast<size_t>(row)];
        r.textColors.insert(r.textColors.begin() + column, GetSysColor(COLOR_WINDOWTEXT));
        r.bkColors.insert(r.bkColors.begin() + column, GetSysColor(COLOR_WINDOW));
        SetCellText(row, column, std::string());
        Table()->item(row, column)->setData(kImageRole, -1);
    }
    return column;
}

BOOL CReportCtrl::DeleteColumn(int column) {
    if (!ValidColumn(column)) return FALSE;
    if (editColumn_ >= 0) EndEdit(true);
    Table()->removeColumn(column);
    headerImage_.erase(headerImage_.begin() + column);
    headerImageLeft_.erase(headerImageLeft_.begin() + column);
    for (auto& r : records_) {
        r->textColors.erase(r->textColors.begin() + column);
        r->bkColors.erase(r->bkColors.begin() + column);
    }
    return TRUE;
}

int CReportCtrl::DeleteAllColumns() {
    int n = 0;
    while (GetColumnCount() > 0 && DeleteColumn(0)) ++n;
    return n;
}

// Replaces everything, rows included. "Name,80;Size,60,2;Note" gives Name 80 wide and
// left-aligned, Size 60 wide and right-aligned, and Note with the default width of 100,
// left-aligned. Empty pieces are skipped and do not count, so a width must be written before an
// alignment can be. True means at least one column was added.
BOOL CReportCtrl::SetColumnHeader(const std::string& spec) {
    DeleteAllItems();
    DeleteAllColumns();
    EndEdit(false);
    auto split = [](const std::string& s, char sep) {
        std::vector<std::string> pieces;
        size_t start = 0;
        while (start <= s.size()) {
            size_t end = s.find(sep, start);
            if (end == std::string::npos) end = s.size();
            if (end > start) pieces.push_back(s.substr(start, end - start));
            start = end + 1;
        }
        return pieces;
    };
    bool added = false;
    for (const std::string& column : split(spec, ';')) {
        std::vector<std::string> p = split(column, ',');
        if (p.empty()) continue;
        const int width = p.size() > 1 ? std::atoi(p[1].c_str()) : 100;
        const int align = p.size() > 2 ? std::atoi(p[2].c_str()) : 0;
        const int format = align == 1 ? LVCFMT_CENTER : align == 2 ? LVCFMT_RIGHT : LVCFMT_LEFT;
        if (InsertColumn(GetColumnCount(), p[0], format, width) >= 0) added = true;
    }
    return added;
}

std::string CReportCtrl::GetHeaderText(int column) const {
    if (!ValidColumn(column)) return {};
    const QTableWidgetItem* h = Table()->horizontalHeaderItem(column);
    return h ? h->text().left(255).toStdString() : std::string();
}

BOOL CReportCtrl::SetHeaderText(int column, const std::string& text) {
    if (!ValidColumn(column)) return FALSE;
    QTableWidgetItem* h = Table()->horizontalHeaderItem(column);
    if (!h) return FALSE;
    h->setText(QString::fromStdString(text));
    return TRUE;
}

// Without header images of its own, the header takes a copy of the row images. A left image
// becomes the item's icon, drawn by Qt; for a right one the icon is cleared and ReportHeader
// paints it.
BOOL CReportCtrl::SetHeaderImage(int column, int image, bool leftSide) {
    if (!ValidColumn(column)) return FALSE;
    if (headerImages_.empty()) headerImages_ = rowImages_;
    headerImage_[static_cast<size_t>(column)] = image;
    headerImageLeft_[static_cast<size_t>(column)] = leftSide;
    QTableWidgetItem* h = Table()->horizontalHeaderItem(column);
    if (!h) return FALSE;
    const bool valid = image >= 0 && image < static_cast<int>(headerImages_.size());
    h->setIcon(valid && leftSide ? QIcon(headerImages_[static_cast<size_t>(image)]) : QIcon());
    Table()->horizontalHeader()->viewport()->update();
    return TRUE;
}

// The pointer leads into headerImages_, so it is good only until that list is replaced or cleared.
const QPixmap* CReportCtrl::HeaderImageOnRight(int column) const {
    if (!ValidColumn(column) || headerImageLeft_[static_cast<size_t>(column)]) return nullptr;
    const int image = headerImage_[static_cast<size_t>(column)];
    return image >= 0 && image < static_cast<int>(headerImages_.size()) ? &headerImages_[static_cast<size_t>(image)]
                                                                         : nullptr;
}

int CReportCtrl::GetHeaderImage(int column) const {
    return ValidColumn(column) ? headerImage_[static_cast<size_t>(column)] : -1;
}

void CReportCtrl::SetSortable(bool sortable) {
    if (!Table()) return;
    Table()->horizontalHeader()->setSectionsClickable(sortable);
    if (!sortable) ClearSortState();
    Table()->horizontalHeader()->viewport()->update();
}

bool CReportCtrl::IsSortable() const {
    return Table() && !Table()->horizontalHeader()->isHidden() && Table()->horizontalHeader()->sectionsClickable();
}

// ---- colours ---------------------------------------------------------------------------

void CReportCtrl::ColorCells(int row, int column, COLORREF color, bool text, bool redraw) {
    if (!Table()) return;
    if (color == CLR_NONE) color = GetSysColor(text ? COLOR_WINDOWTEXT : COLOR_WINDOW);
    auto set = [&](int r, int c) {
        auto& colors = text ? records_[static_cast<size_t>(r)]->textColors : records_[static_cast<size_t>(r)]->bkColors;
        colors[static_cast<size_t>(c)] = color;
    };
    // An index that is not valid stands for all: row -1 with column 2 colours the whole of column
    // 2, row 1 with column -1 the whole of row 1, and -1 for both every cell.
    const bool rowOk = ValidRow(row), columnOk = ValidColumn(column);
    for (int r = 0; r < GetItemCount(); ++r) {
        if (rowOk && r != row) continue;
        for (int c = 0; c < GetColumnCount(); ++c) {
            if (columnOk && c != column) continue;
            set(r, c);
        }
    }
    if (redraw) {
        Table()->viewport()->update();
        Table()->viewport()->repaint();
    }
}

void CReportCtrl::SetItemTextColor(int row, int column, COLORREF color, bool redraw) {
    ColorCells(row, column, color, true, redraw);
}
void CReportCtrl::SetItemBkColor(int row, int column, COLORREF color, bool redraw) {
    ColorCells(row, column, color, false, redraw);
}
COLORREF CReportCtrl::GetItemTextColor(int row, int column) const {
    if (!ValidRow(row) || !ValidColumn(column)) return 0;
    return records_[static_cast<size_t>(row)]->textColors[static_cast<size_t>(column)];
}
COLORREF CReportCtrl::GetItemBkColor(int row, int column) const {
    if (!ValidRow(row) || !ValidColumn(column)) return 0;
    return records_[static_cast<size_t>(row)]->bkColors[static_cast<size_t>(column)];
}

// ---- states ----------------------------------------------------------------------------

bool CReportCtrl::GetCheck(int row) const {
    if (!ValidRow(row) || !Table()->item(row, 0)) return false;
    return Table()->item(row, 0)->data(kCheckRole).toBool();
}

// Each pair of states contributes exactly one bit, so a caller can ask for the absence of a state
// as well as its presence. Zero comes back only for an invalid row.
int CReportCtrl::GetItemStates(int row) const {
    if (!ValidRow(row)) return 0;
    QTableWidget* t = Table();
    const bool selected = t->selectionModel()->isRowSelected(row, QModelIndex());
    const bool focused = t->currentIndex().isValid() && t->currentIndex().row() == row;
    return (selected ? RC_ITEM_SELECTED : RC_ITEM_UNSELECTED) | (GetCheck(row) ? RC_ITEM_CHECKED : RC_ITEM_UNCHECKED) |
           (focused ? RC_ITEM_FOCUSED : RC_ITEM_UNFOCUSED);
}

// All bits asked for must hold: selected and checked together need a row that is both. RC_ITEM_ALL
// matches any valid row, and 0 matches none.
bool CReportCtrl::ExamItemStates(int row, DWORD states) const {
    if (!ValidRow(row) || states == 0) return false;
    if (states & RC_ITEM_ALL) return true;
    return (static_cast<DWORD>(GetItemStates(row)) & states) == states;
}

int CReportCtrl::GetItemCount(DWORD states) const {
    int n = 0;
    for (int row = 0; row < GetItemCount(); ++row)
        if (ExamItemStates(row, states)) ++n;
    return n;
}

int CReportCtrl::GetFirstItem(DWORD states, int after) const {
    // Starts just after the given row, so passing back the last result walks through all matches;
    // -1 or less starts at row 0.
    for (int row = std::max(after, -1) + 1; row < GetItemCount(); ++row)
        if (ExamItemStates(row, states)) return row;
    return -1;
}

int CReportCtrl::GetLastItem(DWORD states, int before) const {
    const int count = GetItemCount();
    if (before > count || before < 0) before = count;
    for (int row = before - 1; row >= 0; --row)
        if (ExamItemStates(row, states)) return row;
    return -1;
}

// Needs a valid row, and applies neither the single-check rule nor any message to the parent.
// States whose bits are not given stay as they are; if both bits of a pair are given, the later
// line wins. NoUpdate moves the focus without touching the selection.
void CReportCtrl::SetState(int row, DWORD states) {
    QTableWidget* t = Table();
    QItemSelectionModel* sel = t->selectionModel();
    const QModelIndex index = t->model()->index(row, 0);
    if (states & RC_ITEM_SELECTED) sel->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (states & RC_ITEM_UNSELECTED) sel->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    if (states & RC_ITEM_CHECKED) t->item(row, 0)->setData(kCheckRole, true);
    if (states & RC_ITEM_UNCHECKED) t->item(row, 0)->setData(kCheckRole, false);
    if (states & RC_ITEM_FOCUSED) sel->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    if ((states & RC_ITEM_UNFOCUSED) && t->currentIndex().row() == row)
        sel->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

BOOL CReportCtrl::SetItemStates(int row, DWORD states) {
    if (!ValidRow(row)) return FALSE;
    SetState(row, states);
    if (states & RC_ITEM_CHECKED) ApplySingleCheck(row);
    return TRUE;
}

int CReportCtrl::SetAllItemStates(DWORD oldStates, DWORD newStates) {
    int n = 0;
    for (int row = 0; row < GetItemCount(); ++row)
        if (ExamItemStates(row, oldStates) && SetItemStates(row, newStates)) ++n;
    return n;
}

void CReportCtrl::InvertItems(int type) {
    for (int row = 0; row < GetItemCount(); ++row) {
        const int s = GetItemStates(row);
        if (type == 0) SetState(row, (s & RC_ITEM_SELECTED) ? RC_ITEM_UNSELECTED : RC_ITEM_SELECTED);
        else if (type == 1) SetState(row, (s & RC_ITEM_CHECKED) ? RC_ITEM_UNCHECKED : RC_ITEM_CHECKED);
    }
}

BOOL CReportCtrl::SetCheck(int row, bool checked) {
    if (!ValidRow(row)) return FALSE;
    SetState(row, checked ? RC_ITEM_CHECKED : RC_ITEM_UNCHECKED);
    if (checked) ApplySingleCheck(row);
    return TRUE;
}

void CReportCtrl::ApplySingleCheck(int fromRow) {
    if (checkboxStyle_ != RC_CHKBOX_SINGLE) return;
    // SetCheckboxStyle passes -1 to keep the topmost check: with rows 2, 5 and 7 checked, 2 stays
    // and the loop clears 5 and 7.
    if (fromRow == -1) fromRow = GetFirstItem(RC_ITEM_CHECKED);
    if (!ValidRow(fromRow)) return;
    for (int row = fromRow + 1; row < GetItemCount(); ++row)
        if (GetCheck(row)) SetState(row, RC_ITEM_UNCHECKED);
}

// ---- behaviour switches ---------------------------------------------------------------

void CReportCtrl::SetCheckboxStyle(int style) {
    if (style < RC_CHKBOX_NONE || style > RC_CHKBOX_DISABLED) return;
    EndEdit(true);
    // Set before ApplySingleCheck, which does nothing unless the single style is already in force.
    checkboxStyle_ = style;
    ApplySingleCheck(-1);
    SetExtendedStyle(style == RC_CHKBOX_NONE ? exStyle_ & ~LVS_EX_CHECKBOXES : exStyle_ | LVS_EX_CHECKBOXES);
}

void CReportCtrl::SetGridLines(bool on) {
    SetExtendedStyle(on ? exStyle_ | LVS_EX_GRIDLINES : exStyle_ & ~LVS_EX_GRIDLINES);
}

void CReportCtrl::SetEditable(bool editable) {
    // Must come before editable_ is cleared: IsEditing tests that flag, so afterwards EndEdit
    // would return at once and leave the line edit open with its text uncommitted.
    if (!editable) EndEdit(true);
    editable_ = editable;
}

// Null turns separators off. An empty text is a separator too and matches empty cells.
void CReportCtrl::SetSortSeparator(const char* text) {
    separator_ = text ? std::make_unique<std::string>(text) : nullptr;
}

// ---- images ----------------------------------------------------------------------------

BOOL CReportCtrl::SetImageList(const QPixmap& strip, COLORREF mask) {
    rowImages_ = SplitStrip(strip, mask);
    if (Table()) Table()->setIconSize(QSize(16, 16));
    return !rowImages_.empty();
}

BOOL CReportCtrl::SetImageList(const std::string& bitmapFile, COLORREF mask) {
    QPixmap strip;
    if (!strip.load(QString::fromStdString(bitmapFile))) return FALSE;
    return SetImageList(strip, mask);
}

BOOL CReportCtrl::SetHeaderImageList(const QPixmap& strip, COLORREF mask) {
    headerImages_ = SplitStrip(strip, mask);
    return !headerImages_.empty();
}

BOOL CReportCtrl::SetItemImage(int row, int column, int image) {
    if (!ValidRow(row) || !ValidColumn(column)) return FALSE;
    QTableWidgetItem* item = Table()->item(row, column);
    item->setData(kImageRole, image);
    const bool valid = image >= 0 && image < static_cast<int>(rowImages_.size());
    item->setIcon(valid ? QIcon(rowImages_[static_cast<size_t>(image)]) : QIcon());
    return TRUE;
}

int CReportCtrl::GetItemImage(int row, int column) const {
    if (!ValidRow(row) || !ValidColumn(column)) return -1;
    const QTableWidgetItem* item = Table()->item(row, column);
    return item ? item->data(kImageRole).toInt() : -1;
}

// ---- sorting ---------------------------------------------------------------------------

bool CReportCtrl::ParseHex(const std::string& text, std::uint32_t* value) {
    if (text.empty()) return false;
    const char* p = text.c_str();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // A second sign or a blank after the sign is no number.
    if (*p == '+' || *p == '-' || *p == ' ' || (*p >= '\t' && *p <= '\r')) return false;
    char* end = nullptr;
    // strtoull sets errno on overflow but never resets it, so an older ERANGE would be mistaken
    // for this call's.
    errno = 0;
    const unsigned long long magnitude = std::strtoull(p, &end, 16);
    if (end == p || *end != '\0') return false;
    // As a 32-bit strtoul: overflow gives the largest value, a sign negates.
    if (errno == ERANGE || magnitude > 0xFFFFFFFFull) *value = 0xFFFFFFFFu;
    else *value = negative ? static_cast<std::uint32_t>(0u - static_cast<std::uint32_t>(magnitude))
                           : static_cast<std::uint32_t>(magnitude);
    return true;
}

// Both texts must read as the same kind, tried in the order hexadecimal, decimal, date, plain
// text. "10" and "9" compare as 16 and 9; "1.5" and "10" as decimals, since the first is no
// hexadecimal number; "Add" and "Bee" as 2781 and 3054. Plain text goes by byte value, so "Zoo"
// comes before "apple".
int CReportCtrl::CompareTexts(const std::string& a, const std::string& b) {
    std::uint32_t ha, hb;
    if (ParseHex(a, &ha) && ParseHex(b, &hb)) return Sign(ha, hb);
    double da, db;
    if (ParseDouble(a, &da) && ParseDouble(b, &db)) return Sign(da, db);
    QDateTime ta, tb;
    if (ParseDate(a, &ta) && ParseDate(b, &tb)) return Sign(ta, tb);
    const int c = std::strcmp(a.c_str(), b.c_str());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void CReportCtrl::SortItems(int column, bool ascending) {
    // Must precede the sort mark, since a committed edit clears it through ClearSortState.
    EndEdit(true);
    if (!ValidColumn(column) || !IsSortable()) return;
    sortedColumn_ = column;
    sortAscending_ = ascending;
    Table()->horizontalHeader()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    Table()->horizontalHeader()->setSortIndicatorShown(true);
    int first = 0;
    // Separator rows stay in place and each block between them is sorted on its own. With 7 rows
    // and a separator at 3, rows 0 to 2 are sorted, then 4 to 6; a separator at 0 makes the range
    // 0 to -1, which SortRange skips.
    for (;;) {
        int separator = -1;
        if (separator_)
            for (int row = first; row < GetItemCount(); ++row)
                if (GetItemText(row, column) == *separator_) {
                    separator = row;
                    break;
                }
        SortRange(first, separator < 0 ? GetItemCount() - 1 : separator - 1, column, ascending);
        if (separator < 0) break;
        first = separator + 1;
    }
    Notify(WM_REPORT_SORTED, static_cast<WPARAM>(column), ascending ? 1 : 0);
}

// Works out the new order on row numbers first and touches the table only afterwards. Texts are
// read once and looked up by row number, so the vector covers the whole list though only first to
// last are filled. Rows with equal texts may change places.
void CReportCtrl::SortRange(int first, int last, int column, bool ascending) {
    if (first >= last || !ValidRow(first) || !ValidRow(last)) return;
    std::vector<int> order;
    for (int row = first; row <= last; ++row) order.push_back(row);
    std::vector<std::string> texts(static_cast<size_t>(GetItemCount()));
    for (int row = first; row <= last; ++row) texts[static_cast<size_t>(row)] = GetItemText(row, column);
    auto compare = [&](int a, int b) { return CompareTexts(texts[static_cast<size_t>(a)], texts[static_cast<size_t>(b)]); };

    // The classic middle-pivot quicksort over the row indices.
    auto quicksort = [&](auto&& self, int lo, int hi) -> void {
        // The pivot is a row number, not a position, so swaps do not change it. Ascending with
        // "3", "1", "2" in rows 0 to 2, the pivot is row 1; the first pass gives 1 0 2, then the
        // right part 0 2 is swapped, and the order ends as 1 2 0.
        const int pivot = order[static_cast<size_t>((lo + hi) / 2)];
        int i = lo, j = hi;
        do {
            if (ascending) {
                while (compare(order[static_cast<size_t>(i)], pivot) < 0) ++i;
                while (compare(order[static_cast<size_t>(j)], pivot) > 0) --j;
            } else {
                while (compare(order[static_cast<size_t>(i)], pivot) > 0) ++i;
                while (compare(order[static_cast<size_t>(j)], pivot) < 0) --j;
            }
            if (i <= j) {
                if (i != j) std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (lo < j) self(self, lo, j);
        if (i < hi) self(self, i, hi);
    };
    quicksort(quicksort, 0, static_cast<int>(order.size()) - 1);

    // All rows are copied out before any is written, because a written row may be the source of a
    // later one. Taking the records leaves null pointers in records_ until the loop below, so
    // nothing that reads a record, painting included, may run in between.
    std::vector<Snapshot> snapshots;
    for (int row : order) {
        snapshots.push_back(TakeSnapshot(row));
        snapshots.back().record = std::move(records_[static_cast<size_t>(row)]);
    }
    for (size_t k = 0; k < snapshots.size(); ++k) {
        const int row = first + static_cast<int>(k);
        records_[static_cast<size_t>(row)] = std::move(snapshots[k].record);
        RestoreSnapshot(row, snapshots[k]);
    }
}

// ---- editing -----------------------------------------------------------------------------

bool CReportCtrl::IsEditing() const { return editable_ && ValidRow(editRow_) && ValidColumn(editColumn_); }

void CReportCtrl::SelectOnly(int row) {
    Table()->clearSelection();
    SetState(row, RC_ITEM_SELECTED | RC_ITEM_FOCUSED);
}

BOOL CReportCtrl::StartEdit(int row, int column) {
    if (!editable_ || !ValidRow(row) || !ValidColumn(column)) return FALSE;
    if (row == editRow_ && column == editColumn_ && IsEditing()) return TRUE;
    EndEdit(true);
    editRow_ = row;
    editColumn_ = column;
    SelectOnly(row);

    QTableWidget* t = Table();
    int align = 0;
    if (const QTableWidgetItem* h = t->horizontalHeaderItem(column)) {
        const int format = h->data(Qt::UserRole).toInt();
        align = format == LVCFMT_CENTER ? 1 : format == LVCFMT_RIGHT ? 2 : 0;
    }
    if (!editor_) {
        editor_ = new QLineEdit(t->viewport());  // a child of the table, going with it
        editor_->setFrame(true);
        editor_->installEventFilter(new EditorKeys(this, editor_));
    }
    // The one editor takes each column's alignment in place.
    editor_->setAlignment(align == 1 ? Qt::AlignHCenter : align == 2 ? Qt::AlignRight : Qt::AlignLeft);
    editor_->setFont(t->font());
    QRect r = t->visualRect(t->model()->index(row, column));
    // Leaves the 16-pixel icon visible: a cell starting at x = 100 gets an editor from 116 with
    // the right edge unchanged.
    if (column != 0 && !rowImages_.empty() && GetItemImage(row, column) >= 0) r.setLeft(r.left() + 16);
    editor_->setGeometry(r);
    editor_->setText(QString::fromStdString(GetItemText(row, column)));
    editor_->show();
    editor_->selectAll();
    editor_->setFocus();
    return TRUE;
}

BOOL CReportCtrl::EndEdit(bool commit) {
    if (!IsEditing()) return FALSE;
    const int row = editRow_, column = editColumn_;
    const std::string text = editor_ ? editor_->text().toStdString() : GetItemText(row, column);
    // Reset before Notify, so a handler that calls back, for example SetItemText, finds no running
    // edit and does not commit a second time.
    editRow_ = editColumn_ = -1;
    // Unchanged text is no commit: the sort mark stays and the parent hears nothing.
    if (commit && text != GetItemText(row, column)) {
        SetCellText(row, column, text);
        ClearSortState();
        Notify(WM_REPORT_EDITCOMMITTED, static_cast<WPARAM>(row), column);
    }
    if (editor_) editor_->hide();
    return TRUE;
}

BOOL CReportCtrl::PreTranslateMessage(MSG* msg) {
    if (msg->message != WM_KEYDOWN) return Window::PreTranslateMessage(msg);
    const UINT vk = static_cast<UINT>(msg->wParam);
    if (IsEditing()) {
        // Copied because EndEdit resets both members to -1 before StartEdit needs them.
        const int row = editRow_, column = editColumn_;
        switch (vk) {
        case VK_TAB:
            EndEdit(true);
            // Wraps within the same row: with 3 columns, Tab in column 2 goes to column 0.
            StartEdit(row, column + 1 < GetColumnCount() ? column + 1 : 0);
            return TRUE;
        case VK_RETURN: EndEdit(true); return TRUE;
        case VK_ESCAPE: EndEdit(false); return TRUE;
        case VK_UP:
        case VK_DOWN: {
            const int next = vk == VK_UP ? row - 1 : row + 1;
            // At the first or last row the edit stays open and the key goes on to the base class.
            if (!ValidRow(next)) break;
            EndEdit(true);
            StartEdit(next, column);
            Table()->scrollTo(Table()->model()->index(next, column));
            return TRUE;
        }
        default: break;
        }
    } else if (vk == VK_SPACE) {
        return TRUE;  // a check box changes by mouse only
    }
    return Window::PreTranslateMessage(msg);
}

// ---- mouse ---------------------------------------------------------------------------------

void CReportCtrl::MouseEvent(UINT msg, int row, int column, bool onCheckBox) {
    auto* table = static_cast<ReportTable*>(Table());
    // The earlier state is taken before EndEdit and Qt's handling change it. Qt selects and
    // focuses the pressed row, so read afterwards a first click would look like one on a row
    // already selected and open the editor at once.
    const bool wasChecked = GetCheck(row);
    const bool wasEditing = IsEditing();
    const bool left = msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK;
    const bool wasSelectedFocused =
        left && ValidRow(row) && (GetItemStates(row) & (RC_ITEM_SELECTED | RC_ITEM_FOCUSED)) == (RC_ITEM_SELECTED | RC_ITEM_FOCUSED);
    EndEdit(true);
    if (table->pending_) table->BaseMouse(table->pending_, table->pendingDouble_);
    // The list itself toggles a check box that is clicked.
    if (ValidRow(row) && onCheckBox && (exStyle_ & LVS_EX_CHECKBOXES) && left)
        SetState(row, wasChecked ? RC_ITEM_UNCHECKED : RC_ITEM_CHECKED);
    const bool changed = CheckRule(row, wasChecked, GetCheck(row), msg);
    if (left && editable_ && !changed && !wasEditing && wasSelectedFocused) StartEdit(row, column);
}

// Compares the mark before and after the press. The disabled style puts the old mark back without
// telling the parent; otherwise the row becomes the only selected one and the parent gets its
// index. True in both cases keeps MouseEvent from starting an edit.
bool CReportCtrl::CheckRule(int row, bool wasChecked, bool isChecked, UINT mouseMsg) {
    if (!ValidRow(row) || checkboxStyle_ == RC_CHKBOX_NONE || wasChecked == isChecked) return false;
    if (checkboxStyle_ == RC_CHKBOX_DISABLED) {
        SetState(row, wasChecked ? RC_ITEM_CHECKED : RC_ITEM_UNCHECKED);
        return true;
    }
    if (checkboxStyle_ == RC_CHKBOX_SINGLE && isChecked) {
        // Clears every mark, the pressed one included, and then sets that one again, so exactly
        // one remains. Unchecking the sole marked row skips this and leaves none.
        for (int r = 0; r < GetItemCount(); ++r)
            if (GetCheck(r)) SetState(r, RC_ITEM_UNCHECKED);
        SetState(row, RC_ITEM_CHECKED);
    }
    SelectOnly(row);
    Notify(WM_REPORT_CHECKCHANGED, static_cast<WPARAM>(row), static_cast<LPARAM>(mouseMsg));
    return true;
}
