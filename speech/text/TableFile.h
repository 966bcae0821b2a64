// SPDX-FileCopyrightText: 2027 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <bitset>

// How the word tables are written: lines of fields, compiled in as resources. The tables themselves
// are SpeechTables' and CounterTable's.
namespace kanetoki::speech::tables {

// A set of UTF-16 code units: whether a table holds anything beginning with a character, told at
// once, as the scanner asks at every character of a text.
class CharSet
{
public:
    void insert(QChar c) { m_bits.set(c.unicode()); }
    bool contains(QChar c) const { return m_bits.test(c.unicode()); }

private:
    std::bitset<0x10000> m_bits;
};

// One line of a table that is neither blank nor a comment, split at spaces and tabs.
struct TableLine
{
    int number = 0;
    QStringList fields;
};

QList<TableLine> tableLines(const QByteArray& utf8);
// The text of a table compiled in (":/speech/<name>"); empty with *error set when it is missing.
QByteArray tableText(const QString& name, QString* error);
// Whether s is a reading as the tables give them: katakana and ー only.
bool isReading(const QString& s);

} // namespace kanetoki::speech::tables
