// The text mapper of every overlay text actor: VTK's OpenGL text mapper,
// drawing with VTK's FreeType renderer, with these rules of its own:
//  - text is UTF-8; text that is not valid UTF-8 is taken as GBK (the old
//    program's Chinese texts, "%0.2f " + A1 E3) and converted;
//  - the face file of the text property is used; text beyond Latin-1 is
//    drawn with the CJK font; a face file that is missing falls back to the
//    other font, then to VTK's built-in one (one debug-log warning a file);
//  - a colour of (-1, -1, -1) (opacity below 0) takes the actor's;
//  - the shadow is grey 0 when the average of the colour bytes is above 128,
//    else 255, one pixel right and one below the text;
//  - a viewport with no visible width or height draws nothing.
#pragma once

#include <vtkNew.h>
#include <vtkOpenGLTextMapper.h>

#include <string>

class vtkActor2D;
class vtkTextProperty;

class OverlayTextMapper : public vtkOpenGLTextMapper {
public:
    static OverlayTextMapper* New();
    vtkTypeMacro(OverlayTextMapper, vtkOpenGLTextMapper);

    void SetInput(const char* text) override;
    void GetSize(vtkViewport* viewport, int size[2]) override;
    void RenderOverlay(vtkViewport* viewport, vtkActor2D* actor) override;
    void ReleaseGraphicsResources(vtkWindow* window) override;

    // The font settings: the face file for Latin text (in place of the old
    // program's bold Arial) and the one for text beyond Latin-1.
    static void SetLatinFontFile(const std::string& path);
    static std::string GetLatinFontFile();
    static void SetCjkFontFile(const std::string& path);
    static std::string GetCjkFontFile();
    // The face file a text is drawn with; empty for VTK's built-in font.
    static std::string ResolveFontFile(const std::string& requested, bool beyondLatin1);
    static bool IsBeyondLatin1(const std::string& utf8);

protected:
    OverlayTextMapper();
    ~OverlayTextMapper() override;

private:
    OverlayTextMapper(const OverlayTextMapper&) = delete;
    void operator=(const OverlayTextMapper&) = delete;

    // The property actually drawn with: the text property with the font
    // resolved, the actor's colour where asked, and no shadow.
    void UpdateDrawProperty(vtkActor2D* actor);
    // The shadow's text at (x, y) in viewport pixels.
    void DrawShadow(vtkViewport* viewport, vtkActor2D* actor, double x, double y);
    static vtkActor2D* PlaceAt(vtkActor2D* proxy, vtkActor2D* actor, double x, double y);
    // A text drawn anew goes into a new texture. Filling the old one again
    // would make a software rasteriser finish every frame still queued that
    // reads it (the frame being drawn among them) before the upload.
    static void FreshTextureFor(vtkTextMapper* mapper, const std::string& text, vtkTextProperty* property,
                                vtkViewport* viewport, std::string& drawnText, vtkMTimeType& drawnProperty);

    vtkNew<vtkTextProperty> DrawProperty;
    vtkNew<vtkTextProperty> ShadowProperty;
    vtkNew<vtkTextMapper> ShadowMapper;
    vtkNew<vtkActor2D> TextActor;
    vtkNew<vtkActor2D> ShadowActor;
    // What each texture holds: the text and the drawing property's time.
    std::string DrawnText, ShadowText;
    vtkMTimeType DrawnProperty = 0, ShadowDrawnProperty = 0;
};
