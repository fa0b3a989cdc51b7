/*
 * Opens a FreeType library and face for the one call, renders each character to a one-bit bitmap
 * and copies its set bits into a cleared RGB image, moving a pen to the right. Both FreeType
 * handles are released before the image is returned, so the caller holds nothing but the image.
 */
#include "scene/GlyphImageSource.h"

#include <vtkImageData.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <cwchar>

vtkSmartPointer<vtkImageData> GlyphImageSource::RenderText(const wchar_t* text, int pixelSize, unsigned char r,
                                                           unsigned char g, unsigned char b, const char* faceFile) {
    if (!text || pixelSize <= 0 || !faceFile) return nullptr;
    const int length = static_cast<int>(std::wcslen(text));
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library, faceFile, 0, &face) != 0) {
        FT_Done_FreeType(library);
        return nullptr;
    }
    FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(pixelSize), 0);

    const int width = length * pixelSize;
    auto image = vtkSmartPointer<vtkImageData>::New();
    image->SetDimensions(width, pixelSize, 1);
    image->AllocateScalars(VTK_UNSIGNED_CHAR, 3);
    auto* pixels = static_cast<unsigned char*>(image->GetScalarPointer());
    // AllocateScalars leaves the memory unset, and the loop below writes nothing but glyph pixels.
    if (width > 0) std::memset(pixels, 0, static_cast<std::size_t>(width) * pixelSize * 3);

    int pen = 0;
    for (int i = 0; i < length; ++i) {
        const FT_UInt glyph = FT_Get_Char_Index(face, static_cast<FT_ULong>(text[i]));
        // A character that fails to load or render is skipped and leaves the pen where it was.
        if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) != 0) continue;
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0) continue;  // one bit a pixel
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        const int rows = static_cast<int>(bitmap.rows);
        const int columns = static_cast<int>(bitmap.width);
        for (int y = 0; y < rows; ++y) {
            // Rows are pitch bytes apart, which can be more than the bits of a row need.
            const unsigned char* line = bitmap.buffer + static_cast<long>(y) * bitmap.pitch;
            for (int x = 0; x < columns; ++x) {
                // The mask also takes the right-hand neighbour in the same byte.
                if (((0xC0 >> (x % 8)) & line[x / 8]) == 0) continue;
                const int column = pen + x;
                // FreeType's first row is the top one, VTK's the bottom one: with 10 rows, y = 0
                // goes to row 9 and y = 9 to row 0.
                const int row = rows - 1 - y;  // counted from the bottom
                if (column < 0 || column >= width || row < 0 || row >= pixelSize) continue;
                unsigned char* p = pixels + (static_cast<long>(row) * width + column) * 3;
                p[0] = r;
                p[1] = g;
                p[2] = b;
            }
        }
        // The step is the bitmap's width, not the font's advance.
        pen += columns;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return image;
}
