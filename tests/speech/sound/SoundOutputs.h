// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The two sound outputs the programs can speak through, for the tests that hold both to the same
// cases: a column "output" with a row for each, and the output a row names.
#include "AudioOutDevice.h"
#include "AudioOutPulse.h"

#include <QByteArray>
#include <QTest>

#include <memory>

namespace kanetoki::speech::soundtest {

// The value of KANETOKI_AUDIO that makes the programs choose each output.
inline void addOutputColumn()
{
    QTest::addColumn<QByteArray>("output");
}

inline void addOutputRows(const char* suffix = "")
{
    QTest::addRow("libpulse%s", suffix) << QByteArray("pulse");
    QTest::addRow("Qt Multimedia%s", suffix) << QByteArray("qt");
}

inline std::unique_ptr<AudioOut> makeOutput(const QByteArray& output)
{
    if (output == "qt")
        return std::make_unique<AudioOutDevice>();
    return std::make_unique<AudioOutPulse>();
}

} // namespace kanetoki::speech::soundtest
