// Drawing for the generated pictures: one palette and one style for every
// in-scene image. The image actors key out every pixel whose red, green and
// blue are all below 40, so transparent parts are exactly black and every
// colour meant to show keeps a channel at 40 or above. Plates are drawn
// without anti-aliasing (their edge must not blend into the key); what lies
// inside them is anti-aliased against the plate.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <string>

namespace resgen {

// Loads the font files the pictures and text meshes are drawn with; false
// when the file is missing.
bool LoadFonts(const std::string& fontFile, std::string* error);
// Liberation Sans Bold at a pixel size.
QFont UiFont(double pixelSize);

namespace palette {
inline const QColor kKey(0, 0, 0);
inline const QColor kSlate(52, 84, 122);
inline const QColor kLit(86, 132, 186);
inline const QColor kInk(236, 241, 246);       // pictograms and labels on plates
inline const QColor kDim(150, 172, 198);        // secondary strokes on plates
inline const QColor kNavy(22, 44, 92);
inline const QColor kUpper(244, 244, 240);     // the upper jaw
inline const QColor kLower(255, 116, 116);     // the lower jaw
inline const QColor kAxisX(255, 60, 60);
inline const QColor kAxisY(40, 200, 40);
inline const QColor kAxisZ(255, 255, 85);
inline const QColor kPaper(248, 248, 248);     // white ground of the type pictures
}  // namespace palette

// A w x h picture, all keyed (transparent) to start with.
QImage Blank(int w, int h);

// A painter on the picture: anti-aliasing on for what is drawn inside
// plates.
class Pen {
public:
    explicit Pen(QImage& image);
    QPainter& p() { return painter_; }
    // A flat rounded plate (no anti-aliasing at its edge).
    void Plate(const QRectF& r, const QColor& fill, double radius);
    // Text centred (align = Qt::AlignCenter) or otherwise aligned in r.
    void Text(const QRectF& r, const QString& text, double pixelSize, const QColor& colour,
              int align = Qt::AlignCenter);
    // A stroke style for pictograms.
    void Stroke(const QColor& colour, double width = 2.0);
    void Fill(const QColor& colour);

private:
    QPainter painter_;
};

// Width in pixels of a text at a pixel size.
double TextWidth(const QString& text, double pixelSize);

// Fails when a pixel is nearly black without being the key (it would vanish
// by accident) or, with `opaque`, when any pixel is keyed at all.
bool CheckKey(const QImage& image, bool opaque, std::string* error);

// The picture's pixels, bottom row first, each as the channels named in
// `order` ('r', 'g', 'b', 'a'), rows padded with zeros to a multiple of
// rowAlign bytes.
std::string BottomUpPixels(const QImage& image, const char* order, int rowAlign = 1);

// 24-bit uncompressed BMP, bottom row first, rows padded to 4 bytes.
std::string BmpBytes(const QImage& image);
// The image blob: 3 components,
// dims (w, h, 1), spacing 1, bottom row first.
std::string ImageBlob(const QImage& image);

}  // namespace resgen
