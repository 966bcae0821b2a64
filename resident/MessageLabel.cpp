// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageLabel.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace kanetoki {

MessageLabel::MessageLabel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Label1"));
    setFont(messageFont());
    setMouseTracking(true);
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::NoFocus);
    // No layout yet: loading the fonts waits until the tray icon is up (see Form1::Form_Load).
    resize(0, 0);
}

QFont MessageLabel::messageFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック"), QStringLiteral("Noto Sans CJK JP")});
    font.setPointSize(36);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

qreal MessageLabel::layOut(const QFont& font, qreal width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(Qt::AlignLeft);
    m_layout.clearLayout();
    m_layout.setFont(font);
    // A line break in the text (a late alarm's time under its message) starts a new line.
    m_layout.setText(QString(m_text).replace(u'\n', QChar::LineSeparator));
    m_layout.setTextOption(option);

    qreal height = 0;
    m_layout.beginLayout();
    for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    m_layout.endLayout();
    return height;
}

void MessageLabel::warmUp(const QStringList& texts)
{
    QImage scratch(8, 8, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    painter.setPen(Qt::white);
    for (const QString& text : texts) {
        QTextLayout layout(text, messageFont());
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
            line.setLineWidth(1 << 20);
        layout.endLayout();
        layout.draw(&painter, QPointF(0, 0));
    }
}

void MessageLabel::setMessage(const QString& text, QSize room)
{
    m_text = text;
    const qreal width = std::max(1, room.width());
    const qreal height = std::max(1, room.height());

    QFont font = messageFont();
    qreal used = layOut(font, width);
    // Shrink until the wrapped lines fit; the area a text needs goes with the square of its size.
    for (int round = 0; used > height && font.pointSizeF() > minimumPointSize && round < 40; ++round) {
        const qreal scale = std::clamp(std::sqrt(height / used) * 0.97, 0.5, 0.95);
        font.setPointSizeF(std::max(minimumPointSize, font.pointSizeF() * scale));
        used = layOut(font, width);
    }

    qreal widest = 0;
    for (int i = 0; i < m_layout.lineCount(); ++i)
        widest = std::max(widest, m_layout.lineAt(i).naturalTextWidth());
    // Each line centred in the label, so a wrapped message stays centred as a block and line by line.
    for (int i = 0; i < m_layout.lineCount(); ++i) {
        QTextLine line = m_layout.lineAt(i);
        line.setPosition(QPointF((widest - line.naturalTextWidth()) / 2, line.position().y()));
    }

    // Never beyond its room, even at the smallest size: what is around it (the snooze controls, the
    // hint) stays clear, and the label clips the rest.
    m_size = QSize(std::min(int(std::ceil(widest)), room.width()), std::min(int(std::ceil(used)), room.height()));
    resize(m_size);
    update();
}

void MessageLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(Qt::white);
    m_layout.draw(&painter, QPointF(0, 0));
}

// The label's own rectangle swallows the pointer: nothing there dismisses the screen.
void MessageLabel::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void MessageLabel::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void MessageLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

void MessageLabel::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}

} // namespace kanetoki
