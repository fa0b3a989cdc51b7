// What the dental model reads of the case's gum-line set: the gum line of a
// tooth, a polyline in the tooth's mesh coordinates (null when the tooth has
// none). The gum-line set implements it.
#pragma once

class vtkPolyData;

class IToothGumLines {
public:
    virtual ~IToothGumLines() = default;
    virtual vtkPolyData* GetToothGumLine(int slot) = 0;
};
