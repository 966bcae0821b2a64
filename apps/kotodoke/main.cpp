// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main.h"

int main(int argc, char** argv)
{
    return kanetoki::Main(argc, argv);
}
