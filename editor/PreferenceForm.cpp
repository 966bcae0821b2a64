#include "PreferenceForm.h"

#include "RuleControls.h"
#include "Twips.h"

#include "AlarmTable.h"
#include "DataDir.h"
#include "Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTime>

namespace kanetoki {

namespace {

// The voice's frame, below the hour signal's.
constexpr int voiceFrameTopTwips = 3825;
constexpr int voiceFrameHeightTwips = 1035;
constexpr int preferenceClientHeightTwips = 3885 + voiceFrameHeightTwips + 60 + Form10::ruleRowsHeightTwips;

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

    m_voiceFrame = new QGroupBox(this);
    m_voiceFrame->setObjectName(QStringLiteral("VoiceFrame"));
    m_voiceFrame->setGeometry(twipsRect(195, voiceFrameTopTwips + ruleRowsHeightTwips, 4050, voiceFrameHeightTwips));
    m_voiceLabel = new QLabel(m_voiceFrame);
    m_voiceLabel->setGeometry(twipsRect(250, 285, 600, 270));
    m_voiceCombo = new QComboBox(m_voiceFrame);
    m_voiceCombo->setObjectName(QStringLiteral("VoiceCombo"));
    m_voiceCombo->setGeometry(twipsRect(900, 270, 2880, 300));
    m_voiceLabel->setBuddy(m_voiceCombo);
    m_speedLabel = new QLabel(m_voiceFrame);
    m_speedLabel->setGeometry(twipsRect(250, 660, 600, 270));
    m_speedBox = new QDoubleSpinBox(m_voiceFrame);
    m_speedBox->setObjectName(QStringLiteral("SpeedBox"));
    m_speedBox->setGeometry(twipsRect(900, 645, 1000, 300));
    m_speedBox->setRange(VoiceSettings::minSpeed, VoiceSettings::maxSpeed);
    m_speedBox->setSingleStep(0.1);
    m_speedBox->setDecimals(2);
    m_speedLabel->setBuddy(m_speedBox);
    m_volumeLabel = new QLabel(m_voiceFrame);
    m_volumeLabel->setGeometry(twipsRect(2100, 660, 600, 270));
    m_volumeBox = new QSpinBox(m_voiceFrame);
    m_volumeBox->setObjectName(QStringLiteral("VolumeBox"));
    m_volumeBox->setGeometry(twipsRect(2780, 645, 1000, 300));
    m_volumeBox->setRange(0, 100);
    m_volumeBox->setSingleStep(10);
    m_volumeBox->setSuffix(QStringLiteral(" %"));
    m_volumeLabel->setBuddy(m_volumeBox);

    keepBelowList(m_frame2);
    keepBelowList(m_voiceFrame);

    setTabOrder(rules()->dateEdit(), m_command4);
    setTabOrder(m_command4, m_check1);
    setTabOrder(m_check1, m_voiceCombo);
    setTabOrder(m_voiceCombo, m_speedBox);
    setTabOrder(m_speedBox, m_volumeBox);

    connect(m_command4, &QPushButton::clicked, this, &PreferenceForm::Command4_Click);
}

MaybeError PreferenceForm::load()
{
    MaybeError error = Form10::load();
    m_check1->setChecked(m_timeSignalSetting == QLatin1String("ON"));
    m_voiceCombo->setCurrentIndex(m_voice.engine == VoiceSettings::Engine::Espeak ? 1 : 0);
    m_speedBox->setValue(m_voice.speed);
    m_volumeBox->setValue(m_voice.volume);
    return error;
}

VoiceSettings PreferenceForm::chosenVoice() const
{
    VoiceSettings voice;
    voice.engine = m_voiceCombo->currentIndex() == 1 ? VoiceSettings::Engine::Espeak : VoiceSettings::Engine::Natural;
    voice.speed = m_speedBox->value();
    voice.volume = m_volumeBox->value();
    return voice;
}

void PreferenceForm::CharaSet()
{
    Form10::CharaSet();
    m_frame2->setTitle(QStringLiteral("Effect"));
    m_check1->setText(QStringLiteral("時報"));
    m_command4->setText(QStringLiteral("Test"));
    m_voiceFrame->setTitle(QStringLiteral("Voice"));
    m_voiceLabel->setText(QStringLiteral("声(&V)"));
    m_voiceCombo->clear();
    m_voiceCombo->addItems({QStringLiteral("自然な声"), QStringLiteral("espeak-ng")});
    m_speedLabel->setText(QStringLiteral("速さ(&P)"));
    m_volumeLabel->setText(QStringLiteral("音量(&U)"));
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
    m_speech.speakWith(testText(m_clock()), chosenVoice());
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

    // Written only when changed, so a file whose user never touched the voice keeps its bytes; in
    // force from now on even when it cannot be kept for the next start.
    const VoiceSettings chosen = chosenVoice();
    if (chosen != m_voice) {
        m_voice = chosen;
        if (MaybeError error = writeVoiceSettings(dataDir(), m_voice)) {
            reportFileError(QStringLiteral("声の設定を保存できませんでした。次に起動したときは元の設定に戻ります。"),
                            "cannot save the voice settings", *error);
        }
    }
    Q_EMIT voiceApplied(m_voice);
    return true;
}

} // namespace kanetoki
