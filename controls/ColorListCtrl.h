// CColorListCtrl: a report list with a fixed number of columns, its own
// background and text colour per cell, optional dotted grid lines and cell
// borders, and its own drawing of selected and focused rows.
#pragma once

#include "controls/ArchSpareMember.h"
#include "platform/window.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QTableWidget;

struct ColorListRow {
    std::uint32_t userData = 0;
    std::vector<COLORREF> bkColors;
    std::vector<COLORREF> textColors;
    int columnCount = 0;
};

class CColorListCtrl : public Window {
public:
    // How a row is drawn: 1 focused (active caption, outlined), 2 highlighted,
    // 3 cell colours, 4 list without the focus (inactive caption).
    enum class DrawKind { FocusChange, SelectionChange, Full };
    static int DrawStyle(DrawKind kind, bool listFocused, bool rowFocused, bool highlighted);

    explicit CColorListCtrl(int columns);
    ~CColorListCtrl() override;

    int GetColumnCount() const { return columns_; }
    // Both lists must have one entry per column and the percentages sum to 100.
    BOOL SetColumns(const std::vector<std::string>& names, const std::vector<std::uint8_t>& percentages);
    // The row index, or -1 unless there is one text per column.
    int AddItem(const std::vector<std::string>& texts, int position);
    int GetItemCount() const;
    std::string GetItemText(int row, int column) const;

    void SetCellBkColor(COLORREF color, int row, int column);
    void SetCellTextColor(COLORREF color, int row, int column);
    COLORREF GetCellBkColor(int row, int column) const;
    COLORREF GetCellTextColor(int row, int column) const;
    BOOL SetItemData(int row, std::uint32_t data);
    std::uint32_t GetItemData(int row) const;

    void SetGridLines(bool on);
    void SetCellBorders(bool on);
    void SetDottedFocus(bool on);
    bool GetGridLines() const { return gridLines_; }
    bool GetCellBorders() const { return cellBorders_; }
    bool GetDottedFocus() const { return dottedFocus_; }
    BOOL SelectItem(int row, bool select);
    void DeleteAllItems();

    QTableWidget* Table() const;

protected:
    QWidget* CreateWidget(QWidget* parent, bool topLevel) override;
    void OnDestroy() override;

private:
    friend class ColorListDelegate;
    friend class ColorListTable;
    const ColorListRow* Row(int row) const;
    void RepaintRow(int row);

    int columns_;
    bool gridLines_ = true;
    bool cellBorders_ = false;
    bool dottedFocus_ = true;
    bool painted_ = false;
    std::vector<std::unique_ptr<ColorListRow>> rows_;
};
