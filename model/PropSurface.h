// The searchable surface behind a picked prop of the dental model: a crown,
// a root or a jaw bone carries its own OBB tree; any other prop has none.
#pragma once

class ObbTreeHolder;
class vtkProp;

ObbTreeHolder* SurfaceOfProp(vtkProp* prop);
