/*
 * Downcasts the prop to each actor type in turn, since vtkProp itself has no conversion to
 * ObbTreeHolder; null gives nullptr.
 */
#include "model/PropSurface.h"

#include "model/JawBone.h"
#include "model/ToothActor.h"
#include "model/ToothRoot.h"

ObbTreeHolder* SurfaceOfProp(vtkProp* prop) {
    if (ToothActor* tooth = ToothActor::SafeDownCast(prop)) return tooth;
    if (ToothRoot* root = ToothRoot::SafeDownCast(prop)) return root;
    if (JawBoneActor* bone = JawBoneActor::SafeDownCast(prop)) return bone;
    return nullptr;
}
