// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QSize>
#include <QString>
#include <QTextLayout>
#include <QWidget>

namespace kanetoki {

// Label1: the message of the message screen, white on the black window behind it. The text is
// drawn exactly as typed (an ampersand is an ampersand, markup is not interpreted). It takes one
// line when it fits the room it is given; a longer text wraps, at word boundaries where there are
// any and between any two characters where there are not, and a text that would still be taller
// than the room is set smaller until all of it fits.
//
// The label's rectangle belongs to it: clicks and pointer movement over it neither dismiss the
// screen nor reach the window.
class MessageLabel : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal minimumPointSize = 6;

    explicit MessageLabel(QWidget* parent = nullptr);

    // The message font at its full size: the Japanese gothic face, 36 points.
    static QFont messageFont();
    // Lays the texts out and draws them once off screen in the message font, so that their glyphs
    // are shaped and cached before their minute comes and the screen goes up without waiting for them.
    static void warmUp(const QStringList& texts);

    // Sets the text and sizes the label to it for a screen of this size.
    void setMessage(const QString& text, QSize room);

    QString text() const { return m_text; }
    int lineCount() const { return m_layout.lineCount(); }
    QFont usedFont() const { return m_layout.font(); }
    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // Lays the text out in font at most width wide; returns the height it takes.
    qreal layOut(const QFont& font, qreal width);

    QString m_text;
    QTextLayout m_layout;
    QSize m_size;
};

} // namespace kanetoki
