// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppIcon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace {

// Draws the clock into rect: the same picture as data/icons/kanetoki.svg (a white alarm clock with
// red bells on a dark rounded square, hands at 7:30), in that file's 256-unit coordinates, so the
// tray, the windows and the desktop's launcher show one icon. The quarter-hour marks are left out
// below 32 px, where they would only blur.
void paintClock(QPainter* p, const QRectF& rect)
{
    const qreal s = std::min(rect.width(), rect.height());
    p->save();
    p->translate(rect.x() + (rect.width() - s) / 2, rect.y() + (rect.height() - s) / 2);
    p->scale(s / 256.0, s / 256.0);
    p->setRenderHint(QPainter::Antialiasing, true);

    const QColor dark(0x2b, 0x2b, 0x33);
    const QColor bell(0xe0, 0x47, 0x3a);
    const QColor white(Qt::white);
    const auto disc = [p](QPointF c, qreal r, const QColor& colour) {
        p->setPen(Qt::NoPen);
        p->setBrush(colour);
        p->drawEllipse(c, r, r);
    };
    const auto stroke = [p](qreal width, const QColor& colour) {
        p->setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
        p->setBrush(Qt::NoBrush);
    };

    p->setPen(Qt::NoPen);
    p->setBrush(dark);
    p->drawRoundedRect(QRectF(8, 8, 240, 240), 48, 48);
    disc({70, 72}, 34, bell);
    disc({186, 72}, 34, bell);
    disc({128, 48}, 12, white);
    stroke(16, white);
    p->drawLine(QPointF(84, 196), QPointF(66, 222));
    p->drawLine(QPointF(172, 196), QPointF(190, 222));
    disc({128, 140}, 80, white);
    disc({128, 140}, 64, dark);
    if (s >= 32) {
        stroke(8, white);
        p->drawLine(QPointF(128, 86), QPointF(128, 96));
        p->drawLine(QPointF(182, 140), QPointF(172, 140));
        p->drawLine(QPointF(128, 194), QPointF(128, 184));
        p->drawLine(QPointF(74, 140), QPointF(84, 140));
    }
    stroke(12, white);
    p->drawLine(QPointF(128, 140), QPointF(107, 163));
    p->drawLine(QPointF(128, 140), QPointF(128, 178));
    disc({128, 140}, 10, white);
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
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }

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
    return QIcon(new ClockIconEngine);
}
