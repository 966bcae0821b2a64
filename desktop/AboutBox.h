#pragma once

#include <QIcon>
#include <QString>

class QWidget;

// Modal "about" box: applicationText is "Title#First line"; the title goes to the window caption,
// the part after '#' is the first line of the box, followed by otherText and the icon.
void showAboutBox(QWidget* owner, const QString& applicationText, const QString& otherText, const QIcon& icon);
