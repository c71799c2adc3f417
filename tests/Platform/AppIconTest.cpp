/*
 * Checks that each shipped icon size decodes as a PNG of exactly that size with a drawn middle,
 * and that the window icon offers at least as many sizes.
 */
#include "Platform/AppIcon.h"

#include <QImage>

#include <gtest/gtest.h>

TEST(AppIcon, ShipsEverySizeAsAPicture) {
    for (int size : AppIcon::Sizes()) {
        SCOPED_TRACE(size);
        const QImage img = QImage::fromData(AppIcon::Png(size), "PNG");
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.size(), QSize(size, size));
        // Drawn, not blank: transparent corners, an opaque middle.
        EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(img.pixel(size / 2, size / 2)), 255);
    }
    // A size that is not shipped gives empty data, not a scaled picture.
    EXPECT_TRUE(AppIcon::Png(20).isEmpty());
    const QIcon icon = AppIcon::Window();
    EXPECT_FALSE(icon.isNull());
    EXPECT_GE(icon.availableSizes().size(), AppIcon::Sizes().size());
}
