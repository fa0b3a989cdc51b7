// Type information for a VTK subclass that keeps its base class's name:
// IsA and SafeDownCast know the subclass, while GetClassName, NewInstance and
// PrintSelf stay the base class's (the file forms and reports name the base).
#pragma once

#include <vtkSetGet.h>

#include <cstring>

// Goes into the class body in place of vtkTypeMacro and leaves out the overrides for the class
// name and for new instances, so those are inherited. A type query compares the name with the
// subclass first and then asks the superclass, so an object answers to both names. SafeDownCast
// goes through the virtual IsA: a plain base object gives null, and so does a null pointer. The
// generation count is 0 for the class itself and one more for each step to the named base. Members
// that follow the macro are public until the next access specifier.
#define vtkTypeMacroUnderBaseName(thisClass, superclass)                                            \
public:                                                                                            \
    typedef superclass Superclass;                                                                 \
    static vtkTypeBool IsTypeOf(const char* type) {                                                \
        if (!std::strcmp(#thisClass, type)) return 1;                                              \
        return superclass::IsTypeOf(type);                                                         \
    }                                                                                              \
    vtkTypeBool IsA(const char* type) override { return this->thisClass::IsTypeOf(type); }         \
    static thisClass* SafeDownCast(vtkObjectBase* o) {                                             \
        return o && o->IsA(#thisClass) ? static_cast<thisClass*>(o) : nullptr;                    \
    }                                                                                              \
    static vtkIdType GetNumberOfGenerationsFromBaseType(const char* type) {                        \
        if (!std::strcmp(#thisClass, type)) return 0;                                              \
        return 1 + superclass::GetNumberOfGenerationsFromBaseType(type);                           \
    }                                                                                              \
    vtkIdType GetNumberOfGenerationsFromBase(const char* type) override {                          \
        return this->thisClass::GetNumberOfGenerationsFromBaseType(type);                          \
    }
