// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Reader.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <variant>

// The reader of the targets that run MeCab, opened once in LLVMFuzzerInitialize and kept for the
// run; one that cannot open ends the run at once.
inline const kanetoki::speech::Reader* openReaderOrExit()
{
    auto opened = kanetoki::speech::Reader::open();
    if (auto* error = std::get_if<QString>(&opened)) {
        std::fprintf(stderr, "the reader cannot open: %s\n", qPrintable(*error));
        std::exit(1);
    }
    return std::get<std::unique_ptr<kanetoki::speech::Reader>>(opened).release();
}
