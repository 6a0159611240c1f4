/*
 * Checks the drawn pictures by their pixels: size, transparency, enough drawn content, and that
 * pictures meant to differ really do.
 */
#include "workspace/ui/pictures.h"

#include <QBitmap>
#include <QImage>

#include <gtest/gtest.h>

namespace workspace {
namespace {

TEST(Pictures, TreePicturesAre18By15WithMagentaTransparent)
{
    for (TreePicture picture : { TreePicture::ClosedBook, TreePicture::OpenBook, TreePicture::TableSheet }) {
        SCOPED_TRACE(int(picture));
        const QImage image = treePictureImage(picture);
        ASSERT_EQ(image.size(), QSize(18, 15));
        EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 0, 255)); // the corner is background
        // Each comparison adds 0 or 1, so this counts the pixels that are not background. More
        // than 40 of the 270 must be drawn, which a blank picture fails.
        int drawn = 0;
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 18; ++x)
                drawn += image.pixelColor(x, y) != QColor(255, 0, 255);
        EXPECT_GT(drawn, 40);

        const QImage shown = treePicture(picture).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0); // magenta is transparent once shown
        EXPECT_EQ(qAlpha(shown.pixel(8, 7)), 255);
    }
    EXPECT_NE(treePictureImage(TreePicture::ClosedBook), treePictureImage(TreePicture::OpenBook));
    // 9 is none of the three pictures tested above; such a value must give a null pixmap.
    EXPECT_TRUE(treePicture(TreePicture(9)).isNull());
}

TEST(Pictures, StripPicturesDifferPerButton)
{
    // Holds the earlier buttons' pictures, so each new one is compared with all before it: 21
    // pairs for seven buttons.
    QList<QImage> images;
    for (int button = 0; button < 7; ++button) {
        const QPixmap pixmap = stripPicture(button, 40);
        ASSERT_EQ(pixmap.size(), QSize(40, 40));
        for (const QImage &other : images)
            EXPECT_NE(pixmap.toImage(), other) << button;
        images << pixmap.toImage();
    }
}

} // namespace
} // namespace workspace
