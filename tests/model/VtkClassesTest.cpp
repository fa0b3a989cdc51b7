// Every VTK subclass of the program knows its own type: IsA answers its name
// and SafeDownCast finds it (and refuses a plain object of its base). Those
// that keep their base class's name report and make the base class.
#include "collision/CollDisplayAssembly.h"
#include "core/MotionTransform.h"
#include "core/ToothLocalFrame.h"
#include "core/vtkPolyDataMethod.h"
#include "model/DentalArchAssembly.h"
#include "model/JawAssembly.h"
#include "model/ToothActor.h"
#include "model/ToothMeshPolyData.h"
#include "model/ToothRoot.h"
#include "scene/ArrowActor.h"
#include "scene/TextLabelFollower.h"
#include "scene/vtkMyWin32OpenGLRenderWindow.h"
#include "scene/vtkMyWin32RenderWindowInteractor.h"

#include <gtest/gtest.h>
#include <vtkSmartPointer.h>

#include <functional>
#include <sstream>
#include <string>

namespace {

using Object = vtkSmartPointer<vtkObjectBase>;

// Holds one class's checks with its type erased: the functions close over the concrete class, so a
// single loop in the test can handle classes that share only vtkObjectBase.
struct VtkClassRow {
    std::string name;      // the class's own name
    std::string reported;  // what GetClassName answers
    std::function<Object()> make;
    std::function<Object()> makeBase;
    std::function<bool(vtkObjectBase*)> downCasts;  // SafeDownCast gives the object back
    // Needs an object that is a T, since the cast result is used without a test; the test hands it
    // what make returned.
    std::function<Object(vtkObjectBase*)> newInstance;
};

// T must have New, SafeDownCast and a Superclass that can itself be made with New. Object::Take
// adopts the reference New and NewInstance return, so the object is freed with its last smart
// pointer.
template <class T>
VtkClassRow RowOf(const char* name, const char* reported) {
    // The values follow the field order of VtkClassRow. In the cast check, o != nullptr matters
    // because a null o would cast to null and compare equal.
    return {name,
            reported,
            [] { return Object::Take(T::New()); },
            [] { return Object::Take(T::Superclass::New()); },
            [](vtkObjectBase* o) { return static_cast<vtkObjectBase*>(T::SafeDownCast(o)) == o && o != nullptr; },
            [](vtkObjectBase* o) { return Object::Take(T::SafeDownCast(o)->NewInstance()); }};
}

// Where the two names differ, the class reports its base's name, and the test then expects
// NewInstance to make that base.
std::vector<VtkClassRow> Rows() {
    return {
        RowOf<MotionTransform>("MotionTransform", "vtkTransform"),
        RowOf<ToothLocalFrame>("ToothLocalFrame", "vtkTransform"),
        RowOf<vtkPolyDataMethod>("vtkPolyDataMethod", "vtkCellLocator"),
        RowOf<ArrowActor>("ArrowActor", "vtkOpenGLActor"),
        RowOf<TextLabelFollower>("TextLabelFollower", "vtkFollower"),
        RowOf<vtkMyWin32OpenGLRenderWindow>("vtkMyWin32OpenGLRenderWindow", "vtkMyWin32OpenGLRenderWindow"),
        RowOf<vtkMyWin32RenderWindowInteractor>("vtkMyWin32RenderWindowInteractor",
                                                "vtkMyWin32RenderWindowInteractor"),
        RowOf<CollDisplayAssembly>("CollDisplayAssembly", "vtkAssembly"),
        RowOf<JawAssembly>("JawAssembly", "vtkAssembly"),
        RowOf<DentalArchAssembly>("DentalArchAssembly", "vtkAssembly"),
        RowOf<ToothActor>("ToothActor", "ToothActor"),
        RowOf<ToothRoot>("ToothRoot", "ToothRoot"),
        RowOf<ToothRootAssembly>("ToothRootAssembly", "ToothRootAssembly"),
        RowOf<ToothMeshPolyData>("ToothMeshPolyData", "ToothMeshPolyData"),
    };
}

}  // namespace

TEST(VtkClasses, KnowTheirOwnTypeAndReportTheirClassName) {
    for (const VtkClassRow& row : Rows()) {
        SCOPED_TRACE(row.name);
        const Object object = row.make();
        EXPECT_TRUE(object->IsA(row.name.c_str()));
        EXPECT_EQ(std::string(object->GetClassName()), row.reported);
        EXPECT_TRUE(row.downCasts(object));
        // The temporary base object lives until the end of the full expression, long enough for
        // the cast to be tried on it.
        EXPECT_FALSE(row.downCasts(row.makeBase()));
        // A new instance is of the class reported.
        const Object other = row.newInstance(object);
        // The lines below dereference the new object, so a null one ends the whole test, and the
        // rows after it are not run.
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(std::string(other->GetClassName()), row.reported);
        // For MotionTransform the new object is a plain vtkTransform, so both sides are false; for
        // ToothActor both are true.
        EXPECT_EQ(other->IsA(row.name.c_str()) != 0, row.reported == row.name);
        std::ostringstream printed;
        object->Print(printed);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(printed.str().rfind(row.reported + " (", 0), 0u) << printed.str().substr(0, 80);
    }
}
