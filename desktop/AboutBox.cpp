// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AboutBox.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

// Supplies the version string compiled in through KANETOKI_VERSION and shows it in a modal about
// box. showAboutBox splits the caller's text into caption and first line, builds the widgets,
// places the box itself when there is no visible owner to centre it on, and returns only once the
// user has closed it.
QString programVersion()
{
    return QStringLiteral(KANETOKI_VERSION);
}

void showAboutBox(QWidget* owner, const QString& applicationText, const QString& otherText, const QIcon& icon)
{
    // Only the first '#' splits: "Clock#A#B" gives the title "Clock" and the line "A#B". Without
    // one the whole text is the title and the first line stays empty.
    const qsizetype hash = applicationText.indexOf(QLatin1Char('#'));
    const QString title = hash < 0 ? applicationText : applicationText.left(hash);
    const QString firstLine = hash < 0 ? QString() : applicationText.mid(hash + 1);

    // On the stack although it has a parent: it is destroyed on return, taking its child widgets
    // along.
    QDialog box(owner);
    box.setObjectName(QStringLiteral("AboutBox"));
    box.setWindowTitle(title);
    box.setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    box.setModal(true);
    if (!icon.isNull())
        box.setWindowIcon(icon);

    auto* iconLabel = new QLabel(&box);
    iconLabel->setObjectName(QStringLiteral("aboutIcon"));
    iconLabel->setPixmap(icon.pixmap(48, 48));
    iconLabel->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto* firstLabel = new QLabel(firstLine, &box);
    firstLabel->setObjectName(QStringLiteral("aboutFirstLine"));
    // Plain text keeps QLabel from taking a caller's text with tags in it for rich text.
    firstLabel->setTextFormat(Qt::PlainText);
    QFont bold = firstLabel->font();
    bold.setBold(true);
    firstLabel->setFont(bold);

    auto* versionLabel = new QLabel(QStringLiteral("バージョン %1").arg(programVersion()), &box);
    versionLabel->setObjectName(QStringLiteral("aboutVersion"));
    versionLabel->setTextFormat(Qt::PlainText);

    auto* otherLabel = new QLabel(otherText, &box);
    otherLabel->setObjectName(QStringLiteral("aboutOtherText"));
    otherLabel->setTextFormat(Qt::PlainText);
    otherLabel->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->addWidget(firstLabel);
    texts->addWidget(versionLabel);
    texts->addWidget(otherLabel);
    texts->addStretch();

    auto* row = new QHBoxLayout;
    row->addWidget(iconLabel);
    row->addSpacing(12);
    row->addLayout(texts, 1);

    auto* layout = new QVBoxLayout(&box);
    layout->addLayout(row);
    layout->addWidget(buttons);
    // Holds the dialog at the size its contents ask for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // A dialog is centred over its owner; an owner that is not on the screen (Kotodoke's hidden
    // main window, still at its first size in a corner) would put the box off to one side.
    if (!owner || !owner->isVisible()) {
        const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            // The box has not been shown yet, so its size must be settled before width() and
            // height() are used for centring.
            box.adjustSize();
            const QRect area = screen->availableGeometry();
            box.move(area.center() - QPoint(box.width() / 2, box.height() / 2));
        }
    }

    box.exec();
}
