// Draws the VELORANE icon artwork: a rounded turquoise square with a dark green
// band across its upper part and a light panel below.
//
// Usage: velorane-make-icons <repository root>
// Writes shell/resources/icons/icon-<N>.png (16..256), icon.png (512),
// icon.ico (the seven PNG images, smallest first), ui/public/icon.png (512) and
// shell/context/default_icon_data.inc (the 16-px image as straight-alpha RGBA).
//
// Each size is drawn on its own rather than scaled down, so the small images stay
// crisp. The output is committed; run this again only when the artwork changes.
#include <QByteArray>
#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <vector>

namespace {

const QColor kTurquoise(0x1f, 0xc2, 0xb5);
const QColor kDarkGreen(0x0f, 0x4d, 0x3a);
const QColor kLightPanel(0xec, 0xfd, 0xf7);

QImage drawIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(Qt::NoPen);
  const qreal s = size;
  const qreal margin = s <= 16 ? 0.0 : s * 0.04;
  const QRectF square(margin, margin, s - 2 * margin, s - 2 * margin);
  const qreal radius = square.width() * 0.22;

  QPainterPath outline;
  outline.addRoundedRect(square, radius, radius);
  p.fillPath(outline, kTurquoise);

  // The band runs across the whole square but stays inside its rounded outline.
  p.setClipPath(outline);
  const QRectF band(square.left(), square.top() + square.height() * 0.16, square.width(),
                    square.height() * 0.22);
  p.fillRect(band, kDarkGreen);
  p.setClipping(false);

  const qreal inset = square.width() * 0.17;
  const QRectF panel(square.left() + inset, square.top() + square.height() * 0.49,
                     square.width() - 2 * inset, square.height() * 0.34);
  const qreal panelRadius = panel.height() * 0.18;
  QPainterPath panelPath;
  panelPath.addRoundedRect(panel, panelRadius, panelRadius);
  p.fillPath(panelPath, kLightPanel);
  p.end();
  // Straight alpha, byte order R G B A: the layout the PNG stores and the window icon uses.
  return image.convertToFormat(QImage::Format_RGBA8888);
}

QByteArray pngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

void putLe16(QByteArray& out, quint16 v) {
  out.append(char(v & 0xff));
  out.append(char(v >> 8));
}
void putLe32(QByteArray& out, quint32 v) {
  for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xff));
}

// An .ico file whose entries are PNG streams (understood by Windows since Vista and
// by both resource compilers).
QByteArray icoOf(const std::vector<std::pair<int, QByteArray>>& images) {
  QByteArray out;
  putLe16(out, 0);
  putLe16(out, 1);
  putLe16(out, quint16(images.size()));
  quint32 offset = 6 + 16 * quint32(images.size());
  for (const auto& [size, png] : images) {
    out.append(char(size >= 256 ? 0 : size));
    out.append(char(size >= 256 ? 0 : size));
    out.append(char(0));  // no palette
    out.append(char(0));
    putLe16(out, 1);   // planes
    putLe16(out, 32);  // bits per pixel
    putLe32(out, quint32(png.size()));
    putLe32(out, offset);
    offset += quint32(png.size());
  }
  for (const auto& entry : images) out.append(entry.second);
  return out;
}

QByteArray braceList(const QImage& image) {
  QByteArray out = "{\n";
  const uchar* bits = image.constBits();
  const int count = image.width() * image.height() * 4;
  for (int i = 0; i < count; ++i) {
    if (i % 16 == 0) out += "  ";
    out += QByteArray::number(bits[i]);
    out += (i + 1 == count) ? "\n" : (i % 16 == 15 ? ",\n" : ", ");
  }
  out += "}\n";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <repository root>\n", argv[0]);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QDir root(QString::fromLocal8Bit(argv[1]));
  const QString iconDir = root.filePath("shell/resources/icons");
  QDir().mkpath(iconDir);

  bool ok = true;
  std::vector<std::pair<int, QByteArray>> group;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    const QImage image = drawIcon(size);
    const QByteArray png = pngBytes(image);
    ok = writeFile(QStringLiteral("%1/icon-%2.png").arg(iconDir).arg(size), png) && ok;
    group.emplace_back(size, png);
    if (size == 16) {
      if (image.sizeInBytes() != 1024) {
        std::fprintf(stderr, "unexpected 16-px image size\n");
        return 1;
      }
      ok = writeFile(root.filePath("shell/context/default_icon_data.inc"), braceList(image)) && ok;
    }
  }
  ok = writeFile(iconDir + "/icon.ico", icoOf(group)) && ok;
  const QByteArray large = pngBytes(drawIcon(512));
  ok = writeFile(iconDir + "/icon.png", large) && ok;
  ok = writeFile(root.filePath("ui/public/icon.png"), large) && ok;
  return ok ? 0 : 1;
}
