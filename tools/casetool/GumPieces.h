// Gum pieces of a case: per crown an STL skirt in the crown's mesh
// coordinates, from the crown's gum line (its open border) outward and down
// like gum, written as "Working Folder\GumStl\tooth_NN.stl". The second gum
// surface cuts them into the gum profiles around each tooth.
#pragma once

#include <vtkSmartPointer.h>

#include <string>

class DentalArchAssembly;
class ToothActor;
class vtkPolyData;

namespace casetool {

// A new skirt mesh of one crown; null when the crown has no open border.
vtkSmartPointer<vtkPolyData> BuildGumPiece(ToothActor* tooth);

// Writes the pieces of every tooth of the model under the case folder. False
// with *error when a file could not be written; *written counts the files.
bool WriteGumPieces(DentalArchAssembly* arch, const std::string& caseFolder, std::string* error,
                    int* written = nullptr);

// Reads CASE/toothdata.dat, builds the model and writes its gum pieces.
bool GenerateGumPieces(const std::string& caseFolder, std::string* error, int* written = nullptr);

}  // namespace casetool
