#include "waiting_panel.hpp"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace velorane {

namespace {

// The interface's own colours (ui/styles.css, the title bar).
const QColor kPageText(0x43, 0x14, 0x07);
const QColor kTitleStrip(0xc2, 0x41, 0x0c);
const QColor kTitleStripEdge(0xfa, 0xcc, 0x15);
const QColor kTitleText(0xff, 0xfb, 0xeb);
const QColor kAccent(0xea, 0x58, 0x0c);
const QColor kMutedText(0x9a, 0x34, 0x12);
const QColor kCardEdge(0xfe, 0xd7, 0xaa);
constexpr int kTitleStripHeight = 32;

QFont sans(int pixelSize, QFont::Weight weight) {
  QFont font(QStringLiteral("DM Sans"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  return font;
}

}  // namespace

WaitingPanel::WaitingPanel(const QString& title, const QString& line, const QString& detail, QWidget* parent)
    : QWidget(parent), title_(title), line_(line), detail_(detail) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void WaitingPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF all = rect();

  QLinearGradient page(all.topLeft(), all.bottomRight());
  page.setColorAt(0.0, QColor(0xff, 0xed, 0xd5));
  page.setColorAt(0.52, QColor(0xfe, 0xf3, 0xc7));
  page.setColorAt(1.0, QColor(0xfd, 0xba, 0x74));
  painter.fillRect(all, page);

  const QRectF strip(0, 0, all.width(), kTitleStripHeight);
  painter.fillRect(strip, kTitleStrip);
  painter.fillRect(QRectF(0, kTitleStripHeight - 1, all.width(), 1), kTitleStripEdge);
  QFont titleFont = sans(10, QFont::Bold);
  titleFont.setCapitalization(QFont::AllUppercase);
  titleFont.setLetterSpacing(QFont::PercentageSpacing, 115);
  painter.setFont(titleFont);
  painter.setPen(kTitleText);
  painter.drawText(strip, Qt::AlignCenter, title_);

  // A white card in the middle, as the screens' panels are.
  const QSizeF cardSize(520, 150);
  const QRectF card(QPointF((all.width() - cardSize.width()) / 2,
                            kTitleStripHeight + (all.height() - kTitleStripHeight - cardSize.height()) / 2),
                    cardSize);
  QPainterPath box;
  box.addRoundedRect(card, 16, 16);
  painter.fillPath(box, QColor(255, 255, 255, 235));
  painter.setPen(QPen(kCardEdge, 1));
  painter.drawPath(box);

  const QRectF text = card.adjusted(28, 0, -28, 0);
  painter.setPen(kAccent);
  painter.setFont(sans(12, QFont::Bold));
  painter.drawText(QRectF(text.left(), card.top() + 28, text.width(), 18), Qt::AlignHCenter | Qt::AlignVCenter,
                   QStringLiteral("VELORANE"));
  painter.setPen(kPageText);
  painter.setFont(sans(20, QFont::Bold));
  painter.drawText(QRectF(text.left(), card.top() + 56, text.width(), 30), Qt::AlignHCenter | Qt::AlignVCenter, line_);
  painter.setPen(kMutedText);
  painter.setFont(sans(14, QFont::Normal));
  painter.drawText(QRectF(text.left(), card.top() + 94, text.width(), 24), Qt::AlignHCenter | Qt::AlignVCenter, detail_);
}

}  // namespace velorane
