// CReportCtrl: a list that is always a report (table) with per-cell text and
// background colours, row records that follow their rows through sorting and
// moving, check-box styles, row and header images, sorting that recognises
// hexadecimal, decimal, date and text values, in-place cell editing, and
// notifications to the parent window:
//   0xA710 (row, mouse message)  a click changed a row's check state
//   0xA711 (column, ascending)   a sort finished
//   0xA712 (row, column)         an edit was committed with a changed text
#pragma once

#include "platform/window.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QLineEdit;
class QPixmap;
class QTableWidget;
class QDateTime;

constexpr UINT WM_REPORT_CHECKCHANGED = 0xA710;
constexpr UINT WM_REPORT_SORTED = 0xA711;
constexpr UINT WM_REPORT_EDITCOMMITTED = 0xA712;

// List-view style bits kept by the control.
constexpr DWORD LVS_REPORT = 0x0001;
constexpr DWORD LVS_EDITLABELS = 0x0200;
constexpr DWORD LVS_NOSCROLL = 0x2000;
constexpr DWORD LVS_TYPEMASK = 0x0003;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD LVS_EX_GRIDLINES = 0x01;
constexpr DWORD LVS_EX_CHECKBOXES = 0x04;
constexpr DWORD LVS_EX_FULLROWSELECT = 0x20;
constexpr DWORD LVS_EX_SUBITEMIMAGES = 0x02;
constexpr DWORD LVCFMT_LEFT = 0;
constexpr DWORD LVCFMT_RIGHT = 1;
constexpr DWORD LVCFMT_CENTER = 2;
constexpr DWORD VAR_TIMEVALUEONLY = 0x1;
constexpr DWORD VAR_DATEVALUEONLY = 0x2;

// Item-state flags of the state operations.
enum ReportItemStates {
    RC_ITEM_ALL = 1,
    RC_ITEM_SELECTED = 2,
    RC_ITEM_UNSELECTED = 4,
    RC_ITEM_CHECKED = 8,
    RC_ITEM_UNCHECKED = 16,
    RC_ITEM_FOCUSED = 32,
    RC_ITEM_UNFOCUSED = 64,
};

enum ReportCheckboxStyle { RC_CHKBOX_NONE = 0, RC_CHKBOX_NORMAL = 1, RC_CHKBOX_SINGLE = 2, RC_CHKBOX_DISABLED = 3 };

struct ReportRowRecord {
    std::uint32_t userData = 0;
    std::vector<COLORREF> textColors;
    std::vector<COLORREF> bkColors;
};

class CReportCtrl : public Window {
public:
    CReportCtrl();
    ~CReportCtrl() override;

    // Needs a parent; without a rectangle the control fills the parent's client area.
    BOOL Create(Window* parent, UINT id, const RECT* rect = nullptr, DWORD style = WS_BORDER);
    void ResizeToFitParent();

    // Window and extended styles: the report bits are always kept (see the rules in the .cpp).
    DWORD GetStyle() const { return style_; }
    void ModifyStyle(DWORD remove, DWORD add);
    DWORD GetExtendedStyle() const { return exStyle_; }
    void SetExtendedStyle(DWORD exStyle);

    // ---- rows and cells
    int GetItemCount() const;
    int InsertItem(int row, const std::string& text, int image = -1);
    int InsertItemTexts(int row, const std::vector<std::string>& texts);
    BOOL SetItemText(int row, int column, const std::string& text);
    std::string GetItemText(int row, int column) const;
    BOOL SetItemNumber(int row, int column, int value);
    BOOL SetItemNumber(int row, int column, unsigned value);
    BOOL SetItemNumber(int row, int column, char value);
    BOOL SetItemNumber(int row, int column, double value, int precision = -1);
    // Date-time in the user's locale; flags: 0 both, VAR_DATEVALUEONLY, VAR_TIMEVALUEONLY.
    BOOL SetItemDate(int row, int column, const QDateTime& value, DWORD flags = 0);
    BOOL DeleteItem(int row, BOOL selectNext = FALSE);
    int DeleteAllItems(DWORD states = RC_ITEM_ALL);
    BOOL SetItemData(int row, std::uint32_t data);
    std::uint32_t GetItemData(int row) const;
    BOOL MoveItem(int row, int target);
    BOOL MoveUp(int row, int count = 1) { return MoveItem(row, row - count); }
    BOOL MoveDown(int row, int count = 1) { return MoveItem(row, row + count); }
    BOOL MoveToTop(int row) { return MoveItem(row, 0); }
    BOOL MoveToBottom(int row) { return MoveItem(row, GetItemCount() - 1); }
    BOOL SwapItems(int row1, int row2);

    // ---- columns and header
    int InsertColumn(int column, const std::string& heading, int format = LVCFMT_LEFT, int width = -1);
    BOOL DeleteColumn(int column);
    int DeleteAllColumns();
    int GetColumnCount() const;
    // "heading,width,alignment;heading,..." (alignment 1 centred, 2 right).
    BOOL SetColumnHeader(const std::string& spec);
    std::string GetHeaderText(int column) const;
    BOOL SetHeaderText(int column, const std::string& text);
    BOOL SetHeaderImage(int column, int image, bool leftSide = false);
    int GetHeaderImage(int column) const;
    void SetSortable(bool sortable);
    bool IsSortable() const;

    // ---- colours: -1 for the system default; an invalid row or column means all
    void SetItemTextColor(int row = -1, int column = -1, COLORREF color = CLR_NONE, bool redraw = true);
    void SetItemBkColor(int row = -1, int column = -1, COLORREF color = CLR_NONE, bool redraw = true);
    COLORREF GetItemTextColor(int row, int column) const;
    COLORREF GetItemBkColor(int row, int column) const;

    // ---- states
    int GetItemStates(int row) const;
    bool ExamItemStates(int row, DWORD states) const;
    int GetItemCount(DWORD states) const;
    int GetFirstItem(DWORD states, int after = -1) const;
    int GetLastItem(DWORD states, int before = -1) const;
    BOOL SetItemStates(int row, DWORD states);
    int SetAllItemStates(DWORD oldStates, DWORD newStates);
    void InvertItems(int type);  // 0 selection, 1 check
    BOOL SetCheck(int row, bool checked = true);
    bool GetCheck(int row) const;

    // ---- behaviour
    void SetCheckboxStyle(int style);
    int GetCheckboxStyle() const { return checkboxStyle_; }
    void SetGridLines(bool on = true);
    void SetEditable(bool editable = true);
    bool IsEditable() const { return editable_; }
    void SetSortSeparator(const char* text);
    const char* GetSortSeparator() const { return separator_ ? separator_->c_str() : nullptr; }

    // ---- images: a strip of 16-pixel images; the mask colour shows as transparent
    BOOL SetImageList(const QPixmap& strip, COLORREF mask);
    BOOL SetImageList(const std::string& bitmapFile, COLORREF mask);
    BOOL SetHeaderImageList(const QPixmap& strip, COLORREF mask);
    BOOL SetItemImage(int row, int column, int image);
    int GetItemImage(int row, int column) const;

    // ---- sorting and editing
    void SortItems(int column, bool ascending = true);
    int GetSortedColumn() const { return sortedColumn_; }
    bool IsSortAscending() const { return sortAscending_; }
    BOOL StartEdit(int row, int column);
    BOOL EndEdit(bool commit = true);
    bool IsEditing() const;
    int GetEditRow() const { return editRow_; }
    int GetEditColumn() const { return editColumn_; }
    QLineEdit* GetEditControl() const;

    // -1, 0 or 1 by the first rule both texts satisfy: hexadecimal, number,
    // date, text.
    static int CompareTexts(const std::string& a, const std::string& b);
    // 32-bit unsigned base-16 reading as a Windows strtoul gives it; false
    // unless the whole text is consumed.
    static bool ParseHex(const std::string& text, std::uint32_t* value);
    static std::string FormatReal(double value, int precision);

    // Keys while editing (Tab, Enter, Escape, Up, Down) and the space bar.
    BOOL PreTranslateMessage(MSG* msg) override;
    QTableWidget* Table() const;

protected:
    QWidget* CreateWidget(QWidget* parent, bool topLevel) override;
    void OnDestroy() override;

private:
    friend class ReportTable;
    friend class ReportDelegate;
    friend class ReportHeader;
    const QPixmap* HeaderImageOnRight(int column) const;
    struct Snapshot;

    bool ValidRow(int row) const { return row >= 0 && row < GetItemCount(); }
    bool ValidColumn(int column) const { return column >= 0 && column < GetColumnCount(); }
    void ClearSortState();
    void Notify(UINT msg, WPARAM wParam, LPARAM lParam);
    void MakeRecord(int row);
    Snapshot TakeSnapshot(int row) const;
    void RestoreSnapshot(int row, const Snapshot& s);
    void SortRange(int first, int last, int column, bool ascending);
    void SetState(int row, DWORD states);
    void ApplySingleCheck(int fromRow);
    bool CheckRule(int row, bool wasChecked, bool isChecked, UINT mouseMsg);
    void SelectOnly(int row);
    void MouseEvent(UINT msg, int row, int column, bool onCheckBox);
    void ColorCells(int row, int column, COLORREF color, bool text, bool redraw);
    void ApplyCheckboxes();
    void SetCellText(int row, int column, const std::string& text);

    std::unique_ptr<std::string> separator_;
    bool editable_ = false;
    int editRow_ = -1, editColumn_ = -1;
    int checkboxStyle_ = RC_CHKBOX_NORMAL;
    std::vector<QPixmap> rowImages_;
    std::vector<QPixmap> headerImages_;
    int sortedColumn_ = -1;
    bool sortAscending_ = true;
    DWORD style_ = 0;
    DWORD exStyle_ = LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES;
    std::vector<std::unique_ptr<ReportRowRecord>> records_;  // one per row
    std::vector<int> headerImage_;                           // per column, -1 none
    std::vector<bool> headerImageLeft_;
    QLineEdit* editor_ = nullptr;
};

