// The bookmark bar of the main view: a save button (id 100), one button per
// place of the upper jaw (ids 101-115, places 0-14) and of the lower jaw
// (ids 116-130), two labels naming the opening states while the pointer
// rests on their buttons, and the name a bookmark was given, shown beside
// its button while the pointer rests there. The overlay renderer creates, lays out, hit-tests
// and hovers it; the panel's dispatcher acts on its ids. A button is shown
// only while its place holds a bookmark and its jaw is shown.
#pragma once

#include "app/IPanelOverlayTools.h"
#include "scene/ImageButton.h"
#include "scene/OverlayToolInterfaces.h"

#include <vtkSmartPointer.h>

class BookmarkList;
class DentalArchAssembly;
class vtkMyTextActor;

class BookmarkDataManagerActors : public IBookmarkBarTool, public IPanelBookmarkBar {
public:
    static constexpr int kButtons = 31;
    static constexpr int kSaveId = 100;

    BookmarkDataManagerActors();
    ~BookmarkDataManagerActors() override;
    BookmarkDataManagerActors(const BookmarkDataManagerActors&) = delete;
    BookmarkDataManagerActors& operator=(const BookmarkDataManagerActors&) = delete;

    // ---- what the overlay renderer calls
    void SetOverlayRenderer(OverlayRenderer* renderer) override { overlay = renderer; }
    // Ids and pictures from the resource package; everything starts hidden.
    void LoadImages() override;
    void AddToRenderer(vtkRenderer* renderer) override;
    // Lays the bar out from an anchor in the overlay's world plane.
    void SetPosition(float x, float y, float z) override;
    // From the save button's upper left corner to the last lower button's
    // lower right corner; all 0 while the pictures are missing.
    void GetBounds(int rect[4]) override;
    int GetButtonCount() override { return kButtons; }
    ImageButton* GetButtons() override { return buttons; }
    // Shows the opening state's label while the pointer is on its button,
    // and a named bookmark's name beside its button.
    void UpdateHover(ImageButton* hovered) override;
    vtkMyTextActor* GetNameText() const;

    // ---- buttons
    void SetButtonVisible(int button, bool visible);
    // Only for a place the list holds.
    void ShowUpperButton(int place, bool visible);
    void ShowLowerButton(int place, bool visible);
    // The save button and the held places of each shown jaw; a hidden
    // jaw's places hidden.
    void ShowButtons(DentalArchAssembly* arch);
    void HideAll() override;
    void ShowOneJaw(bool upper);
    // The list whose bookmarks loaded onto this bar (BookmarkList::LoadAll).
    void SetBookmarkList(BookmarkList* list) { bookmarks = list; }
    BookmarkList* GetBookmarkList() const { return bookmarks; }
    ImageButton& GetLabel(int label) { return labels[label == 0 ? 0 : 1]; }

    // ---- what the working panel calls
    // The case's bookmarks, whose list loaded onto this bar; the bar takes
    // their arch model. Null at close lets go of both.
    void SetBookmarks(IBookmarkList* list) override;
    // Shown: the buttons of the case's arch model; hidden: everything.
    void SetVisible(bool visible) override;
    void ShowPlaceButton(int jaw, int place, bool visible) override;
    void FollowJaw(int jaw, bool shown) override;

private:
    ImageButton buttons[kButtons];
    BookmarkList* bookmarks = nullptr;       // the case's, not owned
    ImageButton labels[2];
    vtkSmartPointer<vtkMyTextActor> nameText;
    OverlayRenderer* overlay = nullptr;      // not owned
    int lastHoveredId = 0;
    DentalArchAssembly* arch = nullptr;      // the case's, not owned
    vtkRenderer* target = nullptr;           // where the name is drawn, not owned

    void ShowName(ImageButton* hovered);
};
