// The attachment chooser's pictures and sizes: the smallest width and height
// among the type pictures, pictures turned top-down with white see-through,
// and the size text of a shape.
#include "treatment/CDlgButtonSelect.h"

#include <gtest/gtest.h>

#include <QImage>

#include <vtkCubeSource.h>
#include <vtkDataSetCollection.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

namespace {

// A w x h picture, white but for its first (bottom) row, which is red.
vtkSmartPointer<vtkImageData> Picture(int w, int h) {
    auto image = vtkSmartPointer<vtkImageData>::New();
    image->SetDimensions(w, h, 1);
    image->AllocateScalars(VTK_UNSIGNED_CHAR, 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto* p = static_cast<unsigned char*>(image->GetScalarPointer(x, y, 0));
            p[0] = 255;
            p[1] = p[2] = y == 0 ? 0 : 255;
        }
    return image;
}

TEST(AttachmentChooser, PicturesTakeTheSmallestWidthAndHeightTopDownWithWhiteClear) {
    vtkNew<vtkDataSetCollection> images;
    images->AddItem(Picture(40, 30));
    images->AddItem(Picture(33, 20));
    int w = 0, h = 0;
    CDlgButtonSelect::ThumbSize(images, 2, w, h);
    EXPECT_EQ(w, 33);
    EXPECT_EQ(h, 20);
    CDlgButtonSelect::ThumbSize(images, 0, w, h);
    EXPECT_EQ(w, 0);

    const QImage thumb = CDlgButtonSelect::Thumbnail(Picture(33, 20), 33, 20);
    ASSERT_EQ(thumb.size(), QSize(33, 20));
    EXPECT_EQ(thumb.pixel(5, 19), qRgba(255, 0, 0, 255)) << "the image's first row is the picture's last";
    EXPECT_EQ(qAlpha(thumb.pixel(5, 0)), 0) << "white is see-through";
    EXPECT_EQ(CDlgButtonSelect::Thumbnail(Picture(40, 30), 33, 20).size(), QSize(33, 20));
    EXPECT_TRUE(CDlgButtonSelect::Thumbnail(nullptr, 33, 20).isNull());
}

TEST(AttachmentChooser, SizesShowEachExtentToOneDecimal) {
    vtkNew<vtkCubeSource> box;
    box->SetXLength(2.0);
    box->SetYLength(1.26);
    box->SetZLength(0.8);
    box->Update();
    EXPECT_EQ(CDlgButtonSelect::SizeText(box->GetOutput()), "2.0*1.3*0.8");
    vtkNew<vtkPolyData> empty;
    EXPECT_EQ(CDlgButtonSelect::SizeText(empty), "0.0*0.0*0.0");
}

}  // namespace
