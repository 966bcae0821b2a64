#include "YoteichoMain.h"

#include "TerminationSignals.h"

#include "AppIcon.h"
#include "DataDir.h"
#include "Form10.h"
#include "Speaker.h"

#include <QApplication>
#include <QMessageBox>
#include <QTableView>

#include <cstdio>
#include <variant>

namespace kanetoki {

namespace {

int fail(const QString& what, const FileError& error)
{
    std::fprintf(stderr, "yoteicho: %s: %s\n", qPrintable(what), qPrintable(error.message()));
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Yoteicho"), what + QStringLiteral("\n\n") + error.message(),
                    QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return 1;
}

} // namespace

int yoteichoMain(int argc, char** argv)
{
    // The window is an ordinary one, but the other program of the pair needs X11 for its top-most
    // message screen; both run the same way so a desktop behaves alike for them.
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    // Qt takes its own options from the command line; everything else on it is ignored.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Yoteicho"));
    QApplication::setApplicationDisplayName(QStringLiteral("Yoteicho"));
    QApplication::setDesktopFileName(QStringLiteral("org.kanetoki.Yoteicho"));
    QApplication::setWindowIcon(appIcon());

    const std::variant<QString, FileError> dir = findDataDir();
    if (const FileError* error = std::get_if<FileError>(&dir))
        return fail(QStringLiteral("データを置くディレクトリを作れませんでした。"), *error);

    int status = 0;
    {
        Speaker speaker;
        Form10 form(EditorVariant::Yoteicho, speaker, std::get<QString>(dir));
        if (MaybeError error = form.load()) {
            status = fail(QStringLiteral("アラームファイルを開けませんでした。"), *error);
        } else {
            TerminationSignals termination([&form] { form.close(); });
            form.show();
            form.List1()->setFocus(Qt::OtherFocusReason);
            status = app.exec();
        }
    }
    Speaker::shutdown();
    return status;
}

} // namespace kanetoki
