// Crown axes for a case built without a window: on every crown the two
// picks a user makes with the crown-axis tool (the incisal tip, then the
// labial point of the gum line below it) make the axis, and the case's
// crown-axis file is written from them.
#pragma once

#include <string>
#include <vector>

class ClinicalCrownMajorAxis;
class DentalArchAssembly;

namespace casetool {

// Picks the axis of every present tooth of the arch (whose pose frames are
// set) into axes. Teeth that got no axis are listed in *failed.
void PickCrownAxes(DentalArchAssembly* arch, ClinicalCrownMajorAxis* axes, std::vector<int>* failed = nullptr);

// Reads CASE/toothdata.dat, picks every axis and writes
// CASE/Working Folder/ClinicalRrownMajorAxis.crma. False with *error when the
// case cannot be read or the file not written.
bool GenerateCrownAxes(const std::string& caseFolder, std::string* error, std::vector<int>* failed = nullptr);

}  // namespace casetool
