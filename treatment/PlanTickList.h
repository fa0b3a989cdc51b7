// The checkable plan lists of the plan dialogs: one column of file names, a
// tick box per row, at most one tick per list. A press on a row's tick box is
// reported before the press toggles it, as the list view's click notice comes
// before its change notice.
#pragma once

#include <QTableWidget>

#include <functional>
#include <string>
#include <vector>

namespace treatmentdialogs {

class PlanTickList : public QTableWidget {
public:
    // One column under the heading, 400 pixels wide, named by its control id.
    PlanTickList(QWidget* parent, int id, const char* heading, std::function<void(int)> boxPressed);

    // One unticked row per name, in the given order; no change notices.
    void Fill(const std::vector<std::string>& names);

    // The change notice of a row: a ticked row becomes the choice (its text
    // the plan name) and every other row is unticked; an unticked row that
    // was the choice leaves none.
    void Ticked(int row, int& choice, std::string& planName);
    // A press on the box of a ticked row is about to untick it: no choice.
    void BoxPressed(int row, int& choice) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::function<void(int)> boxPressed_;
};

}  // namespace treatmentdialogs
