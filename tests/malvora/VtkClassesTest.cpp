// Every VTK subclass of the program knows its own type: IsA answers its name
// and SafeDownCast finds it (and refuses a plain object of its base). Those
// that keep their base class's name report and make the base class. The
// table lives here, where every library is linked, and a class of the source
// tree without a row fails.
#include "collision/CollDisplayAssembly.h"
#include "core/MemoryManager.h"
#include "core/MotionTransform.h"
#include "core/ToothLocalFrame.h"
#include "core/vtkPolyDataMethod.h"
#include "gum/GumMapper.h"
#include "gum/GumLineInfo.h"
#include "model/ArchFormChart.h"
#include "model/AxisPointMarkerActor.h"
#include "model/ClinicalCrownMajorAxis.h"
#include "model/CrownRegionCutter.h"
#include "model/DentalArchAssembly.h"
#include "model/JawAssembly.h"
#include "model/JawBone.h"
#include "model/ToothActor.h"
#include "model/ToothMeshPolyData.h"
#include "model/ToothPinSet.h"
#include "model/ToothPointMarkers.h"
#include "model/ToothRoot.h"
#include "scene/ArrowActor.h"
#include "scene/AxesGlyphAssembly.h"
#include "scene/BackgroundRenderer.h"
#include "scene/BitmapImageActor.h"
#include "scene/CylinderActor.h"
#include "scene/MalvoraInteractorStyle.h"
#include "scene/OverlayRenderer.h"
#include "scene/OverlayTextMapper.h"
#include "scene/PathKeepingAssembly.h"
#include "scene/SceneRenderer.h"
#include "scene/SelectedToothRenderer.h"
#include "scene/TextLabelFollower.h"
#include "scene/ToothRenderer.h"
#include "scene/ViewCamera.h"
#include "scene/vtkMyAssembly.h"
#include "scene/vtkMyImageActor.h"
#include "scene/vtkMyOpenGLImageActor.h"
#include "scene/vtkMyOpenGLPolyDataMapper.h"
#include "scene/vtkMyTextActor.h"
#include "scene/vtkMyWin32OpenGLRenderWindow.h"
#include "scene/vtkMyWin32RenderWindowInteractor.h"
#include "treatment/BaseToothButton.h"
#include "treatment/MoveExtentInfo.h"
#include "treatment/ToothButtonActor.h"
#include "treatment/ToothButtonArrowActor.h"
#include "treatment/ToothButtonHandles.h"

#include <gtest/gtest.h>
#include <vtkSmartPointer.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Object = vtkSmartPointer<vtkObjectBase>;

// A row hides its class behind closures, so one loop can test classes that share nothing but
// vtkObjectBase. The closures capture nothing, and building a row creates no VTK object; each call
// of make or makeBase gives a fresh one.
struct VtkClassRow {
    std::string name;      // the class's own name
    // Equal to name for a class that reports itself, as with ToothActor. It differs for one that
    // keeps its base's name: ToothLocalFrame answers "vtkTransform". The first test also uses this
    // difference to decide which class NewInstance must give.
    std::string reported;  // what GetClassName answers
    std::function<Object()> make;
    std::function<Object()> makeBase;
    std::function<bool(vtkObjectBase*)> downCasts;  // SafeDownCast gives the object back
    // The argument must be a T: the result of SafeDownCast is dereferenced without a check, so the
    // test calls this only with an object from make.
    std::function<Object(vtkObjectBase*)> newInstance;
};

// T needs New, SafeDownCast and a Superclass typedef whose class has a New of its own. Both names
// are passed as text instead of being taken from T, so they stand as an independent expectation.
template <class T>
VtkClassRow RowOf(const char* name, const char* reported) {
    // New and NewInstance return an object that already carries one reference. Take adopts it,
    // where a plain smart pointer would add a second and the object would never be freed. The null
    // test in downCasts matters because SafeDownCast of null is null, which would otherwise count
    // as equal.
    return {name,
            reported,
            [] { return Object::Take(T::New()); },
            [] { return Object::Take(T::Superclass::New()); },
            [](vtkObjectBase* o) { return static_cast<vtkObjectBase*>(T::SafeDownCast(o)) == o && o != nullptr; },
            [](vtkObjectBase* o) { return Object::Take(T::SafeDownCast(o)->NewInstance()); }};
}

// A new class needs its row here, under the name its type macro is given, because the second test
// compares these names with the source text.
std::vector<VtkClassRow> Rows() {
    // Names are written without a namespace: gum::GumCuller is listed as "GumCuller", since the
    // search of the sources captures a single word.
    return {
        // core
        RowOf<MemoryManager>("MemoryManager", "MemoryManager"),
        RowOf<MotionTransform>("MotionTransform", "vtkTransform"),
        RowOf<ToothLocalFrame>("ToothLocalFrame", "vtkTransform"),
        RowOf<vtkPolyDataMethod>("vtkPolyDataMethod", "vtkCellLocator"),
        // scene
        RowOf<ArrowActor>("ArrowActor", "vtkOpenGLActor"),
        RowOf<AxesGlyphAssembly>("AxesGlyphAssembly", "vtkAssembly"),
        RowOf<PathKeepingAssembly>("PathKeepingAssembly", "vtkAssembly"),
        RowOf<BackgroundRenderer>("BackgroundRenderer", "BackgroundRenderer"),
        RowOf<BitmapImageActor>("BitmapImageActor", "BitmapImageActor"),
        RowOf<CylinderActor>("CylinderActor", "vtkOpenGLActor"),
        RowOf<MalvoraInteractorStyle>("MalvoraInteractorStyle", "MalvoraInteractorStyle"),
        RowOf<OverlayRenderer>("OverlayRenderer", "OverlayRenderer"),
        RowOf<OverlayTextMapper>("OverlayTextMapper", "OverlayTextMapper"),
        RowOf<SceneRenderer>("SceneRenderer", "SceneRenderer"),
        RowOf<SelectedToothRenderer>("SelectedToothRenderer", "SelectedToothRenderer"),
        RowOf<TextLabelFollower>("TextLabelFollower", "vtkFollower"),
        RowOf<ToothRenderer>("ToothRenderer", "ToothRenderer"),
        RowOf<ViewCamera>("ViewCamera", "ViewCamera"),
        RowOf<vtkMyAssembly>("vtkMyAssembly", "vtkMyAssembly"),
        RowOf<vtkMyImageActor>("vtkMyImageActor", "vtkMyImageActor"),
        RowOf<vtkMyOpenGLImageActor>("vtkMyOpenGLImageActor", "vtkMyOpenGLImageActor"),
        RowOf<vtkMyOpenGLPolyDataMapper>("vtkMyOpenGLPolyDataMapper", "vtkMyOpenGLPolyDataMapper"),
        RowOf<vtkMyTextActor>("vtkMyTextActor", "vtkMyTextActor"),
        RowOf<vtkMyWin32OpenGLRenderWindow>("vtkMyWin32OpenGLRenderWindow", "vtkMyWin32OpenGLRenderWindow"),
        RowOf<vtkMyWin32RenderWindowInteractor>("vtkMyWin32RenderWindowInteractor",
                                                "vtkMyWin32RenderWindowInteractor"),
        // collision
        RowOf<CollDisplayAssembly>("CollDisplayAssembly", "vtkAssembly"),
        // model
        RowOf<ArchFormChart>("ArchFormChart", "vtkOpenGLActor"),
        RowOf<AxisPointMarkerActor>("AxisPointMarkerActor", "vtkOpenGLActor"),
        RowOf<ClinicalCrownMajorAxis>("ClinicalCrownMajorAxis", "vtkAssembly"),
        RowOf<DentalArchAssembly>("DentalArchAssembly", "vtkAssembly"),
        RowOf<JawAssembly>("JawAssembly", "vtkAssembly"),
        RowOf<JawBoneActor>("JawBoneActor", "JawBoneActor"),
        RowOf<ToothActor>("ToothActor", "ToothActor"),
        RowOf<ToothMeshPolyData>("ToothMeshPolyData", "ToothMeshPolyData"),
        RowOf<ToothPinSet>("ToothPinSet", "ToothPinSet"),
        RowOf<ToothPointMarkers>("ToothPointMarkers", "vtkAssembly"),
        RowOf<ToothRoot>("ToothRoot", "ToothRoot"),
        RowOf<ToothRootAssembly>("ToothRootAssembly", "ToothRootAssembly"),
        RowOf<vtkMyLine>("vtkMyLine", "vtkMyLine"),
        // treatment
        RowOf<MoveExtentInfo>("MoveExtentInfo", "vtkAssembly"),
        RowOf<BaseToothButton>("BaseToothButton", "BaseToothButton"),
        RowOf<ToothButtonActor>("ToothButtonActor", "ToothButtonActor"),
        RowOf<ToothButtonArrowActor>("ToothButtonArrowActor", "ToothButtonArrowActor"),
        RowOf<ToothButtonHandleActor>("ToothButtonHandleActor", "ToothButtonHandleActor"),
        RowOf<ToothButtonHandleAssembly>("ToothButtonHandleAssembly", "ToothButtonHandleAssembly"),
        // gum
        RowOf<gum::GumCuller>("GumCuller", "vtkFrustumCoverageCuller"),
        RowOf<gum::GumMapper>("GumMapper", "vtkOpenGLPolyDataMapper"),
        RowOf<GumLineInfo>("GumLineInfo", "vtkAssembly"),
    };
}

// The classes the source tree declares with a type macro of its own, outside
// the tests, the benchmarks and any build tree.
std::set<std::string> DeclaredClasses(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    // Anchored at the start of the line, so a macro behind "//" or in a #define is not taken. From
    // "    vtkTypeMacro(ToothActor, Base);" it captures ToothActor. The opening bracket, the name
    // and its comma must stand on one line to be found.
    static const std::regex declaration(R"(^\s*vtkTypeMacro(?:UnderBaseName)?\(\s*(\w+)\s*,)");
    std::set<std::string> names;
    // The iterator is written out because depth() and disable_recursion_pending() belong to it and
    // a range-based loop would hide them. A root that does not exist throws here, which fails the
    // test instead of giving an empty set.
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path& path = it->path();
        const std::string leaf = path.filename().string();
        if (it->is_directory()) {
            // The names tests and bench count only directly under the root; a folder called tests
            // further down is searched. Dot folders are left out at every depth, and a build tree
            // is known by its CMakeCache.txt, whatever it is called.
            const bool skipped = (it.depth() == 0 && (leaf == "tests" || leaf == "bench")) || leaf.front() == '.' ||
                                 fs::exists(path / "CMakeCache.txt");
            // This has to happen before the loop's increment, which is what would enter the
            // folder. It holds for this one folder only.
            if (skipped) it.disable_recursion_pending();
            continue;
        }
        const std::string extension = path.extension().string();
        // Other endings, such as .hpp, are not searched, so a class declared there would show up
        // in the second test as a row without a macro.
        if (extension != ".h" && extension != ".cpp") continue;
        std::ifstream in(path);
        std::string line;
        std::smatch match;
        // The plain find spares most lines the slower regex. The match points into line, so the
        // name is copied into the set before the next getline overwrites it.
        while (std::getline(in, line))
            if (line.find("vtkTypeMacro") != std::string::npos && std::regex_search(line, match, declaration))
                names.insert(match[1]);
    }
    return names;
}

}  // namespace

TEST(VtkClasses, KnowTheirOwnTypeAndReportTheirClassName) {
    for (const VtkClassRow& row : Rows()) {
        SCOPED_TRACE(row.name);
        const Object object = row.make();
        EXPECT_TRUE(object->IsA(row.name.c_str()));
        EXPECT_EQ(std::string(object->GetClassName()), row.reported);
        EXPECT_TRUE(row.downCasts(object));
        // The counterpart of the check above: a SafeDownCast that accepted anything of the base
        // class would pass that one and fail here. The temporary base object lives until the call
        // has returned.
        EXPECT_FALSE(row.downCasts(row.makeBase()));
        // A new instance is of the class reported.
        const Object other = row.newInstance(object);
        // Fatal, because the next lines dereference the new object. It ends the whole test, so the
        // rows after this one go unchecked, while the EXPECT lines let the loop run on.
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(std::string(other->GetClassName()), row.reported);
        // Both sides must agree. For MotionTransform, NewInstance makes a plain vtkTransform:
        // IsA("MotionTransform") is 0 and the names differ, so false equals false. For ToothActor
        // both sides are true.
        EXPECT_EQ(other->IsA(row.name.c_str()) != 0, row.reported == row.name);
        std::ostringstream printed;
        object->Print(printed);
        // Searching backwards from position 0 can only match at the very start, so this asks
        // whether the text begins with, for example, "vtkTransform (". On failure the first 80
        // characters are shown.
        EXPECT_EQ(printed.str().rfind(row.reported + " (", 0), 0u) << printed.str().substr(0, 80);
    }
}

TEST(VtkClasses, TheTableHoldsEveryClassOfTheSourceTreeAndNoOther) {
    // The folder comes from the build as a macro, so the test reads the sources themselves and
    // needs them present when it runs.
    const std::set<std::string> declared = DeclaredClasses(MALVORA_SOURCE_FOLDER);
    std::set<std::string> listed;
    for (const VtkClassRow& row : Rows()) listed.insert(row.name);
    // Nothing here is fatal, so one run names every class that lacks a row.
    for (const std::string& name : declared)
        EXPECT_TRUE(listed.count(name)) << name << " is a VTK class of the program without a row in the table";
    // The other direction catches a row whose class was renamed in the sources or lost its type
    // macro.
    for (const std::string& name : listed)
        EXPECT_TRUE(declared.count(name)) << name << " has a row but no type macro in the source tree";
}
