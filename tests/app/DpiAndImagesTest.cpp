/*
 * Checks the conversion of logical DPI into scale factors and pixel sizes, and the loading of
 * icons and PNG images from a resource folder built for each test in a temporary directory.
 */
#include "app/DpiScale.h"
#include "app/ImageResources.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

namespace {

TEST(DpiScale, FromLogicalDpi)
{
    struct Case {
        int dpiX, dpiY;
        BOOL known;
        double x, y;
    };
    // Scale is DPI over 96, so 144 gives 1.5, and 120 by 192 gives 1.25 by 2.0. A zero or negative
    // value on either axis reports unknown and leaves the 7.0 values untouched.
    const Case cases[] = {
        {96, 96, TRUE, 1.0, 1.0},
        {144, 144, TRUE, 1.5, 1.5},
        {120, 192, TRUE, 1.25, 2.0},
        {0, 96, FALSE, 7.0, 7.0},
        {96, -1, FALSE, 7.0, 7.0},
    };
    for (const Case& c : cases) {
        _DPI_SCALE s{7.0, 7.0};
        EXPECT_EQ(DpiScaleFromLogicalDpi(c.dpiX, c.dpiY, s), c.known) << c.dpiX << "x" << c.dpiY;
        EXPECT_DOUBLE_EQ(s.x, c.x);
        EXPECT_DOUBLE_EQ(s.y, c.y);
    }
}

TEST(DpiScale, SizesScaleToTheNearestPixel)
{
    EXPECT_EQ(ScaleByDpi(16, 144), 24);
    EXPECT_EQ(ScaleByDpi(15, 144), 23);  // 22.5 rounds up
    EXPECT_EQ(ScaleByDpi(15, 120), 19);  // 18.75
    EXPECT_EQ(ScaleByDpi(246, 96), 246);
}

TEST(DpiScale, KeptOnceMeasured)
{
    // The offscreen screen has 96 logical pixels per inch.
    QWidget w;
    _DPI_SCALE s{0.0, 0.0};
    EXPECT_TRUE(GetDpiScale(s, &w));
    EXPECT_DOUBLE_EQ(s.x, 1.0);
    EXPECT_DOUBLE_EQ(s.y, 1.0);
    _DPI_SCALE again{0.0, 0.0};
    // With no widget, the scale measured by the earlier call is returned.
    EXPECT_TRUE(GetDpiScale(again, nullptr));
    EXPECT_DOUBLE_EQ(again.x, 1.0);
}

class ImageResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("icons"));
        QDir(dir.path()).mkpath(QStringLiteral("png"));
        QImage icon(32, 32, QImage::Format_ARGB32);
        icon.fill(Qt::red);
        // Files are named by resource id: 139 is an icon, 200 a PNG and 201 a file that is not an
        // image, while 140 and 202 are absent.
        ASSERT_TRUE(icon.save(dir.filePath(QStringLiteral("icons/139.png"))));
        QImage logo(246, 131, QImage::Format_ARGB32);
        logo.fill(Qt::blue);
        ASSERT_TRUE(logo.save(dir.filePath(QStringLiteral("png/200.png"))));
        QFile broken(dir.filePath(QStringLiteral("png/201.png")));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
        broken.close();
        SetResourceImageFolder(dir.path());
    }
    // Clearing the folder keeps later tests from loading from the temporary directory, which is
    // removed with the fixture.
    void TearDown() override { SetResourceImageFolder(QString()); }

    QTemporaryDir dir;
};

TEST_F(ImageResources, IconsAtTheAskedSize)
{
    const QPixmap small = LoadIconForDpi(139, 15, 15, TRUE, kProgramIconModule);
    ASSERT_FALSE(small.isNull());
    EXPECT_EQ(small.deviceIndependentSize().toSize(), QSize(15, 15)) << "scaled by 96 / 96";
    const QPixmap large = LoadIconForDpi(139, 48, 40, FALSE, kProgramIconModule);
    // The 32 pixel image is scaled to exactly the 48 by 40 asked for, without keeping its shape.
    EXPECT_EQ(large.deviceIndependentSize().toSize(), QSize(48, 40)) << "a small icon is stretched";
    EXPECT_TRUE(LoadIconForDpi(140, 16, 16, FALSE, kProgramIconModule).isNull());
    // A system icon comes from another module and needs no file in the folder.
    EXPECT_FALSE(LoadIconForDpi(IDI_INFORMATION, 16, 16, TRUE, kSystemIconModule).isNull());
}

TEST_F(ImageResources, PngResources)
{
    const QImage logo = LoadPngResource(200);
    ASSERT_FALSE(logo.isNull());
    EXPECT_EQ(logo.size(), QSize(246, 131));
    EXPECT_TRUE(LoadPngResource(201).isNull());
    EXPECT_TRUE(LoadPngResource(202).isNull());
}

} // namespace
