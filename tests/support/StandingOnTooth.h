// What stands on a tooth (an attachment, a pin, a point marker) and the
// contacts, read the same way before and after a path moves the tooth: a
// path that takes them along leaves them where they were on the crown, and
// the contacts shown are those a detection finds for the new pose.
#pragma once

#include "app/IPanelCaseParts.h"
#include "app/PlanningCase.h"
#include "collision/CollMouthType.h"
#include "core/VectorTypes.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "model/ToothDataFile.h"
#include "model/ToothPinSet.h"
#include "model/ToothPointMarkers.h"
#include "support/FacingTriangle.h"
#include "treatment/ToothButtonActor.h"
#include "treatment/ToothButtonCollection.h"

#include <gtest/gtest.h>

#include <vtkMapper.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkOpenGLActor.h>
#include <vtkPolyData.h>
#include <vtkTransform.h>

#include <algorithm>
#include <tuple>
#include <vector>

namespace standing {

// Where an attachment, a pin and a point marker stand, in the coordinates of
// the tooth they stand on: a move that takes them along leaves these as they were.
struct Standing {
    Vector3d item, pin, marker;
};

inline Vector3d ToTooth(ToothActor* tooth, const double world[3]) {
    double local[3];
    tooth->GetWorldTransformRef(true)->TransformPoint(world, local);
    return Vector3d(local[0], local[1], local[2]);
}

// items: the collection the tooth's item is in (null: the case's item collection).
inline Standing StandingOn(PlanningCase& openCase, ToothActor* tooth, IToothButtonCollection* items = nullptr) {
    Standing s;
    const int slot = tooth->GetToothNumber();
    if (!items) items = openCase.GetToothItemCollection();
    // Where the item is drawn, not where the collection would work it out.
    auto* collection = dynamic_cast<ToothButtonCollection*>(items);
    ToothButtonActor* item = collection ? collection->GetAttachment(slot, 0) : nullptr;
    EXPECT_NE(item, nullptr);
    s.item = item ? ToTooth(tooth, item->GetCenter()) : Vector3d(1e9, 1e9, 1e9);
    const float* pin = openCase.GetToothDataFile()->GetPinSet()->GetWorldPin(slot, 0);
    const double pinStart[3] = {pin[0], pin[1], pin[2]};
    s.pin = ToTooth(tooth, pinStart);
    vtkOpenGLActor* marker = openCase.GetPointMarkers()->GetMarker(slot, 0);
    s.marker = marker ? ToTooth(tooth, marker->GetPosition()) : Vector3d(1e9, 1e9, 1e9);
    return s;
}

// The nearest crown point's distance from a point in the tooth's coordinates.
inline double DistanceToCrown(ToothActor* tooth, const Vector3d& local) {
    vtkPolyData* crown = vtkPolyData::SafeDownCast(tooth->GetMapper()->GetInput());
    double best = 1e9;
    for (vtkIdType i = 0; crown && i < crown->GetNumberOfPoints(); ++i) {
        double p[3];
        crown->GetPoint(i, p);
        best = std::min(best, (Vector3d(p[0], p[1], p[2]) - local).Length());
    }
    return best;
}

// An attachment on the tooth's outer face (unless it has an item already),
// a pin down its crown and a shown point marker (the tooth's first); fatal
// failures when one cannot be put.
inline void PutThingsOn(PlanningCase& openCase, ToothActor* tooth, bool withItem = true) {
    const int slot = tooth->GetToothNumber();
    Vector3d on;
    const int cell = fixtures::FacingTriangle(tooth, on);
    ASSERT_GE(cell, 0);
    if (withItem) {
        IToothButtonCollection* items = openCase.GetToothItemCollection();
        ASSERT_NE(items, nullptr);
        items->SetCurrentType(0);
        const double at[3] = {on.x, on.y, on.z};
        ASSERT_TRUE(items->PlaceTypedItem(at, cell, tooth, 0));
    }
    const float first[6] = {0, 0, 6, 0, 0, -2}, second[6] = {1, 0, 6, 1, 0, -2};
    ASSERT_TRUE(openCase.SetToothPins(slot, first, second));
    ToothPointMarkers* markers = openCase.GetPointMarkers();
    ASSERT_NE(markers, nullptr);
    if (!markers->GetMarker(slot, 0)) markers->AddPoint(slot, on);
    markers->SetShowPoints(true);
    ASSERT_NE(markers->GetMarker(slot, 0), nullptr);
    // Contacts within and between the arches detected, as with both contact displays on.
    CollMouthType* engine = openCase.Arch()->GetCollisionEngine();
    ASSERT_NE(engine, nullptr);
    engine->setIntraArch(true);
    engine->setInterArch(true);
    openCase.Arch()->RefreshCollisions(false);
}

using Contacts = std::vector<std::tuple<int, int, float>>;

inline Contacts ContactsShown(DentalArchAssembly* arch) {
    Contacts contacts;
    for (const CollPairType& pair : arch->GetCollisionEngine()->getPairs())
        contacts.emplace_back(pair.toothA, pair.toothB, pair.depth);
    return contacts;
}

// The contacts a detection finds for the poses the teeth hold now.
inline Contacts ContactsOfThePose(DentalArchAssembly* arch) {
    arch->RefreshCollisions(false);
    return ContactsShown(arch);
}

// After a path moved the tooth: it is drawn where its transforms put it,
// each of the three stands where it stood on its crown, and the contacts
// shown are those of the new pose, which differ from the contacts before
// (else the check would show nothing).
inline void ExpectFollowed(PlanningCase& openCase, ToothActor* tooth, const Standing& was,
                           const Contacts& contactsBefore, IToothButtonCollection* items = nullptr) {
    vtkNew<vtkMatrix4x4> drawn;
    tooth->GetMatrix(drawn);
    vtkMatrix4x4* pose = tooth->GetWorldTransformRef(false)->GetMatrix();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(drawn->GetElement(i / 4, i % 4), pose->GetElement(i / 4, i % 4), 1e-4);
    const Standing now = StandingOn(openCase, tooth, items);
    const struct {
        const char* what;
        Vector3d was, is;
    } followers[] = {{"attachment", was.item, now.item}, {"pin", was.pin, now.pin}, {"point marker", was.marker, now.marker}};
    for (const auto& f : followers)
        EXPECT_LT((f.is - f.was).Length(), 1e-3)
            << "the " << f.what << " stands " << DistanceToCrown(tooth, f.is) << " mm from the crown, "
            << DistanceToCrown(tooth, f.was) << " mm before the move";
    const Contacts shown = ContactsShown(openCase.Arch());
    const Contacts ofThePose = ContactsOfThePose(openCase.Arch());
    EXPECT_NE(ofThePose, contactsBefore) << "the move changes no contact";
    EXPECT_EQ(shown, ofThePose) << "the contacts shown are not those of the new pose";
}

}  // namespace standing
