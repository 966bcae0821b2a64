// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "YoteichoMain.h"

int main(int argc, char** argv)
{
    return kanetoki::yoteichoMain(argc, argv);
}
