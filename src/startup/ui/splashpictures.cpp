/*
 * Paints the program's pictures at run time with QPainter instead of loading images: a splash
 * background in two language variants and a small window icon. Both go through one emblem routine,
 * which places its drawing inside a given area and takes the accent colour from the caller.
 * QPixmap needs a QGuiApplication, so neither picture can be made before that exists.
 */
#include "startup/ui/splashpictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace startup {

namespace {

// The splash window takes its fixed size from these numbers and places its labels from them, with
// their top at 300 - 64 = 236.
constexpr int pictureWidth = 480;
constexpr int pictureHeight = 300;

// A stack of three price-list sheets with a price tag, the program's emblem.
void drawEmblem(QPainter &painter, const QRectF &area, const QColor &accent)
{
    painter.save();
    painter.translate(area.topLeft());
    const qreal w = area.width();
    const qreal h = area.height();
    // Back to front: the sheet with i = 0 is painted last and covers the others. The shift per
    // sheet is fixed at 10 and 8 pixels, while the sizes follow the area: at 190 by 170 the front
    // sheet starts at 15.2, 17.
    for (int i = 2; i >= 0; --i) {
        const QRectF sheet(w * 0.08 + i * 10, h * 0.10 + i * 8, w * 0.62, h * 0.72);
        painter.setPen(QPen(QColor(60, 60, 60), 1.5));
        painter.setBrush(i == 0 ? QColor(255, 255, 255) : QColor(235, 235, 228));
        painter.drawRect(sheet);
        if (i == 0) {
            painter.setPen(QPen(QColor(150, 150, 150), 1));
            for (int row = 1; row < 7; ++row) {
                const qreal y = sheet.top() + row * sheet.height() / 7;
                painter.drawLine(QPointF(sheet.left() + 6, y), QPointF(sheet.right() - 6, y));
            }
            painter.drawLine(QPointF(sheet.left() + sheet.width() * 0.62, sheet.top() + 6),
                QPointF(sheet.left() + sheet.width() * 0.62, sheet.bottom() - 6));
        }
    }
    QPainterPath tag;
    const QPointF tip(w * 0.95, h * 0.62);
    tag.moveTo(tip);
    tag.lineTo(w * 0.78, h * 0.45);
    tag.lineTo(w * 0.50, h * 0.45);
    tag.lineTo(w * 0.50, h * 0.80);
    tag.lineTo(w * 0.78, h * 0.80);
    tag.closeSubpath();
    painter.setPen(QPen(QColor(40, 40, 40), 1.5));
    painter.setBrush(accent);
    painter.drawPath(tag);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(w * 0.80, h * 0.625), 4, 4);
    painter.setPen(Qt::white);
    QFont font(QStringLiteral("Sans Serif"));
    font.setBold(true);
    // Cut to whole pixels: a height of 170 gives 27, the icon's 32 gives 5.
    font.setPixelSize(int(h * 0.16));
    painter.setFont(font);
    painter.drawText(QRectF(w * 0.50, h * 0.45, w * 0.28, h * 0.35), Qt::AlignCenter, QStringLiteral("$"));
    painter.restore();
}

} // namespace

QPixmap splashPicture(int number)
{
    const bool french = number == 1;
    QPixmap picture(pictureWidth, pictureHeight);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, pictureHeight);
    sky.setColorAt(0, french ? QColor(16, 52, 120) : QColor(110, 22, 30));
    sky.setColorAt(1, french ? QColor(70, 130, 200) : QColor(190, 90, 60));
    // The fill must cover the whole rectangle, because a new QPixmap starts with undefined
    // content.
    painter.fillRect(picture.rect(), sky);

    drawEmblem(painter, QRectF(24, 40, 190, 170), french ? QColor(200, 40, 40) : QColor(30, 90, 170));

    painter.setPen(Qt::white);
    QFont title(QStringLiteral("Serif"));
    title.setBold(true);
    title.setPixelSize(46);
    painter.setFont(title);
    painter.drawText(QRect(220, 60, 250, 60), Qt::AlignLeft | Qt::AlignVCenter,
        french ? QStringLiteral("Quelvaris") : QStringLiteral("Tornbelle"));
    QFont subtitle(QStringLiteral("Sans Serif"));
    subtitle.setPixelSize(15);
    painter.setFont(subtitle);
    painter.drawText(QRect(222, 120, 250, 60), Qt::AlignLeft | Qt::TextWordWrap,
        french ? QStringLiteral("Listes de prix et catalogues\ndes fournisseurs")
               : QStringLiteral("Suppliers' price lists\nand catalogues"));
    painter.setPen(QPen(QColor(255, 255, 255, 120), 2));
    // At 228 the line stays just above the splash window's labels, which begin at 236.
    painter.drawLine(20, 228, pictureWidth - 20, 228);
    return picture;
}

QPixmap frameIcon()
{
    QPixmap icon(32, 32);
    // Without this fill the pixels around the emblem would be undefined.
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    drawEmblem(painter, QRectF(0, 0, 32, 32), QColor(200, 40, 40));
    return icon;
}

} // namespace startup
