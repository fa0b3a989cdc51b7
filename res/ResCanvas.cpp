/*
 * Draws pictures with one font and one painter style, and turns them into bytes for files and
 * blobs. A picture starts in Blank, is drawn on through a Pen, can be tested by CheckKey, and is
 * then encoded by BmpBytes or ImageBlob, which share BottomUpPixels and PutLe. LoadFonts has to
 * succeed before text is drawn or measured, because UiFont takes its family from the shared
 * g_family. Finish with the Pen before reading the picture, as its painter stays active on the
 * image until it is destroyed.
 */
#include "res/ResCanvas.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>

#include <cstdint>
#include <cstring>

namespace resgen {

namespace {

// Set by LoadFonts and read without a lock, so loading must not overlap drawing on another thread.
QString g_family;

// Shifts the low byte out first, whatever the host's byte order: 54 in 4 bytes is 36 00 00 00.
// bytes must not exceed 4, as a wider shift is undefined.
void PutLe(std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

}  // namespace

bool LoadFonts(const std::string& fontFile, std::string* error) {
    const int id = QFontDatabase::addApplicationFont(QString::fromStdString(fontFile));
    // Qt returns -1 for a font it cannot load. That case and a font without families both end in
    // the error below, leaving g_family as it was.
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        if (error) *error = "cannot load the font " + fontFile;
        return false;
    }
    g_family = families.front();
    return true;
}

QFont UiFont(double pixelSize) {
    QFont font(g_family);
    font.setBold(true);
    // Qt takes whole pixels here, so the size is rounded: 13.5 becomes 14.
    font.setPixelSize(static_cast<int>(pixelSize + 0.5));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setKerning(true);
    return font;
}

QImage Blank(int w, int h) {
    // This format stores no alpha; only the key colour marks a pixel as transparent.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(palette::kKey);
    return image;
}

Pen::Pen(QImage& image) : painter_(&image) {
    painter_.setRenderHint(QPainter::Antialiasing, true);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
}

void Pen::Plate(const QRectF& r, const QColor& fill, double radius) {
    // Save and restore confine the changes to this plate, so a Stroke or Fill set earlier still
    // applies afterwards.
    painter_.save();
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(fill);
    if (radius > 0)
        painter_.drawRoundedRect(r, radius, radius);
    else
        painter_.drawRect(r);
    painter_.restore();
}

void Pen::Text(const QRectF& r, const QString& text, double pixelSize, const QColor& colour, int align) {
    painter_.save();
    painter_.setFont(UiFont(pixelSize));
    painter_.setPen(colour);
    painter_.drawText(r, align, text);
    painter_.restore();
}

// Stroke and Fill each switch the other off and stay in force until the next call.
void Pen::Stroke(const QColor& colour, double width) {
    QPen pen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter_.setPen(pen);
    painter_.setBrush(Qt::NoBrush);
}

void Pen::Fill(const QColor& colour) {
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(colour);
}

double TextWidth(const QString& text, double pixelSize) {
    return QFontMetricsF(UiFont(pixelSize)).horizontalAdvance(text);
}

bool CheckKey(const QImage& image, bool opaque, std::string* error) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            const int r = qRed(c), g = qGreen(c), b = qBlue(c);
            // All three channels must be below 40: (39, 39, 39) is keyed, (0, 0, 40) is not. Pure
            // black is then accepted unless opaque is set.
            const bool keyed = r < 40 && g < 40 && b < 40;
            if (keyed && (opaque || r != 0 || g != 0 || b != 0)) {
                if (error)
                    *error = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is keyed: (" +
                             std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + ")";
                return false;
            }
        }
    return true;
}

std::string BottomUpPixels(const QImage& image, const char* order, int rowAlign) {
    const int w = image.width(), h = image.height();
    const std::size_t channels = std::strlen(order);
    // Rounds the row up to the alignment: 5 pixels of 3 channels at alignment 4 give (15 + 3) / 4
    // * 4 = 16, one byte of padding.
    const std::size_t row = (channels * static_cast<std::size_t>(w) + static_cast<std::size_t>(rowAlign) - 1) /
                            static_cast<std::size_t>(rowAlign) * static_cast<std::size_t>(rowAlign);
    std::string out;
    out.reserve(row * static_cast<std::size_t>(h));
    for (int y = h - 1; y >= 0; --y) {
        const std::size_t start = out.size();
        for (int x = 0; x < w; ++x) {
            const QRgb c = image.pixel(x, y);
            // A letter other than r, g or b writes alpha.
            for (const char* o = order; *o; ++o)
                out.push_back(static_cast<char>(*o == 'r' ? qRed(c) : *o == 'g' ? qGreen(c) : *o == 'b' ? qBlue(c) : qAlpha(c)));
        }
        out.append(row - (out.size() - start), '\0');
    }
    return out;
}

std::string BmpBytes(const QImage& image) {
    const int w = image.width(), h = image.height();
    // Must equal the row length BottomUpPixels produces for 3 channels at alignment 4, or the
    // sizes in the header disagree with the data.
    const int row = (3 * w + 3) / 4 * 4;
    const std::uint32_t dataSize = static_cast<std::uint32_t>(row * h);
    std::string out;
    out += "BM";
    // 54 is the 14-byte file header plus the 40-byte info header.
    PutLe(out, 54 + dataSize, 4);
    PutLe(out, 0, 4);
    PutLe(out, 54, 4);
    PutLe(out, 40, 4);  // BITMAPINFOHEADER
    PutLe(out, static_cast<std::uint32_t>(w), 4);
    // A positive height tells readers that the bottom row comes first.
    PutLe(out, static_cast<std::uint32_t>(h), 4);
    PutLe(out, 1, 2);
    PutLe(out, 24, 2);
    PutLe(out, 0, 4);  // uncompressed
    PutLe(out, dataSize, 4);
    PutLe(out, 2835, 4);  // 72 dpi
    PutLe(out, 2835, 4);
    PutLe(out, 0, 4);
    PutLe(out, 0, 4);
    return out + BottomUpPixels(image, "bgr", 4);
}

std::string ImageBlob(const QImage& image) {
    const int w = image.width(), h = image.height();
    std::string out;
    auto putInt = [&](std::int32_t v) { PutLe(out, static_cast<std::uint32_t>(v), 4); };
    auto putFloat = [&](float v) {
        std::uint32_t u;
        // Copies the float's bit pattern; a cast would convert the value. 1.0f is written as 00 00
        // 80 3F.
        std::memcpy(&u, &v, 4);
        PutLe(out, u, 4);
    };
    putInt(3);
    putInt(w * h);
    putInt(w);
    putInt(h);
    putInt(1);
    for (int k = 0; k < 3; ++k) putFloat(1.0f);
    // Rows are unpadded here, so the blob is 32 header bytes plus 3 * w * h: a 2 x 2 picture takes
    // 44.
    return out + BottomUpPixels(image, "rgb");
}

}  // namespace resgen
