// Pictures and resource packages made in code for the scene tests.
#pragma once

#include "core/ResFilesCollection.h"

#include <vtkActor.h>
#include <vtkBMPWriter.h>
#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPlaneSource.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkSTLWriter.h>
#include <vtkSmartPointer.h>
#include <vtkSphereSource.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace scenetest {

// A flat unlit-looking rectangle (x0, y0)-(x1, y1) of one colour in the plane
// z, facing +z.
inline vtkSmartPointer<vtkActor> Square(double x0, double y0, double x1, double y1, double z, double r, double g,
                                        double b) {
    // Point1 runs along x and Point2 along y from the origin, so the normal is +z as long as x1 >
    // x0 and y1 > y0. Swapping one pair of bounds would turn the face away.
    vtkNew<vtkPlaneSource> plane;
    plane->SetOrigin(x0, y0, z);
    plane->SetPoint1(x1, y0, z);
    plane->SetPoint2(x0, y1, z);
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputConnection(plane->GetOutputPort());
    auto actor = vtkSmartPointer<vtkActor>::New();
    actor->SetMapper(mapper);
    actor->GetProperty()->SetColor(r, g, b);
    // Full ambient and no diffuse light make the drawn colour independent of lamps and angle, so
    // tests can compare pixels with r, g and b.
    actor->GetProperty()->SetAmbient(1.0);
    actor->GetProperty()->SetDiffuse(0.0);
    return actor;
}

struct Rgb {
    unsigned char r, g, b;
};

// A w x h RGB picture; colour(x, y) gives each pixel (y = 0 is the bottom row).
inline vtkSmartPointer<vtkImageData> MakePicture(int w, int h, const std::function<Rgb(int, int)>& colour) {
    auto image = vtkSmartPointer<vtkImageData>::New();
    image->SetDimensions(w, h, 1);
    image->AllocateScalars(VTK_UNSIGNED_CHAR, 3);
    // VTK stores x fastest, then y, with the three components side by side, so one pointer
    // stepping by 3 visits every pixel in order. With w = 4, pixel (1, 2) starts at byte (2 * 4 +
    // 1) * 3 = 27.
    auto* p = static_cast<unsigned char*>(image->GetScalarPointer());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x, p += 3) {
            const Rgb c = colour(x, y);
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    }
    return image;
}

inline vtkSmartPointer<vtkImageData> Solid(int w, int h, Rgb c) {
    return MakePicture(w, h, [c](int, int) { return c; });
}

inline void WritePictureBmp(const std::filesystem::path& path, vtkImageData* image) {
    vtkNew<vtkBMPWriter> writer;
    writer->SetInputData(image);
    writer->SetFileName(path.c_str());
    writer->Write();
}

inline void WriteSphereStl(const std::filesystem::path& path) {
    vtkNew<vtkSphereSource> sphere;
    vtkNew<vtkSTLWriter> writer;
    writer->SetInputConnection(sphere->GetOutputPort());
    writer->SetFileName(path.c_str());
    writer->Write();
}

// A package in folder/name.tres of pictures (written as BMP files) and
// sphere meshes, each under its own name.
struct PackageSpec {
    std::vector<std::pair<std::string, vtkSmartPointer<vtkImageData>>> pictures;
    std::vector<std::string> meshes;
};

// The folder must already exist. The single BMP and STL files stay in it next to the package, and
// the package's full path is returned.
inline std::string WritePackage(const std::filesystem::path& folder, const PackageSpec& spec,
                                const std::string& name = "toothres.tres") {
    // The two lists run in parallel: names[i] is the entry name under which the file at paths[i]
    // is packed. Pictures come first, then meshes.
    std::vector<std::string> names, paths;
    for (const auto& [entry, image] : spec.pictures) {
        const auto path = folder / (entry + ".bmp");
        WritePictureBmp(path, image);
        // The extension is part of the entry name, so a picture and a mesh may share a base name:
        // "a" gives a.bmp and a.stl.
        names.push_back(entry + ".bmp");
        paths.push_back(path.string());
    }
    for (const auto& entry : spec.meshes) {
        const auto path = folder / (entry + ".stl");
        WriteSphereStl(path);
        names.push_back(entry + ".stl");
        paths.push_back(path.string());
    }
    const auto out = folder / name;
    ResFilesCollection::Write(names, paths, out.string());
    return out.string();
}

// Collects the error texts an object reports.
struct ErrorLog {
    // The callback keeps a raw pointer to this log, so the log must not be copied or moved and
    // must live as long as the object can report errors.
    explicit ErrorLog(vtkObject* object) {
        callback->SetClientData(this);
        callback->SetCallback([](vtkObject*, unsigned long, void* self, void* text) {
            // VTK passes the error text as a C string in the call data; it is copied here because
            // it is only good during the call.
            static_cast<ErrorLog*>(self)->messages.emplace_back(static_cast<const char*>(text));
        });
        object->AddObserver(vtkCommand::ErrorEvent, callback);
    }
    // Looks for a part of the message, since VTK puts the source position and the object's class
    // in front of the text.
    bool Saw(const std::string& text) const {
        for (const auto& m : messages)
            if (m.find(text) != std::string::npos) return true;
        return false;
    }
    vtkNew<vtkCallbackCommand> callback;
    std::vector<std::string> messages;
};

}  // namespace scenetest
