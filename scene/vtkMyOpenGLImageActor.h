// The drawing half of the image actor: the picture becomes a power-of-two
// RGBA texture (near-black texels keyed out) on a quad at the display bounds,
// drawn unlit, without depth test or depth write, opaquely wherever a texel
// is not keyed (opacity 0 draws nothing). A picture too large for one
// texture is drawn in pieces. OpenGL state is restored afterwards.
#pragma once

#include "scene/vtkMyImageActor.h"

#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkTimeStamp.h>
#include <vtkWeakPointer.h>

#include <vector>

class vtkOpenGLBufferObject;
class vtkOpenGLVertexArrayObject;
class vtkShaderProgram;
class vtkTextureObject;

class vtkMyOpenGLImageActor : public vtkMyImageActor {
public:
    static vtkMyOpenGLImageActor* New();
    vtkTypeMacro(vtkMyOpenGLImageActor, vtkMyImageActor);

    void ReleaseGraphicsResources(vtkWindow* window) override;
    void Render(vtkRenderer* renderer) override;
    using vtkMyImageActor::Render;

    // Largest texture side drawn in one piece (the hardware may allow less).
    static constexpr int kMaxTextureSide = 3379;
    // Both sides within kMaxTextureSide and the context's largest texture.
    bool TextureSizeOK(vtkRenderer* renderer, const int size[2]);

    // The texture for the input and the display extent: xsize x ysize RGBA
    // texels (powers of two); sets the quad's Coords and TCoords.
    std::vector<unsigned char> MakeDataSuitable(int& xsize, int& ysize);
    // Scales the whole image (numComp bytes a pixel, the first three used as
    // R, G, B; one or two components read as grey) into the display extent,
    // nearest neighbour. Texels are indexed from the extent's start; keyed
    // texels (R, G and B all below 40, or outside the image) get alpha 0,
    // the others 255.
    static void CopyToTexture(const unsigned char* source, int numComp, const int imageExtent[6],
                              unsigned char* dest, const int displayExtent[6], int rowGap);

    const double* GetCoords() const { return Coords; }
    const double* GetTCoords() const { return TCoords; }
    const int* GetTextureSize() const { return TextureSize; }

protected:
    vtkMyOpenGLImageActor();
    ~vtkMyOpenGLImageActor() override;

    void InternalRender(vtkRenderer* renderer);
    void Load(vtkRenderer* renderer);

    vtkTimeStamp LoadTime;
    unsigned int Index = 0;                  // texture name
    // The window holding the texture; not counted, and cleared should the
    // window go first.
    vtkWeakPointer<vtkRenderWindow> RenderWindow;
    double Coords[12] = {};
    double TCoords[8] = {};
    int TextureSize[2] = {0, 0};

private:
    vtkMyOpenGLImageActor(const vtkMyOpenGLImageActor&) = delete;
    void operator=(const vtkMyOpenGLImageActor&) = delete;

    // Binds the quad's buffers to the program, uploading them first after a
    // load: a draw of an unchanged picture uploads nothing.
    void BindQuad(vtkShaderProgram* program);

    vtkNew<vtkTextureObject> Texture;
    vtkNew<vtkOpenGLVertexArrayObject> QuadVAO;
    vtkNew<vtkOpenGLBufferObject> QuadVertices;
    vtkNew<vtkOpenGLBufferObject> QuadTCoords;
    vtkNew<vtkOpenGLBufferObject> QuadIndices;
    bool QuadUploaded = false;
    // The window's program for pictures, found by its code once.
    vtkWeakPointer<vtkShaderProgram> Program;
    // The program the quad's attributes were set for; only compared.
    vtkShaderProgram* QuadProgram = nullptr;
};
