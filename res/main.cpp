// resgen SOURCE PROGRAM_FOLDER: makes the program's resources from code and
// the text sources in SOURCE: PROGRAM_FOLDER/res/toothres/ (the BMP and STL
// files the resource package is packed from) and the other files of the
// program folder. Every run writes the same bytes.
#include "res/ResCanvas.h"
#include "res/ResGenerator.h"

#include <QGuiApplication>

#include <clocale>
#include <exception>
#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: resgen SOURCE PROGRAM_FOLDER\n";
        return 2;
    }
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const fs::path source(argv[1]), program(argv[2]);
    std::string error;
    try {
        if (!resgen::LoadFonts(MALVORA_LIBERATION_SANS_BOLD, &error))
            throw std::runtime_error(error);
        // The package's sources: a fresh folder, so nothing stale is packed.
        const fs::path folder = program / "res" / "toothres";
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const resgen::Picture& picture : resgen::Pictures()) {
            if (!resgen::CheckKey(picture.image, picture.opaque, &error))
                throw std::runtime_error(picture.name + ": " + error);
            if (!resgen::WriteFile((folder / (picture.name + ".bmp")).string(), resgen::BmpBytes(picture.image), &error))
                throw std::runtime_error(error);
        }
        for (const resgen::NamedMesh& mesh : resgen::PackageMeshes()) {
            if (mesh.mesh.Empty()) throw std::runtime_error(mesh.name + ": empty mesh");
            if (!resgen::WriteFile((folder / (mesh.name + ".stl")).string(), resgen::StlBytes(mesh.mesh), &error))
                throw std::runtime_error(error);
        }
        if (!resgen::WriteDataFiles(source.string(), program.string(), &error)) throw std::runtime_error(error);
    } catch (const std::exception& e) {
        std::cerr << "resgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
