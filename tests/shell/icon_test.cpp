// The icon artwork as committed: the decoded window icon, the icon group's images,
// the .ico and the page icon must agree with one another.
#include <QByteArray>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "default_icon.hpp"

namespace {

const QString kRoot = QStringLiteral(VELORANE_SOURCE_DIR);

const std::uint8_t kIncBytes[] =
#include "default_icon_data.inc"
    ;

QByteArray readAll(const QString& relative) {
  QFile f(kRoot + QLatin1Char('/') + relative);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << relative.toStdString();
  return f.readAll();
}

QImage rgbaOf(const QString& relative) {
  QImage image;
  EXPECT_TRUE(image.loadFromData(readAll(relative), "PNG")) << relative.toStdString();
  return image.convertToFormat(QImage::Format_RGBA8888);
}

TEST(Icons, DecodedWindowIconEqualsThe16PixelImage) {
  static_assert(sizeof kIncBytes == 1024, "16 x 16 x 4 bytes");
  const QImage png = rgbaOf(QStringLiteral("shell/resources/icons/icon-16.png"));
  ASSERT_EQ(png.width(), 16);
  ASSERT_EQ(png.height(), 16);
  for (int y = 0; y < 16; ++y) {
    ASSERT_EQ(0, std::memcmp(png.constScanLine(y), kIncBytes + y * 64, 64)) << "row " << y;
  }
  const velorane::IconView view = velorane::defaultWindowIcon();
  ASSERT_EQ(view.byteCount(), 1024u);
  EXPECT_EQ(0, std::memcmp(view.rgba, kIncBytes, 1024));
  // The artwork is not blank: a transparent corner, an opaque middle.
  EXPECT_EQ(kIncBytes[3], 0);
  EXPECT_EQ(kIncBytes[(8 * 16 + 8) * 4 + 3], 255);
}

TEST(Icons, IcoHoldsTheSevenPngImagesInOrder) {
  const QByteArray ico = readAll(QStringLiteral("shell/resources/icons/icon.ico"));
  ASSERT_GE(ico.size(), 6);
  auto u16 = [&](int at) { return int(quint8(ico[at])) | int(quint8(ico[at + 1])) << 8; };
  auto u32 = [&](int at) { return quint32(u16(at)) | quint32(u16(at + 2)) << 16; };
  ASSERT_EQ(u16(2), 1);
  ASSERT_EQ(u16(4), 7);
  const int sizes[] = {16, 24, 32, 48, 64, 128, 256};
  for (int i = 0; i < 7; ++i) {
    const int entry = 6 + 16 * i;
    const int width = quint8(ico[entry]) == 0 ? 256 : quint8(ico[entry]);
    EXPECT_EQ(width, sizes[i]);
    EXPECT_EQ(u16(entry + 6), 32);
    const QByteArray png = ico.mid(int(u32(entry + 12)), int(u32(entry + 8)));
    EXPECT_EQ(png, readAll(QStringLiteral("shell/resources/icons/icon-%1.png").arg(sizes[i]))) << sizes[i];
    const QImage image = QImage::fromData(png, "PNG");
    EXPECT_EQ(image.width(), sizes[i]);
    EXPECT_TRUE(image.hasAlphaChannel());
  }
}

TEST(Icons, PageIconIs512PixelsWithAlpha) {
  const QImage image = rgbaOf(QStringLiteral("ui/public/icon.png"));
  EXPECT_EQ(image.width(), 512);
  EXPECT_EQ(image.height(), 512);
  EXPECT_EQ(readAll(QStringLiteral("ui/public/icon.png")), readAll(QStringLiteral("shell/resources/icons/icon.png")));
}

}  // namespace
