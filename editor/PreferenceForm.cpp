#include "PreferenceForm.h"

#include "RuleControls.h"
#include "Twips.h"

#include "AlarmTable.h"
#include "DataDir.h"
#include "Settings.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QPushButton>
#include <QTime>

namespace kanetoki {

namespace {

constexpr int preferenceClientHeightTwips = 3885 + Form10::ruleRowsHeightTwips;

} // namespace

PreferenceForm::PreferenceForm(SpeechSink& speech, const QString& dataDir, AlarmTable& table,
                               const QString& timeSignalSetting, QWidget* parent)
    : Form10(EditorVariant::Kotodoke, speech, dataDir, parent)
    , m_table(table)
    , m_timeSignalSetting(timeSignalSetting)
    , m_clock([] { return QTime::currentTime().toString(QStringLiteral("HH:mm:ss")); })
{
    setObjectName(QStringLiteral("PreferenceForm"));
    setClientHeightTwips(preferenceClientHeightTwips);

    m_frame2 = new QGroupBox(this);
    m_frame2->setObjectName(QStringLiteral("Frame2"));
    m_frame2->setGeometry(twipsRect(195, 3090 + ruleRowsHeightTwips, 4050, 675));

    m_check1 = new QCheckBox(m_frame2);
    m_check1->setObjectName(QStringLiteral("Check1"));
    m_check1->setGeometry(twipsRect(250, 270, 1035, 255));

    m_command4 = new QPushButton(m_frame2);
    m_command4->setObjectName(QStringLiteral("Command4"));
    m_command4->setGeometry(twipsRect(3060, 285, 720, 270));
    m_command4->setAutoDefault(true);

    keepBelowList(m_frame2);

    setTabOrder(rules()->dateEdit(), m_command4);
    setTabOrder(m_command4, m_check1);

    connect(m_command4, &QPushButton::clicked, this, &PreferenceForm::Command4_Click);
}

MaybeError PreferenceForm::load()
{
    MaybeError error = Form10::load();
    m_check1->setChecked(m_timeSignalSetting == QLatin1String("ON"));
    return error;
}

void PreferenceForm::CharaSet()
{
    Form10::CharaSet();
    m_frame2->setTitle(QStringLiteral("Effect"));
    m_check1->setText(QStringLiteral("時報"));
    m_command4->setText(QStringLiteral("Test"));
}

QString PreferenceForm::testText(const QString& clockText)
{
    QString hour = clockText.left(2);
    bool ok = false;
    if (hour.toInt(&ok) < 10 && ok)
        hour = hour.right(1);
    return hour + QStringLiteral("時です");
}

void PreferenceForm::Command4_Click()
{
    m_speech.SpeakText(testText(m_clock()));
}

bool PreferenceForm::closeSteps()
{
    // The list first: when it cannot be saved the dialog stays open and nothing else changes.
    if (!isFilled())
        return true;
    if (!Form10::closeSteps())
        return false;

    if (MaybeError error = m_table.reload(alarmFilePath(dataDir()))) {
        reportFileError(QStringLiteral("アラームの一覧は保存しましたが、読み直せませんでした。"
                                       "これまでのアラームのまま動きます。"),
                        "cannot reload the alarm list", *error);
    }

    const bool on = m_check1->isChecked();
    if (MaybeError error = writeTimeSignal(dataDir(), on)) {
        reportFileError(QStringLiteral("時報の設定を保存できませんでした。次に起動したときは元の設定に戻ります。"),
                        "cannot save the hour-signal setting", *error);
    }
    m_timeSignalSetting = on ? QStringLiteral("ON") : QStringLiteral("OFF");
    Q_EMIT timeSignalApplied(m_timeSignalSetting);
    return true;
}

} // namespace kanetoki
