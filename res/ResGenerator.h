// The program's resources, made from code: the pictures and meshes of the
// resource package and the program folder's data files.
#pragma once

#include "res/ResMesh.h"

#include <QColor>
#include <QImage>

class QPainter;

#include <string>
#include <vector>

namespace resgen {

struct Picture {
    std::string name;
    QImage image;
    bool opaque = false;  // no pixel may be keyed (the backgrounds)
};
// Every picture of the resource package.
std::vector<Picture> Pictures();

struct NamedMesh {
    std::string name;  // UTF-8
    Mesh mesh;
};
// Every mesh of the resource package.
std::vector<NamedMesh> PackageMeshes();

// The other files of the program folder: res/ (step limits, type
// libraries, bracket groups, bite plane, word list, icon), ArchFormChart/,
// toothLibrary/ and the help pages. Text sources come from sourceFolder.
bool WriteDataFiles(const std::string& sourceFolder, const std::string& programFolder, std::string* error);

// Type pictures of the attachment and bracket libraries (40 x 30 on white).
QImage TypePicture(const Mesh& shape, bool bracket);
// The emblem drawn on the start background and the logo picture.
void DrawEmblem(QPainter& p, double cx, double cy, double size, const QColor& colour);

}  // namespace resgen
