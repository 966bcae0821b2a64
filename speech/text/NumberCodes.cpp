// SPDX-FileCopyrightText: 2027 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "NumberCodes.h"

#include "TextClasses.h"

#include <QString>
#include <QStringList>

namespace kanetoki::speech::numbers {

bool readsAsCode(QStringView before, QStringView digits)
{
    if (digits.size() < 2)
        return false; // 部屋1 is room one, however it is meant
    // What may stand between the word and the digits.
    static const QStringList between
        = {QStringLiteral(" "),   QStringLiteral("　"),  QStringLiteral("の"), QStringLiteral("は"),
           QStringLiteral(":"),   QStringLiteral("："),  QStringLiteral("#"),  QStringLiteral("＃"),
           QStringLiteral("No."), QStringLiteral("NO."), QStringLiteral("№")};
    bool trimmed = true;
    while (trimmed && !before.isEmpty()) {
        trimmed = false;
        for (const QString& b : between) {
            if (before.endsWith(b)) {
                before.chop(b.size());
                trimmed = true;
            }
        }
    }
    static const QStringList words = {
        QStringLiteral("内線"),   QStringLiteral("番号"), QStringLiteral("請求書"), QStringLiteral("部屋"),
        QStringLiteral("電話"),   QStringLiteral("口座"), QStringLiteral("暗証"),   QStringLiteral("品番"),
        QStringLiteral("型番"),   QStringLiteral("伝票"), QStringLiteral("会員"),   QStringLiteral("受付"),
        QStringLiteral("整理券"), QStringLiteral("ID"),   QStringLiteral("コード"), QStringLiteral("ルーム"),
        QStringLiteral("郵便"),   QStringLiteral("〒"),   QStringLiteral("注文"),   QStringLiteral("予約"),
    };
    for (const QString& w : words) {
        // ID, not the end of a word in letters (Android 14)
        if (before.endsWith(w, Qt::CaseInsensitive)
            && !(text::isAsciiLetter(w.front()) && before.size() > w.size()
                 && text::isAsciiLetter(before[before.size() - w.size() - 1])))
            return true;
    }
    return false;
}

} // namespace kanetoki::speech::numbers
