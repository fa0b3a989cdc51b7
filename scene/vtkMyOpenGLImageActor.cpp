/*
 * Draws the picture as a textured quad with its own small shader program. Render checks whether
 * the display extent fits one texture and passes it on to Load, which rebuilds the texture through
 * MakeDataSuitable and CopyToTexture when something has changed, then sets the shader, the matrix
 * and the OpenGL state and draws. MakeDataSuitable also sets the corner and texture coordinates
 * that BindQuad uploads, so it must run before the first draw. Modification times compared with
 * LoadTime decide whether a draw can reuse what is already on the graphics card.
 */
#include "scene/vtkMyOpenGLImageActor.h"

#include <vtkDataArray.h>
#include <vtkImageData.h>
#include <vtkMatrix3x3.h>
#include <vtkMatrix4x4.h>
#include <vtkOpenGLBufferObject.h>
#include <vtkObjectFactory.h>
#include <vtkOpenGLActor.h>
#include <vtkOpenGLCamera.h>
#include <vtkOpenGLRenderWindow.h>
#include <vtkOpenGLShaderCache.h>
#include <vtkOpenGLState.h>
#include <vtkOpenGLVertexArrayObject.h>
#include <vtkPointData.h>
#include <vtkRenderer.h>
#include <vtkShaderProgram.h>
#include <vtkTextureObject.h>
#include <vtk_glew.h>

#include <algorithm>

vtkStandardNewMacro(vtkMyOpenGLImageActor);

namespace {

// Doubles from 1 until n is reached: 300 gives 512, 256 stays 256, and anything up to 1 gives 1.
// Values of n must not exceed 2^30, the largest power of two an int holds.
int PowerOfTwoAtLeast(int n) {
    int p = 1;
    while (p < n) p <<= 1;
    return p;
}

// The VTK marker lines at the top are placeholders that VTK's shader code replaces with its own
// declarations before compiling. The matrix takes model coordinates straight to clip space, so no
// lighting or view-space values are produced.
const char* kVertexShader = R"(//VTK::System::Dec
in vec4 vertexMC;
in vec2 tcoordMC;
uniform mat4 MCDCMatrix;
out vec2 tcoordVCVSOutput;
void main() {
  tcoordVCVSOutput = tcoordMC;
  gl_Position = MCDCMatrix * vertexMC;
}
)";

// Keyed texels (alpha 0) and a picture at opacity 0 leave nothing; every
// other fragment is written as it is, unblended.
const char* kFragmentShader = R"(//VTK::System::Dec
//VTK::Output::Dec
in vec2 tcoordVCVSOutput;
uniform sampler2D picture;
uniform float opacity;
void main() {
  vec4 texel = texture2D(picture, tcoordVCVSOutput);
  if (texel.a * opacity <= 0.0) { discard; }
  gl_FragData[0] = vec4(texel.rgb, 1.0);
}
)";

}  // namespace

vtkMyOpenGLImageActor::vtkMyOpenGLImageActor() = default;

vtkMyOpenGLImageActor::~vtkMyOpenGLImageActor() {
    // RenderWindow is a weak pointer and reads as null once the window is gone, in which case
    // there is no context left to release from.
    if (RenderWindow) ReleaseGraphicsResources(RenderWindow);
}

void vtkMyOpenGLImageActor::Render(vtkRenderer* renderer) {
    if (!renderer || !Input) return;
    // Pictures are never picked.
    if (renderer->GetSelector()) return;
    // DisplayExtent is what the loading code reads, and it may be changed while drawing, so the
    // caller's extent is kept here and restored at the end.
    int saved[6];
    GetDisplayExtent(saved);
    int base[3], pow2[3];
    for (int k = 0; k < 3; ++k) {
        // Extents include both ends: 0 to 299 is 300 pixels, which needs a texture side of 512.
        base[k] = saved[2 * k + 1] - saved[2 * k] + 1;
        pow2[k] = PowerOfTwoAtLeast(base[k]);
    }
    int size[2];
    // A flat axis has one pixel and so a side of 1. The two remaining axes span the quad and give
    // the texture size; an extent of 300 by 200 by 1 pixels gives 512 by 256.
    if (pow2[0] == 1) {
        size[0] = pow2[1];
        size[1] = pow2[2];
    } else if (pow2[1] == 1) {
        size[0] = pow2[0];
        size[1] = pow2[2];
    } else {
        size[0] = pow2[0];
        size[1] = pow2[1];
    }

    // A size that is refused with both sides at 256 or less is not split further and nothing is
    // drawn. This ends the recursion when no size can pass, for example in a window that is not an
    // OpenGL one.
    if (TextureSizeOK(renderer, size)) {
        InternalRender(renderer);
    } else if (size[0] > 256 || size[1] > 256) {
        // Halve along the longest axis and draw both halves.
        int axis = 2;
        if (base[0] >= base[1] && base[0] >= base[2]) axis = 0;
        else if (base[1] >= base[0] && base[1] >= base[2]) axis = 1;
        int piece[6];
        std::copy(saved, saved + 6, piece);
        const int start = saved[2 * axis];
        piece[2 * axis + 1] = start + base[axis] / 2 - 1;
        SetDisplayExtent(piece);
        Render(renderer);
        piece[2 * axis] = start + base[axis] / 2 - 1;
        piece[2 * axis + 1] = saved[2 * axis + 1];
        SetDisplayExtent(piece);
        Render(renderer);
    }
    SetDisplayExtent(saved);
}

bool vtkMyOpenGLImageActor::TextureSizeOK(vtkRenderer* renderer, const int size[2]) {
    // Sides computed by Render are powers of two, so 2048 is the largest that passes this limit. A
    // picture 2049 pixels wide needs 4096 and is refused, even where the hardware would take it.
    if (size[0] > kMaxTextureSide || size[1] > kMaxTextureSide) return false;
    auto* window = vtkOpenGLRenderWindow::SafeDownCast(renderer->GetRenderWindow());
    // Without an OpenGL window the limit becomes 0, and every real size fails the test below.
    const int largest = window ? vtkTextureObject::GetMaximumTextureSize(window) : 0;
    return size[0] <= largest && size[1] <= largest;
}

void vtkMyOpenGLImageActor::InternalRender(vtkRenderer* renderer) { Load(renderer); }

void vtkMyOpenGLImageActor::Load(vtkRenderer* renderer) {
    auto* window = vtkOpenGLRenderWindow::SafeDownCast(renderer->GetRenderWindow());
    auto* camera = vtkOpenGLCamera::SafeDownCast(renderer->GetActiveCamera());
    if (!window || !camera) return;

    // Any of three things makes the texture stale: a change of the actor, such as its extent or
    // interpolation, a change of the image, or a draw in a different window.
    if (GetMTime() > LoadTime || Input->GetMTime() > LoadTime || window != RenderWindow) {
        int xsize = 0, ysize = 0;
        const std::vector<unsigned char> data = MakeDataSuitable(xsize, ysize);
        ReleaseGraphicsResources(window);
        // Set after the release, because ReleaseGraphicsResources clears RenderWindow.
        RenderWindow = window;
        Texture->SetContext(window);
        Texture->SetWrapS(vtkTextureObject::ClampToEdge);
        Texture->SetWrapT(vtkTextureObject::ClampToEdge);
        Texture->SetMinificationFilter(Interpolate ? vtkTextureObject::Linear : vtkTextureObject::Nearest);
        Texture->SetMagnificationFilter(Interpolate ? vtkTextureObject::Linear : vtkTextureObject::Nearest);
        Texture->Create2DFromRaw(xsize, ysize, 4, VTK_UNSIGNED_CHAR, const_cast<unsigned char*>(data.data()));
        Index = Texture->GetHandle();
        TextureSize[0] = xsize;
        TextureSize[1] = ysize;
        // Must follow the release above, which calls Modified on the actor. A stamp taken before
        // it would be older than the actor, and each draw would load the texture again.
        LoadTime.Modified();
    }

    // The remembered program is made current again if it still exists; otherwise the shader cache
    // looks it up or builds it from the source. A null result means it could not be made ready,
    // and nothing is drawn.
    vtkShaderProgram* program = Program ? window->GetShaderCache()->ReadyShaderProgram(Program.GetPointer()) : nullptr;
    if (!program) program = Program = window->GetShaderCache()->ReadyShaderProgram(kVertexShader, kFragmentShader, "");
    if (!program) return;

    vtkMatrix4x4* wcvc = nullptr;
    vtkMatrix3x3* normals = nullptr;
    vtkMatrix4x4* vcdc = nullptr;
    vtkMatrix4x4* wcdc = nullptr;
    camera->GetKeyMatrices(renderer, wcvc, normals, vcdc, wcdc);
    vtkNew<vtkMatrix4x4> mcdc;
    if (GetIsIdentity()) {
        mcdc->DeepCopy(wcdc);
    } else {
        vtkMatrix4x4* mcwc = nullptr;
        vtkMatrix3x3* actorNormals = nullptr;
        GetKeyMatrices(mcwc, actorNormals);
        // VTK hands out these key matrices transposed for OpenGL, so the model matrix stands on
        // the left although it acts first on a vertex. The product goes into a local matrix,
        // leaving the camera's own untouched.
        vtkMatrix4x4::Multiply4x4(mcwc, wcdc, mcdc);
    }

    vtkOpenGLState* state = window->GetState();
    // The scoped objects remember the present state and restore it when Load returns, so they must
    // be created before the calls that switch things off. Culling is switched off so that the quad
    // also shows from behind.
    vtkOpenGLState::ScopedglEnableDisable depthTest(state, GL_DEPTH_TEST);
    vtkOpenGLState::ScopedglEnableDisable blend(state, GL_BLEND);
    vtkOpenGLState::ScopedglEnableDisable cull(state, GL_CULL_FACE);
    vtkOpenGLState::ScopedglDepthMask depthMask(state);
    state->vtkglDisable(GL_DEPTH_TEST);
    state->vtkglDisable(GL_BLEND);
    state->vtkglDisable(GL_CULL_FACE);
    state->vtkglDepthMask(GL_FALSE);

    // The texture has to be activated first, since that assigns the unit number handed to the
    // shader on the next line.
    Texture->Activate();
    program->SetUniformi("picture", Texture->GetTextureUnit());
    program->SetUniformf("opacity", static_cast<float>(Opacity));
    program->SetUniformMatrix("MCDCMatrix", mcdc);
    BindQuad(program);
    // The null pointer is an offset of 0 into the index buffer that BindQuad left bound. Six
    // indices make two triangles over corners 0 to 3.
    glDrawRangeElements(GL_TRIANGLES, 0, 3, 6, GL_UNSIGNED_INT, nullptr);
    QuadIndices->Release();
    QuadVAO->Release();
    Texture->Deactivate();
}

void vtkMyOpenGLImageActor::BindQuad(vtkShaderProgram* program) {
    if (!QuadUploaded) {
        float verts[12], tcoords[8];
        for (int i = 0; i < 12; ++i) verts[i] = static_cast<float>(Coords[i]);
        for (int i = 0; i < 8; ++i) tcoords[i] = static_cast<float>(TCoords[i]);
        static const unsigned int indices[6] = {0, 1, 2, 0, 2, 3};
        QuadVertices->Upload(verts, 12, vtkOpenGLBufferObject::ArrayBuffer);
        QuadTCoords->Upload(tcoords, 8, vtkOpenGLBufferObject::ArrayBuffer);
        QuadIndices->Upload(indices, 6, vtkOpenGLBufferObject::ElementArrayBuffer);
        QuadUploaded = true;
        // Forces the attributes below to be set again, since they must refer to the newly uploaded
        // buffers.
        QuadProgram = nullptr;
    }
    QuadVAO->Bind();
    // Attribute locations belong to a program, so another program needs them set anew, while the
    // same one reuses what the vertex array object holds.
    if (QuadProgram != program) {
        QuadVAO->RemoveAttributeArray("vertexMC");
        QuadVAO->RemoveAttributeArray("tcoordMC");
        // Three floats feed a vec4 in the shader; OpenGL fills the missing fourth component with
        // 1, which makes it a point.
        QuadVAO->AddAttributeArray(program, QuadVertices, "vertexMC", 0, sizeof(float) * 3, VTK_FLOAT, 3, false);
        QuadVAO->AddAttributeArray(program, QuadTCoords, "tcoordMC", 0, sizeof(float) * 2, VTK_FLOAT, 2, false);
        QuadProgram = program;
    }
    QuadIndices->Bind();
}

std::vector<unsigned char> vtkMyOpenGLImageActor::MakeDataSuitable(int& xsize, int& ysize) {
    const int* e = DisplayExtent;
    int xdim, ydim;
    if (e[0] != e[1]) {
        xdim = 0;
        ydim = e[2] != e[3] ? 1 : 2;
    } else {
        xdim = 1;
        ydim = 2;
    }
    double s[3], o[3];
    Input->GetSpacing(s);
    Input->GetOrigin(o);
    // Corners go round the quad. For a z slice they are (x min, y min), (x max, y min), (x max, y
    // max), (x min, y max); the comparisons used as indices pick the y end that suits the other
    // orientations. The texture coordinates and the triangle indices rely on this order.
    const double c[12] = {e[0] * s[0] + o[0], e[2] * s[1] + o[1], e[4] * s[2] + o[2],
                          e[1] * s[0] + o[0], e[2 + (xdim == 1)] * s[1] + o[1], e[4] * s[2] + o[2],
                          e[1] * s[0] + o[0], e[3] * s[1] + o[1], e[5] * s[2] + o[2],
                          e[0] * s[0] + o[0], e[2 + (ydim == 1)] * s[1] + o[1], e[5] * s[2] + o[2]};
    std::copy(c, c + 12, Coords);

    const int xspan = e[2 * xdim + 1] - e[2 * xdim];
    const int yspan = e[2 * ydim + 1] - e[2 * ydim];
    xsize = PowerOfTwoAtLeast(xspan + 1);
    ysize = PowerOfTwoAtLeast(yspan + 1);
    // Coordinates run between texel centres, so linear filtering does not blend in the padding.
    // For 300 pixels in a side of 512 they go from 0.5/512 to 299.5/512, the centre of the last
    // used texel.
    const double t[8] = {0.5 / xsize, 0.5 / ysize, (xspan + 0.5) / xsize, 0.5 / ysize,
                         (xspan + 0.5) / xsize, (yspan + 0.5) / ysize, 0.5 / xsize, (yspan + 0.5) / ysize};
    std::copy(t, t + 8, TCoords);

    // Zero filling gives the padding alpha 0, and leaves the whole texture transparent when there
    // are no unsigned-char scalars to copy.
    std::vector<unsigned char> data(static_cast<std::size_t>(xsize) * ysize * 4, 0);
    int whole[6];
    Input->GetExtent(whole);
    vtkDataArray* scalars = Input->GetPointData()->GetScalars();
    if (scalars && scalars->GetDataType() == VTK_UNSIGNED_CHAR && scalars->GetNumberOfTuples() > 0) {
        const auto* source = static_cast<const unsigned char*>(Input->GetScalarPointer(whole[0], whole[2], whole[4]));
        const int width = e[1] - e[0] + 1;
        // The last argument is the unused tail of each texture row: 512 - 300 = 212 texels for a
        // picture 300 pixels wide.
        CopyToTexture(source, Input->GetNumberOfScalarComponents(), whole, data.data(), e, xsize - width);
    }
    return data;
}

void vtkMyOpenGLImageActor::CopyToTexture(const unsigned char* source, int numComp, const int imageExtent[6],
                                          unsigned char* dest, const int displayExtent[6], int rowGap) {
    const int W = imageExtent[1] - imageExtent[0] + 1;
    const int H = imageExtent[3] - imageExtent[2] + 1;
    const int w = displayExtent[1] - displayExtent[0] + 1;
    const int h = displayExtent[3] - displayExtent[2] + 1;
    const float sx = static_cast<float>(w) / static_cast<float>(W);
    const float sy = static_cast<float>(h) / static_cast<float>(H);
    for (int i = displayExtent[2]; i <= displayExtent[3]; ++i) {
        const int r = static_cast<int>(static_cast<float>(i) / sy + 0.5f);
        for (int j = displayExtent[0]; j <= displayExtent[1]; ++j) {
            // Dividing by the scale leads back to the image column. For an image 400 wide shown
            // 200 wide, sx is 0.5, and column 10 gives 10 / 0.5 + 0.5 = 20.5, cut to 20.
            const int c = static_cast<int>(static_cast<float>(j) / sx + 0.5f);
            unsigned char* texel =
                dest + 4 * (static_cast<std::size_t>(i - displayExtent[2]) * (w + rowGap) + (j - displayExtent[0]));
            // Cleared before the range test, so a texel skipped by it is transparent whatever the
            // destination held.
            texel[3] = 0;
            if (r < 0 || r >= H || c < 0 || c >= W) continue;
            // Pixels must lie packed, W to a row with numComp bytes each and no gap between rows.
            const unsigned char* pixel = source + static_cast<std::size_t>(numComp) * (static_cast<std::size_t>(r) * W + c);
            if (numComp >= 3) {
                texel[0] = pixel[0];
                texel[1] = pixel[1];
                texel[2] = pixel[2];
            } else {
                texel[0] = texel[1] = texel[2] = pixel[0];
            }
            // All three channels must be below 40: (39, 39, 39) is keyed out, while (0, 0, 40)
            // stays. A fourth component of the input is not consulted.
            texel[3] = (texel[0] < 40 && texel[1] < 40 && texel[2] < 40) ? 0 : 255;
        }
    }
}

void vtkMyOpenGLImageActor::ReleaseGraphicsResources(vtkWindow* window) {
    if (Index != 0 && window) {
        Texture->ReleaseGraphicsResources(window);
        QuadVAO->ReleaseGraphicsResources();
        QuadVertices->ReleaseGraphicsResources();
        QuadTCoords->ReleaseGraphicsResources();
        QuadIndices->ReleaseGraphicsResources();
        TextureSize[0] = TextureSize[1] = 0;
    }
    // These resets run even when nothing was loaded. They make the next draw upload the quad and
    // look for the program again, and Modified below makes the texture count as stale.
    QuadUploaded = false;
    QuadProgram = nullptr;
    Program = nullptr;
    Index = 0;
    RenderWindow = nullptr;
    Superclass::ReleaseGraphicsResources(window);
    Modified();
}
