/*
 * A one-column list of names with tick boxes, of which at most one stays ticked. The choice itself
 * lives with the caller, who passes it in by reference: a press on a box is reported first,
 * through the callback or BoxPressed, and Ticked then settles the choice from the row's new state.
 */
#include "treatment/PlanTickList.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace treatmentdialogs {

namespace {
constexpr int kColumnWidth = 400;
}

PlanTickList::PlanTickList(QWidget* parent, int id, const char* heading, std::function<void(int)> boxPressed)
    : QTableWidget(parent), boxPressed_(std::move(boxPressed)) {
    setObjectName(QString::number(id));
    setColumnCount(1);
    setHorizontalHeaderLabels({QString::fromUtf8(heading)});
    setColumnWidth(0, kColumnWidth);
    horizontalHeader()->setSectionsMovable(true);  // header drag-and-drop
    verticalHeader()->hide();
    setShowGrid(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void PlanTickList::Fill(const std::vector<std::string>& names) {
    // Adding rows and setting ticks would send change notices for a list still being built, so
    // signals stay blocked until the function returns.
    const QSignalBlocker quiet(this);
    setRowCount(0);
    for (const std::string& name : names) {
        const int row = rowCount();
        insertRow(row);
        auto* entry = new QTableWidgetItem(QString::fromStdString(name));
        entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        entry->setCheckState(Qt::Unchecked);
        setItem(row, 0, entry);
    }
}

void PlanTickList::Ticked(int row, int& choice, std::string& planName) {
    QTableWidgetItem* entry = item(row, 0);
    if (!entry) return;
    if (entry->checkState() == Qt::Unchecked) {
        // However the box was unticked (a click, the space bar), a row
        // without its tick is no longer chosen.
        if (choice == row) choice = -1;
        return;
    }
    // The choice is set before the other rows are unticked, since each untick sends its own change
    // notice. If row 2 was chosen and row 5 is ticked, a nested call for row 2 finds the choice
    // already 5 and leaves it alone.
    choice = row;
    planName = entry->text().toStdString();
    for (int r = 0; r < rowCount(); ++r)
        if (r != row && item(r, 0) && item(r, 0)->checkState() != Qt::Unchecked)
            item(r, 0)->setCheckState(Qt::Unchecked);
}

void PlanTickList::BoxPressed(int row, int& choice) const {
    QTableWidgetItem* entry = item(row, 0);
    if (entry && entry->checkState() == Qt::Checked) choice = -1;
}

void PlanTickList::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid() && event->button() == Qt::LeftButton) {
        QStyleOptionViewItem option = viewOptions();
        option.rect = visualRect(index);
        // The view's general options know nothing of this row's box; without this feature the
        // style would give no rectangle for it.
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
        // Reported before the base class handles the press, so the callback still sees the old
        // tick state.
        if (box.contains(event->pos()) && boxPressed_) boxPressed_(index.row());
    }
    QTableWidget::mousePressEvent(event);
}

}  // namespace treatmentdialogs
