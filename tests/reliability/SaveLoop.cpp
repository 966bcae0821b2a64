// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The saving process of the crash tests: saves one file over and over, alternating two contents,
// until it is killed. It gets ready (the contents built, the code page tables warm), writes 'r' and
// waits for one byte on stdin, so the driver can have the next one ready while it kills this one.
// Then it writes 's' to stdout as each save starts and 'd' when it has returned, so the driver can
// tell where its kill landed.
//
//   reliability_saveloop loop alarm <file> <lines>    writeAlarmFile, contents savedAlarmLines(…, 0/1)
//   reliability_saveloop loop signal <data dir>       writeTimeSignal, ON and OFF in turn
//   reliability_saveloop once alarm <file> <lines> <file size limit in bytes>
//       one save under RLIMIT_FSIZE with SIGXFSZ ignored; prints the error; exit 0 saved, 3 refused
#include "AlarmFile.h"
#include "SaveContents.h"
#include "Settings.h"
#include "TextFile.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

using namespace kanetoki;

namespace {

void mark(char c)
{
    (void)!::write(STDOUT_FILENO, &c, 1);
}

// Ready: the first save of a process would otherwise spend its time building tables, not writing.
bool ready()
{
    (void)TextFile::encode(QStringLiteral("準備"));
    mark('r');
    char go = 0;
    return ::read(STDIN_FILENO, &go, 1) == 1;
}

int usage()
{
    std::fprintf(stderr, "usage: reliability_saveloop loop|once alarm|signal <path> [lines] [limit]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return usage();
    const std::string how = argv[1], what = argv[2];
    const QString path = QString::fromLocal8Bit(argv[3]);
    const int lines = argc > 4 ? std::atoi(argv[4]) : 0;

    if (how == "once" && what == "alarm" && argc > 5) {
        const rlim_t limit = std::strtoull(argv[5], nullptr, 10);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit rl {limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &rl) != 0) {
            std::perror("setrlimit");
            return 2;
        }
        const MaybeError e = writeAlarmFile(path, test::savedAlarmLines(lines, 1));
        if (!e)
            return 0;
        std::printf("%s\n%s\n", qPrintable(e->path), qPrintable(e->reason));
        return 3;
    }
    if (how != "loop")
        return usage();

    if (what == "alarm") {
        const QStringList contents[2] = {test::savedAlarmLines(lines, 0), test::savedAlarmLines(lines, 1)};
        if (!ready())
            return 0;
        for (unsigned i = 1;; ++i) {
            mark('s');
            if (const MaybeError e = writeAlarmFile(path, contents[i % 2])) {
                std::fprintf(stderr, "%s\n", qPrintable(e->message()));
                return 1;
            }
            mark('d');
        }
    }
    if (what == "signal") {
        if (!ready())
            return 0;
        for (unsigned i = 1;; ++i) {
            mark('s');
            if (const MaybeError e = writeTimeSignal(path, i % 2 == 0)) {
                std::fprintf(stderr, "%s\n", qPrintable(e->message()));
                return 1;
            }
            mark('d');
        }
    }
    return usage();
}
