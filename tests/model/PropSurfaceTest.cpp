// A picked prop gives the surface to search only when it is one of the
// model's meshes; the distance tool relies on it to ignore everything else.
#include "core/ObbTreeHolder.h"
#include "model/JawBone.h"
#include "model/PropSurface.h"
#include "model/ToothActor.h"
#include "model/ToothRoot.h"

#include <gtest/gtest.h>

#include <vtkActor.h>
#include <vtkAssembly.h>
#include <vtkNew.h>

TEST(PropSurface, CrownsRootsAndBonesHaveASurfaceOtherPropsNone) {
    vtkNew<ToothActor> tooth;
    vtkNew<ToothRoot> root;
    vtkNew<JawBoneActor> bone;
    vtkNew<vtkActor> plain;
    vtkNew<vtkAssembly> assembly;
    EXPECT_EQ(SurfaceOfProp(tooth), static_cast<ObbTreeHolder*>(tooth.GetPointer()));
    EXPECT_EQ(SurfaceOfProp(root), static_cast<ObbTreeHolder*>(root.GetPointer()));
    EXPECT_EQ(SurfaceOfProp(bone), static_cast<ObbTreeHolder*>(bone.GetPointer()));
    EXPECT_EQ(SurfaceOfProp(plain), nullptr);
    EXPECT_EQ(SurfaceOfProp(assembly), nullptr);
    EXPECT_EQ(SurfaceOfProp(nullptr), nullptr);
}
