// A wide-character string drawn with FreeType into an RGB image, one glyph
// cell of pixelSize x pixelSize per character. Nothing in the program draws
// with it; it stays for tools that want text as a picture.
#pragma once

#include <vtkSmartPointer.h>

class vtkImageData;

class GlyphImageSource {
public:
    GlyphImageSource() = default;
    virtual ~GlyphImageSource() = default;

    // A new image of length x pixelSize by pixelSize pixels, black, with the
    // glyphs' pixels in (r, g, b); each glyph is placed right after the
    // previous one's bitmap. Null when the face file cannot be opened. Glyph
    // pixels outside the image are dropped.
    static vtkSmartPointer<vtkImageData> RenderText(const wchar_t* text, int pixelSize, unsigned char r,
                                                    unsigned char g, unsigned char b, const char* faceFile);
};
