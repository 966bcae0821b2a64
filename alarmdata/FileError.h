// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

namespace kanetoki {

// A file that could not be created, read or written: where, and why, in words for the user.
struct FileError
{
    QString path;
    QString reason;

    // "<path>: <reason>", for a message box or a line on stderr.
    QString message() const { return path + QStringLiteral(": ") + reason; }
};

using MaybeError = std::optional<FileError>;

} // namespace kanetoki
