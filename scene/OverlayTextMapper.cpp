/*
 * Draws overlay text through a private copy of the caller's text property. Measuring and drawing
 * both bring that copy up to date, put it in place of the mapper's own property for the superclass
 * call, then put the caller's back. Drawing also places a private actor at the anchor and, where
 * asked, draws a shadow first with a second mapper. Textures are kept while text and property stay
 * unchanged. The font paths are shared by all mappers.
 */
#include "scene/OverlayTextMapper.h"

#include "controls/DebugLogStream.h"
#include "platform/text.h"

#include <vtkActor2D.h>
#include <vtkCoordinate.h>
#include <vtkObjectFactory.h>
#include <vtkProperty2D.h>
#include <vtkTextProperty.h>
#include <vtkViewport.h>
#include <vtkWindow.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

vtkStandardNewMacro(OverlayTextMapper);

namespace {

// Guards both font paths and the set of files already warned about.
std::mutex g_fontMutex;
std::string g_latinFont = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf";
std::string g_cjkFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

bool FileExists(const std::string& path) {
    std::error_code ec;
    // The error_code overload makes a file system error count as a missing file instead of
    // throwing.
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// One warning per missing face file for the life of the program.
void WarnMissingFont(const std::string& path) {
    static std::set<std::string> warned;
    {
        // The lock ends with this block, so logging runs without it.
        std::lock_guard lock(g_fontMutex);
        if (!warned.insert(path).second) return;
    }
    DebugLog().WritePrefix(__FILE__, __LINE__);
    DebugLog() << "Font file not found, drawing with another font: " << path.c_str();
}

}  // namespace

void OverlayTextMapper::SetLatinFontFile(const std::string& path) {
    std::lock_guard lock(g_fontMutex);
    g_latinFont = path;
}

std::string OverlayTextMapper::GetLatinFontFile() {
    std::lock_guard lock(g_fontMutex);
    return g_latinFont;
}

void OverlayTextMapper::SetCjkFontFile(const std::string& path) {
    std::lock_guard lock(g_fontMutex);
    g_cjkFont = path;
}

std::string OverlayTextMapper::GetCjkFontFile() {
    std::lock_guard lock(g_fontMutex);
    return g_cjkFont;
}

// The cast matters where char is signed, since 0xE4 would compare as negative. Continuation bytes
// stay below 0xC0 and cannot trigger a match: C3 A9 (U+00E9) gives false, E4 B8 AD (U+4E2D) true.
bool OverlayTextMapper::IsBeyondLatin1(const std::string& utf8) {
    // A lead byte above 0xC3 starts a code point above U+00FF.
    return std::any_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) > 0xC3; });
}

std::string OverlayTextMapper::ResolveFontFile(const std::string& requested, bool beyondLatin1) {
    // Copies are taken through the getters, so the mutex is free again when WarnMissingFont locks
    // it.
    const std::string latin = GetLatinFontFile();
    const std::string cjk = GetCjkFontFile();
    // Text beyond Latin-1 ignores the requested face. Other text that names no face gets the
    // built-in font, not the Latin file.
    const std::string first = beyondLatin1 ? cjk : (requested.empty() ? std::string() : requested);
    if (first.empty()) return std::string();  // the property asks for a built-in font
    if (FileExists(first)) return first;
    WarnMissingFont(first);
    const std::vector<std::string> others = beyondLatin1 ? std::vector<std::string>{latin}
                                                         : std::vector<std::string>{latin, cjk};
    for (const std::string& other : others) {
        if (other == first) continue;
        if (FileExists(other)) return other;
        WarnMissingFont(other);
    }
    return std::string();
}

// The shadow mapper keeps this property for good; DrawShadow only changes its contents.
OverlayTextMapper::OverlayTextMapper() { ShadowMapper->SetTextProperty(ShadowProperty); }

OverlayTextMapper::~OverlayTextMapper() = default;

void OverlayTextMapper::SetInput(const char* text) {
    if (!text) {
        Superclass::SetInput(nullptr);
        return;
    }
    bool utf8 = true;
    // Called only for the validity flag; the converted text is dropped.
    text::Utf8ToUtf16(text, &utf8);
    // The converted string is a temporary that lives until this statement ends, long enough for
    // the superclass to copy it.
    Superclass::SetInput(utf8 ? text : text::GbkToUtf8(text).c_str());
}

void OverlayTextMapper::UpdateDrawProperty(vtkActor2D* actor) {
    vtkTextProperty* user = TextProperty;
    double colour[3];
    user->GetColor(colour);
    double opacity = user->GetOpacity();
    // The actor's colour where the text asks for it; measuring (no actor)
    // keeps the colour of the last drawing.
    if (colour[0] < 0 && colour[1] < 0 && colour[2] < 0) {
        if (actor) actor->GetProperty()->GetColor(colour);
        else DrawProperty->GetColor(colour);
    }
    if (opacity < 0) opacity = actor ? actor->GetProperty()->GetOpacity() : DrawProperty->GetOpacity();
    const bool fromFile = user->GetFontFamily() == VTK_FONT_FILE && user->GetFontFile();
    const std::string face =
        ResolveFontFile(fromFile ? std::string(user->GetFontFile()) : std::string(), IsBeyondLatin1(Input ? Input : ""));

    // Leaving an up-to-date copy untouched keeps its modification time, which FreshTextureFor
    // compares; rewriting it on every call would cost a new texture each frame.
    const bool same = DrawProperty->GetMTime() > user->GetMTime() && DrawProperty->GetOpacity() == opacity &&
                      std::equal(colour, colour + 3, DrawProperty->GetColor()) &&
                      (face.empty() ? DrawProperty->GetFontFamily() != VTK_FONT_FILE
                                    : DrawProperty->GetFontFamily() == VTK_FONT_FILE &&
                                          face == (DrawProperty->GetFontFile() ? DrawProperty->GetFontFile() : ""));
    if (same) return;
    // The copy overwrites everything, so the resolved colour, opacity, shadow and font must be set
    // after it.
    DrawProperty->ShallowCopy(user);
    DrawProperty->SetColor(colour);
    DrawProperty->SetOpacity(opacity);
    DrawProperty->ShadowOff();
    if (face.empty()) {
        // Reached when the caller named a face file but no usable file was found; a built-in
        // family chosen by the caller stays.
        if (DrawProperty->GetFontFamily() == VTK_FONT_FILE) DrawProperty->SetFontFamily(VTK_ARIAL);
    } else {
        DrawProperty->SetFontFamily(VTK_FONT_FILE);
        DrawProperty->SetFontFile(face.c_str());
    }
}

void OverlayTextMapper::GetSize(vtkViewport* viewport, int size[2]) {
    if (!TextProperty) {
        Superclass::GetSize(viewport, size);
        return;
    }
    UpdateDrawProperty(nullptr);
    vtkTextProperty* user = TextProperty;
    // A plain pointer swap that leaves reference counts alone, so the caller's property must be
    // back before returning.
    TextProperty = DrawProperty;
    Superclass::GetSize(viewport, size);
    TextProperty = user;
}

void OverlayTextMapper::RenderOverlay(vtkViewport* viewport, vtkActor2D* actor) {
    vtkDebugMacro(<< "RenderOverlay");
    if (!Input || !*Input) return;
    if (!TextProperty) {
        vtkErrorMacro(<< "Need a text property to render mapper");
        return;
    }
    // Nothing of the viewport visible in the window's tile: nothing to draw.
    const double* vp = viewport->GetViewport();
    double tile[4] = {0, 0, 1, 1};
    if (vtkWindow* window = viewport->GetVTKWindow()) window->GetTileViewport(tile);
    // Empty overlap in either direction: a viewport ending at 0.5 and a tile starting at 0.5 give
    // 0.5 >= 0.5, so nothing is drawn.
    if (std::max(vp[0], tile[0]) >= std::min(vp[2], tile[2]) || std::max(vp[1], tile[1]) >= std::min(vp[3], tile[3]))
        return;

    UpdateDrawProperty(actor);
    const double* anchor = actor->GetActualPositionCoordinate()->GetComputedDoubleViewportValue(viewport);
    const double x = anchor[0], y = anchor[1];
    // Drawn before the text so that the text covers it. The caller's property is asked, because
    // the private copy has its shadow switched off.
    if (TextProperty->GetShadow()) DrawShadow(viewport, actor, x + 1.0, y - 1.0);
    vtkTextProperty* user = TextProperty;
    TextProperty = DrawProperty;
    FreshTextureFor(this, Input, DrawProperty, viewport, DrawnText, DrawnProperty);
    Superclass::RenderOverlay(viewport, PlaceAt(TextActor, actor, x, y));
    TextProperty = user;
}

// The qualified release call bypasses the override in this class, which would also release the
// shadow's texture and clear both records. A recorded time of 0 means nothing has been drawn since
// the last release.
void OverlayTextMapper::FreshTextureFor(vtkTextMapper* mapper, const std::string& text, vtkTextProperty* property,
                                        vtkViewport* viewport, std::string& drawnText, vtkMTimeType& drawnProperty) {
    const vtkMTimeType propertyTime = property->GetMTime();
    if (text == drawnText && propertyTime == drawnProperty) return;
    // Nothing drawn yet holds no texture to replace.
    if (drawnProperty != 0)
        if (vtkWindow* window = viewport->GetVTKWindow()) mapper->vtkTextMapper::ReleaseGraphicsResources(window);
    drawnText = text;
    drawnProperty = propertyTime;
}

// VTK's 2-D mapper draws at an actor's position coordinate, not at its
// actual one: the text is drawn through an actor of ours placed at the anchor
// with the caller's 2-D property, so the caller's actor is left untouched.
vtkActor2D* OverlayTextMapper::PlaceAt(vtkActor2D* proxy, vtkActor2D* actor, double x, double y) {
    proxy->SetProperty(actor->GetProperty());
    proxy->GetPositionCoordinate()->SetCoordinateSystemToViewport();
    proxy->GetPositionCoordinate()->SetValue(x, y);
    return proxy;
}

void OverlayTextMapper::DrawShadow(vtkViewport* viewport, vtkActor2D* actor, double x, double y) {
    const double* c = DrawProperty->GetColor();
    const int r = static_cast<int>(c[0] * 255.0), g = static_cast<int>(c[1] * 255.0),
              b = static_cast<int>(c[2] * 255.0);
    // Yellow (1, 1, 0) averages 510 / 3 = 170 and gets a black shadow; mid grey 0.5 truncates to
    // 127 and gets a white one.
    const double grey = (r + g + b) / 3.0 > 128.0 ? 0.0 : 1.0;
    // Rewritten only when stale, so an unchanged shadow keeps its texture too.
    if (ShadowProperty->GetMTime() < DrawProperty->GetMTime() || ShadowProperty->GetColor()[0] != grey) {
        ShadowProperty->ShallowCopy(DrawProperty);
        ShadowProperty->SetColor(grey, grey, grey);
    }
    if (!ShadowMapper->GetInput() || std::string(ShadowMapper->GetInput()) != Input) ShadowMapper->SetInput(Input);
    FreshTextureFor(ShadowMapper, Input, ShadowProperty, viewport, ShadowText, ShadowDrawnProperty);
    ShadowMapper->RenderOverlay(viewport, PlaceAt(ShadowActor, actor, x, y));
}

void OverlayTextMapper::ReleaseGraphicsResources(vtkWindow* window) {
    ShadowMapper->ReleaseGraphicsResources(window);
    Superclass::ReleaseGraphicsResources(window);
    // Both records must be forgotten with the textures, or the next drawing would take them as
    // still held.
    DrawnText.clear();
    ShadowText.clear();
    DrawnProperty = ShadowDrawnProperty = 0;
}
