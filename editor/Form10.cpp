// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Form10.h"

#include "AboutBox.h"
#include "AppIcon.h"
#include "RuleControls.h"
#include "Twips.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>
#include <limits>

namespace kanetoki {

const QString Form10::aboutApplicationText = QStringLiteral("Yoteicho のバージョン情報#Yoteicho for Kanetoki");
const QString Form10::aboutOtherText = QStringLiteral("Copyright © 2026 the Kanetoki developers");

namespace {

constexpr int clientWidthTwips = 4410;
constexpr int yoteichoClientHeightTwips = 3165 + Form10::ruleRowsHeightTwips;

// Greys the entries of one-date alarms whose day is over.
class PastDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.data(AlarmList::PastRole).toBool()) {
            const QColor grey = option->palette.color(QPalette::Disabled, QPalette::Text);
            option->palette.setColor(QPalette::Text, grey);
        }
    }
};

} // namespace

Form10::Form10(EditorVariant variant, SpeechSink& speech, const QString& dataDir, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_speech(speech)
    , m_logic(variant)
    , m_dataDir(dataDir)
{
    setObjectName(QStringLiteral("Form10"));
    // A close box only: no maximize or minimize box. The border lets the window grow.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setWindowIcon(appIcon());
    m_clientHeightTwips = yoteichoClientHeightTwips;

    // The frames stand in a scrolled column: on a screen too small for them (a laptop at scale 2)
    // the window keeps to the screen and its content scrolls.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("Scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFocusPolicy(Qt::NoFocus); // Tab goes from control to control, never to the area itself
    outer->addWidget(m_scroll);
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("Content"));
    m_frames = new QVBoxLayout(m_content);
    m_frames->setContentsMargins(twipsToPixels(180), 0, twipsToPixels(150), twipsToPixels(150));

    m_frame1 = new QGroupBox(m_content);
    m_frame1->setObjectName(QStringLiteral("Frame1"));

    // A one-column table with rows of one fixed height: list and tree views lay out every row again
    // after each insert, a table only shifts its row header, so Add stays fast among tens of
    // thousands of alarms.
    m_list1 = new QTableView(m_frame1);
    m_list1->setObjectName(QStringLiteral("List1"));
    m_list1->setMinimumHeight(twipsToPixels(1500));
    m_list1->setModel(&m_logic.list());
    m_list1->setFont(listFont(m_list1->font()));
    m_list1->horizontalHeader()->hide();
    m_list1->horizontalHeader()->setStretchLastSection(false);
    m_list1->horizontalHeader()->setSectionResizeMode(AlarmList::EntryColumn, QHeaderView::Stretch);
    m_list1->horizontalHeader()->setSectionResizeMode(AlarmList::MarkColumn, QHeaderView::ResizeToContents);
    m_list1->setItemDelegate(new PastDelegate(m_list1));
    m_list1->verticalHeader()->hide();
    m_list1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_list1->verticalHeader()->setDefaultSectionSize(m_list1->fontMetrics().height() + 2);
    m_list1->setShowGrid(false);
    m_list1->setWordWrap(false);
    m_list1->setCornerButtonEnabled(false);
    m_list1->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list1->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list1->setTabKeyNavigation(false);
    m_list1->setTextElideMode(Qt::ElideRight);

    m_label1 = new QLabel(m_frame1);
    m_label1->setObjectName(QStringLiteral("Label1"));

    m_label2 = new QLabel(m_frame1);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_label2->installEventFilter(this);

    m_combo1 = new QComboBox(m_frame1);
    m_combo1->setObjectName(QStringLiteral("Combo1"));
    m_combo1->setMinimumWidth(twipsToPixels(1020));
    m_combo1->setEditable(true);
    // The drop-down list is the record of added times and nothing else: Return must not add to it,
    // nor may a typed prefix be completed from it.
    m_combo1->setInsertPolicy(QComboBox::NoInsert);
    m_combo1->setDuplicatesEnabled(true);
    m_combo1->setCompleter(nullptr);
    m_combo1->setMaxVisibleItems(10);

    m_text1 = new QLineEdit(m_frame1);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setMaxLength(std::numeric_limits<int>::max()); // the message has no length limit
    m_text1->installEventFilter(this);
    // The combo box hands the input method's events on to its line edit.
    m_combo1->installEventFilter(this);
    m_combo1->lineEdit()->installEventFilter(this);

    m_command2 = new QPushButton(m_frame1);
    m_command2->setObjectName(QStringLiteral("Command2"));
    m_command2->setMinimumSize(twipsSize(1500, 400));

    m_command1 = new QPushButton(m_frame1);
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setMinimumSize(twipsSize(1500, 405));

    // Undo of Delete beside it, shown while there is a deleted entry to bring back; the About box
    // beside Add, where it can be seen (a double click on the message box's label opens it too).
    const int buttonSize = twipsSize(360, 360).width();
    m_undo = new QToolButton(m_frame1);
    m_undo->setObjectName(QStringLiteral("UndoDelete"));
    m_undo->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    m_undo->setToolTip(QStringLiteral("削除を元に戻す (Ctrl+Z)"));
    m_undo->setAccessibleName(QStringLiteral("削除を元に戻す"));
    m_undo->setMinimumSize(buttonSize, buttonSize);
    // Its place is kept while it is hidden, so the buttons beside it do not move.
    QSizePolicy undoPolicy = m_undo->sizePolicy();
    undoPolicy.setRetainSizeWhenHidden(true);
    m_undo->setSizePolicy(undoPolicy);
    // Off the Tab chain, like a tool bar's buttons: the keys have Ctrl+Z and the list's menu.
    m_undo->setFocusPolicy(Qt::NoFocus);
    m_undo->hide();

    m_about = new QToolButton(m_frame1);
    m_about->setObjectName(QStringLiteral("AboutButton"));
    m_about->setText(QStringLiteral("?"));
    m_about->setToolTip(QStringLiteral("バージョン情報"));
    m_about->setAccessibleName(QStringLiteral("バージョン情報"));
    m_about->setMinimumSize(buttonSize, buttonSize);
    m_about->setFocusPolicy(Qt::NoFocus);

    // Ctrl+Z in a text box undoes typing there (the box takes it first); elsewhere it undoes Delete.
    auto* undoKey = new QShortcut(QKeySequence::Undo, this);
    connect(undoKey, &QShortcut::activated, this, &Form10::undoDelete);

    // The list's own menu: Undo while there is something to undo, and the About box.
    m_list1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu menu(this);
        QAction* undo = menu.addAction(QStringLiteral("削除を元に戻す(&U)"), this, &Form10::undoDelete);
        undo->setShortcut(QKeySequence::Undo);
        undo->setEnabled(m_logic.canUndoRemove());
        menu.addSeparator();
        menu.addAction(QStringLiteral("バージョン情報(&A)"), this, &Form10::Label2_DblClick);
        menu.exec(m_list1->viewport()->mapToGlobal(pos));
    });

    m_rules = new RuleControls(m_frame1);

    // Each control takes at least the room its text asks for, in any font, locale and scale: the
    // captions above their boxes, the rule rows and the buttons below. The list takes what the
    // window grows by, the message box what it widens by.
    auto* grid = new QGridLayout(m_frame1);
    grid->setVerticalSpacing(2);
    grid->addWidget(m_list1, 0, 0, 1, 2);
    grid->setRowMinimumHeight(1, twipsToPixels(90)); // a little air between the list and the captions
    grid->addWidget(m_label1, 2, 0);
    grid->addWidget(m_label2, 2, 1);
    grid->addWidget(m_combo1, 3, 0);
    grid->addWidget(m_text1, 3, 1);
    auto* days = new QHBoxLayout;
    days->setSpacing(0);
    for (int d = 1; d <= 7; ++d)
        days->addWidget(m_rules->dayButton(d));
    days->addSpacing(twipsToPixels(90));
    days->addWidget(m_rules->holidayBox());
    days->addStretch();
    auto* date = new QHBoxLayout;
    date->addWidget(m_rules->dateBox());
    date->addWidget(m_rules->dateEdit());
    date->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_undo);
    buttons->addStretch();
    buttons->addWidget(m_command2);
    buttons->addWidget(m_command1);
    buttons->addStretch();
    buttons->addWidget(m_about);
    grid->setRowMinimumHeight(4, twipsToPixels(60));
    grid->addLayout(days, 5, 0, 1, 2);
    grid->addLayout(date, 6, 0, 1, 2);
    grid->setRowMinimumHeight(7, twipsToPixels(60));
    grid->addLayout(buttons, 8, 0, 1, 2);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(1, 1);
    m_frames->addWidget(m_frame1, 1);
    m_scroll->setWidget(m_content);

    // Return or Space on a focused button presses it, as on the platform the layout comes from.
    m_command1->setAutoDefault(true);
    m_command2->setAutoDefault(true);

    m_label1->setFocusPolicy(Qt::NoFocus);
    m_label2->setFocusPolicy(Qt::NoFocus);
    // Tab goes the way the controls stand: top to bottom, left to right (Enter in either box adds).
    setTabOrder(m_list1, m_combo1);
    setTabOrder(m_combo1, m_text1);
    setTabOrder(m_text1, m_rules->dayButton(1));
    for (int d = 1; d < 7; ++d)
        setTabOrder(m_rules->dayButton(d), m_rules->dayButton(d + 1));
    setTabOrder(m_rules->dayButton(7), m_rules->holidayBox());
    setTabOrder(m_rules->holidayBox(), m_rules->dateBox());
    setTabOrder(m_rules->dateBox(), m_rules->dateEdit());
    setTabOrder(m_rules->dateEdit(), m_command2);
    setTabOrder(m_command2, m_command1);

    connect(m_command1, &QPushButton::clicked, this, &Form10::Command1_Click);
    connect(m_command2, &QPushButton::clicked, this, &Form10::Command2_Click);
    connect(m_undo, &QToolButton::clicked, this, &Form10::undoDelete);
    connect(m_about, &QToolButton::clicked, this, &Form10::Label2_DblClick);
    // Enter in either box adds the entry, as the Add button does (the time box's in eventFilter).
    connect(m_text1, &QLineEdit::returnPressed, this, &Form10::Command1_Click);
    connect(m_list1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection&) { List1_Click(selected); });
    connect(m_combo1, &QComboBox::activated, this, &Form10::Combo1_Pick);
    connect(m_rules, &RuleControls::ruleEdited, this, &Form10::ruleEdited);
}

Form10::~Form10() = default;

void Form10::setClientHeightTwips(int twips)
{
    m_clientHeightTwips = twips;
}

void Form10::addFrame(QWidget* frame)
{
    m_frames->addWidget(frame);
}

void Form10::fitToScreen()
{
    // The least size the layout needs, never less than the twips layout's, and never more than the
    // screen holds (the content scrolls then; room is left for the window manager's title bar).
    QSize want = m_content->minimumSizeHint();
    want = want.expandedTo(twipsSize(clientWidthTwips, m_clientHeightTwips));
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth) * 2 + 4;
        const QSize room
            = s->availableGeometry().size() - QSize(frame, frame + style()->pixelMetric(QStyle::PM_TitleBarHeight));
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        if (want.height() > room.height())
            want.rwidth() += bar;
        if (want.width() > room.width())
            want.rheight() += bar;
        want = want.boundedTo(room);
    }
    setMinimumSize(want);
    resize(want);
}

// CharaSet() is virtual, so this has to run after construction for a derived window's texts to be
// set as well.
MaybeError Form10::load()
{
    CharaSet();
    return DataRead();
}

void Form10::CharaSet()
{
    setWindowTitle(variant() == EditorVariant::Kotodoke ? tr("Kanetoki Setting") : QStringLiteral("Yoteicho"));
    m_text1->clear();
    m_combo1->setEditText(QString());
    m_frame1->setTitle(tr("Alarm Data List"));
    m_label1->setText(QStringLiteral("設定時間"));
    m_label1->adjustSize();
    m_label2->setText(QStringLiteral("表示内容"));
    m_label2->adjustSize();
    m_command2->setText(QStringLiteral("削除"));
    m_command1->setText(QStringLiteral("追加"));
}

MaybeError Form10::DataRead()
{
    MaybeError error = m_logic.fill(m_dataDir);
    if (!error)
        m_filled = true;
    if (!error && !m_logic.rulesProblem().isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(programName(variant()).toLower()),
                     qPrintable(m_logic.rulesProblem()));
        std::fflush(stderr);
    }
    // No current row either: otherwise the view makes the first row current when it gets the focus,
    // and the first Down key would select the second entry instead of the first.
    m_list1->setCurrentIndex(QModelIndex());
    return error;
}

MaybeError Form10::DataSave(EditorLogic::Unstorable unstorable)
{
    m_keptCopy.clear();
    return m_logic.save(m_dataDir, &m_keptCopy, unstorable);
}

void Form10::centreOnPrimaryScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize outer = frameGeometry().size();
    move(area.x() + qMax(0, (area.width() - outer.width()) / 2),
         area.y() + qMax(0, (area.height() - outer.height()) / 2));
}

void Form10::setToday(QDate today)
{
    m_logic.list().setToday(today);
    m_rules->setToday(today);
}

int Form10::selectedRow() const
{
    const QModelIndexList rows = m_list1->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void Form10::Command1_Click()
{
    commitCompositions();
    const EditorLogic::AddResult result = m_logic.add(m_combo1->currentText(), m_text1->text(), m_rules->rule());
    switch (result.status) {
    case EditorLogic::AddResult::Status::Added:
        m_combo1->addItem(result.time);
        selectRowQuietly(result.row);
        m_combo1->setEditText(QString());
        m_text1->clear();
        break;
    case EditorLogic::AddResult::Status::BadTime:
        showMessage(result.prompt);
        m_combo1->setEditText(QString());
        break;
    case EditorLogic::AddResult::Status::Unstorable:
        showMessage(result.prompt);
        break;
    }
}

void Form10::Command2_Click()
{
    const int row = selectedRow();
    m_quietSelection = true;
    const EditorLogic::DeleteResult result = m_logic.remove(row);
    if (result.removed) {
        m_list1->selectionModel()->clearSelection();
        m_rules->setRule(AlarmRule());
    }
    m_quietSelection = false;
    m_undo->setVisible(m_logic.canUndoRemove());
    if (result.clearBoxes) {
        m_text1->clear();
        m_combo1->setEditText(QString());
    }
}

void Form10::undoDelete()
{
    const int row = m_logic.undoRemove();
    m_undo->setVisible(m_logic.canUndoRemove());
    if (row < 0)
        return;
    selectRowQuietly(row);
    showRuleOf(row);
}

QFont Form10::listFont(const QFont& base)
{
    // One face for the digits of the time and for the Japanese of the message: with a Latin face
    // first, "12:00" came in it before a Latin message and in the Japanese fallback before a
    // Japanese one, so the times of the list did not line up.
    QFont font = base;
    font.setFamilies({QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック"), QStringLiteral("Noto Sans CJK JP")});
    return font;
}

void Form10::List1_Click(const QItemSelection& selected)
{
    if (m_quietSelection || selected.isEmpty())
        return;
    showRuleOf(selected.indexes().first().row());
    const std::optional<EditorLogic::SelectResult> result = m_logic.select(selected.indexes().first().row());
    if (!result)
        return;
    if (result->fillBoxes) {
        m_combo1->setEditText(result->time);
        m_text1->setText(result->message);
    }
    m_speech.SpeakText(result->speak);
}

void Form10::showRuleOf(int row)
{
    if (row >= 0 && row < m_logic.list().count())
        m_rules->setRule(m_logic.list().ruleAt(row));
}

void Form10::ruleEdited()
{
    m_logic.setRule(selectedRow(), m_rules->rule());
}

void Form10::Combo1_Pick(int index)
{
    // By now the combo box has put the picked entry's own text in the edit field; what m_logic
    // returns for that position replaces it.
    m_combo1->setEditText(m_logic.pick(index));
}

void Form10::Text1_DblClick()
{
    m_text1->clear();
}

void Form10::Label2_DblClick()
{
    showAboutBox(this, aboutText(), aboutOtherText, appIcon());
}

QString Form10::aboutText() const
{
    return aboutApplicationText;
}

void Form10::selectRowQuietly(int row)
{
    m_quietSelection = true;
    const QModelIndex index = m_logic.list().index(row);
    m_list1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_list1->scrollTo(index);
    m_quietSelection = false;
}

void Form10::commitCompositions()
{
    // Input methods commit their composition when the focus leaves the box, so clicking Add takes
    // what the box shows. Where one does not, the text the user saw would vanish from the new
    // entry: it is committed here as shown, and the engine told to drop it so it never comes twice.
    const auto commit = [](QWidget* box, QString& composing) {
        if (composing.isEmpty())
            return false;
        QInputMethodEvent event;
        event.setCommitString(composing);
        // The event carries no preedit string, so the box drops the composition it shows and
        // inserts the commit string instead. It also passes through eventFilter(), which empties
        // the same variable that composing refers to; the event holds its own string by then.
        QCoreApplication::sendEvent(box, &event);
        composing.clear();
        return true;
    };
    // Both results are taken before they are combined: with the calls written inside the ||, a
    // committed time would keep the message from being committed.
    const bool time = commit(m_combo1->lineEdit(), m_combo1Composing);
    const bool message = commit(m_text1, m_text1Composing);
    if (time || message)
        QGuiApplication::inputMethod()->reset();
}

void Form10::showMessage(const QString& text, bool warning)
{
    QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::NoIcon, programName(variant()), text, QMessageBox::Ok,
                    this);
    // Error texts and file paths are shown as they are; automatic detection could take some of
    // them for rich text.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

Form10::UnstorableChoice Form10::askAboutUnstorable(const QList<char32_t>& characters)
{
    QStringList named;
    for (const char32_t c : characters.mid(0, 5))
        named << EditorLogic::describeCharacter(c);
    if (characters.size() > 5)
        named << QStringLiteral("ほか %1 文字").arg(characters.size() - 5);
    QMessageBox box(QMessageBox::Question, programName(variant()),
                    QStringLiteral("一覧に、アラームファイルの文字コード (Shift_JIS) で保存できない文字があります: %1")
                        .arg(named.join(QStringLiteral("、"))),
                    QMessageBox::NoButton, this);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(
        QStringLiteral("UTF-8 で保存すると、一覧はそのまま残ります。Kotodoke と Yoteicho は読めますが、Windows "
                       "のプログラムでは読めなくなります。この選択は覚えておき、次からは UTF-8 のまま保存します。\n\n"
                       "文字を除いて保存すると、Windows のプログラムでも読めますが、その文字はアラームから消えます。"));
    QPushButton* keep = box.addButton(QStringLiteral("UTF-8 で保存(&U)"), QMessageBox::AcceptRole);
    keep->setObjectName(QStringLiteral("KeepUtf8"));
    QPushButton* leaveOut = box.addButton(QStringLiteral("文字を除いて保存(&L)"), QMessageBox::DestructiveRole);
    leaveOut->setObjectName(QStringLiteral("LeaveOut"));
    QPushButton* back = box.addButton(QStringLiteral("編集に戻る(&B)"), QMessageBox::RejectRole);
    back->setObjectName(QStringLiteral("BackToEditing"));
    box.setDefaultButton(keep);
    box.setEscapeButton(back);
    box.exec();
    if (box.clickedButton() == keep)
        return UnstorableChoice::KeepUtf8;
    if (box.clickedButton() == leaveOut)
        return UnstorableChoice::LeaveOut;
    return UnstorableChoice::BackToEditing;
}

void Form10::reportFileError(const QString& userText, const char* logText, const FileError& error)
{
    std::fprintf(stderr, "%s: %s: %s\n", qPrintable(programName(variant()).toLower()), logText,
                 qPrintable(error.message()));
    // Flushed before the modal box opens, so the line is already out while the box waits for the
    // user.
    std::fflush(stderr);
    showMessage(userText + QStringLiteral("\n\n") + error.message(), true);
}

bool Form10::closeSteps()
{
    // A list that never came from the file must not replace it.
    if (!m_filled)
        return true;
    EditorLogic::Unstorable unstorable = EditorLogic::Unstorable::Refuse;
    if (const QList<char32_t> characters = m_logic.unstorableCharacters(); !characters.isEmpty()) {
        switch (m_unattended ? UnstorableChoice::KeepUtf8 : askAboutUnstorable(characters)) {
        case UnstorableChoice::KeepUtf8:
            unstorable = EditorLogic::Unstorable::KeepUtf8;
            break;
        case UnstorableChoice::LeaveOut:
            unstorable = EditorLogic::Unstorable::LeaveOut;
            break;
        case UnstorableChoice::BackToEditing:
            return false;
        }
    }
    if (MaybeError error = DataSave(unstorable)) {
        reportFileError(QStringLiteral("アラームの一覧を保存できませんでした。一覧はこのウィンドウに残して"
                                       "あります。原因を取り除いてから、もう一度閉じてください。"),
                        "cannot save the alarm list", *error);
        return false;
    }
    if (!m_keptCopy.isEmpty()) {
        std::fprintf(
            stderr,
            "%s: the alarm file was changed by another program while the list was open; its version is kept in %s\n",
            qPrintable(programName(variant()).toLower()), qPrintable(m_keptCopy));
        std::fflush(stderr);
        showMessage(
            QStringLiteral("この一覧を開いている間に、アラームファイルがほかのプログラムで書き換えられていました。"
                           "このウィンドウの一覧を保存し、書き換えられていた内容は次のファイルに残しました。\n\n")
            + m_keptCopy);
    }
    return true;
}

void Form10::closeEvent(QCloseEvent* event)
{
    // closeSteps() is virtual, so this one handler also serves derived windows. Ignoring the event
    // keeps the window open.
    if (closeSteps())
        event->accept();
    else
        event->ignore();
}

void Form10::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_centred) {
        m_centred = true;
        fitToScreen();
        centreOnPrimaryScreen();
    }
}

bool Form10::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::InputMethod) {
        const auto* im = static_cast<QInputMethodEvent*>(event);
        const QString composing = im->preeditString();
        if (watched == m_text1) {
            m_text1Composing = composing;
            if (!im->commitString().isEmpty())
                m_text1Committed.start();
        } else if (watched == m_combo1 || watched == m_combo1->lineEdit()) {
            m_combo1Composing = composing;
            if (!im->commitString().isEmpty())
                m_combo1Committed.start();
        }
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The Return that confirms a conversion is the input method's: some pass it on after the
        // commit, and it must not add the entry the user is still typing.
        const auto confirming = [](const QString& composing, const QElapsedTimer& committed) {
            return !composing.isEmpty() || (committed.isValid() && committed.elapsed() < 250);
        };
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (enter && watched == m_text1 && confirming(m_text1Composing, m_text1Committed))
            return true;
        // The combo box hands the key to its line edit again, so the time box's Enter is taken here,
        // once, and goes no further.
        if (enter && (watched == m_combo1 || watched == m_combo1->lineEdit())) {
            if (!confirming(m_combo1Composing, m_combo1Committed))
                Command1_Click();
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == m_label2) {
            Label2_DblClick();
            return true;
        }
        if (watched == m_text1 && variant() == EditorVariant::Kotodoke) {
            Text1_DblClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kanetoki
