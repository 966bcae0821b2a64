/*
 * Paints an alarm clock from vector shapes and offers it as an icon. appIcon() wraps a
 * ClockIconEngine, whose paint() draws through paintClock(); pixmap() sends a transparent pixmap
 * down the same path, so both give the same picture. Dimensions derive from the side of a square,
 * and later shapes cover earlier ones, so the drawing order matters.
 */
#include "AppIcon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace {

// Draws the clock into rect; stroke widths scale with the size, with a floor so 16 px stays legible.
void paintClock(QPainter* p, const QRectF& rect)
{
    // The clock fills a centred square: a 40 by 24 rectangle gives s = 24 and shifts the origin 8
    // to the right.
    const qreal s = std::min(rect.width(), rect.height());
    const QPointF origin(rect.x() + (rect.width() - s) / 2, rect.y() + (rect.height() - s) / 2);
    p->save();
    p->translate(origin);
    p->setRenderHint(QPainter::Antialiasing, true);

    const QColor ink(0x2b, 0x2b, 0x33);
    const QColor bell(0xd8, 0x3a, 0x2e);
    const QColor face(0xff, 0xfb, 0xf0);
    const qreal line = std::max<qreal>(1.0, s / 22.0);

    // Two bells on top, drawn first so the body overlaps their feet.
    p->setPen(QPen(ink, line * 0.75));
    p->setBrush(bell);
    const qreal bellR = s * 0.19;
    p->drawEllipse(QPointF(s * 0.24, s * 0.22), bellR, bellR);
    p->drawEllipse(QPointF(s * 0.76, s * 0.22), bellR, bellR);

    // Legs.
    p->setPen(QPen(ink, line * 1.2, Qt::SolidLine, Qt::RoundCap));
    p->drawLine(QPointF(s * 0.30, s * 0.82), QPointF(s * 0.20, s * 0.95));
    p->drawLine(QPointF(s * 0.70, s * 0.82), QPointF(s * 0.80, s * 0.95));

    // Body and face.
    const QPointF centre(s * 0.5, s * 0.56);
    const qreal bodyR = s * 0.37;
    p->setPen(QPen(ink, line * 0.75));
    p->setBrush(bell);
    p->drawEllipse(centre, bodyR, bodyR);
    p->setPen(Qt::NoPen);
    p->setBrush(face);
    // The red rim is 6% of the size but at least 1.5: at 16 px, 0.96 is raised to 1.5 and the face
    // radius is 5.92 - 1.5 = 4.42.
    const qreal faceR = bodyR - std::max<qreal>(1.5, s * 0.06);
    p->drawEllipse(centre, faceR, faceR);

    // Hour ticks only where there is room for them.
    if (s >= 32) {
        p->setPen(QPen(ink, std::max<qreal>(1.0, s / 64.0), Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 12; ++i) {
            // Angles run clockwise from 12 o'clock and y grows downwards, hence the minus before
            // the cosine: i = 3 gives a quarter turn, the tick at 3.
            const qreal a = i * M_PI / 6.0;
            const qreal outer = faceR * 0.92;
            const qreal inner = faceR * (i % 3 == 0 ? 0.72 : 0.82);
            p->drawLine(QPointF(centre.x() + outer * std::sin(a), centre.y() - outer * std::cos(a)),
                        QPointF(centre.x() + inner * std::sin(a), centre.y() - inner * std::cos(a)));
        }
    }

    // Hands at 7:30.
    p->setPen(QPen(ink, line, Qt::SolidLine, Qt::RoundCap));
    // Half past seven is 7.5 steps of 30 degrees, 225 in all, pointing down and left; the minute
    // hand goes straight down.
    const qreal hourA = 7.5 * M_PI / 6.0;
    p->drawLine(centre,
                QPointF(centre.x() + faceR * 0.5 * std::sin(hourA), centre.y() - faceR * 0.5 * std::cos(hourA)));
    p->drawLine(centre, QPointF(centre.x(), centre.y() + faceR * 0.75));
    p->setPen(Qt::NoPen);
    p->setBrush(ink);
    p->drawEllipse(centre, line * 0.7, line * 0.7);

    // Hammer knob between the bells.
    p->setBrush(ink);
    p->drawEllipse(QPointF(s * 0.5, s * 0.12), s * 0.05, s * 0.05);

    p->restore();
}

class ClockIconEngine : public QIconEngine
{
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.45);
        paintClock(painter, rect);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        // A new pixmap's contents are undefined, and the clock leaves the corners unpainted.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }

    // The engine has no state of its own, so a new one is a full copy.
    QIconEngine* clone() const override { return new ClockIconEngine; }

    QString key() const override { return QStringLiteral("KanetokiClock"); }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {QSize(16, 16), QSize(22, 22), QSize(24, 24),   QSize(32, 32),
                QSize(48, 48), QSize(64, 64), QSize(128, 128), QSize(256, 256)};
    }
};

} // namespace

QIcon appIcon()
{
    // QIcon takes ownership of the engine.
    return QIcon(new ClockIconEngine);
}
