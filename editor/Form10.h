// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "EditorLogic.h"
#include "EditorVariant.h"

#include "FileError.h"
#include "SpeechSink.h"

#include <QElapsedTimer>
#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>

class QComboBox;
class QGroupBox;
class QItemSelection;
class QLabel;
class QLineEdit;
class QTableView;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QToolButton;

namespace kanetoki {

class RuleControls;

// The alarm list editor window, as both programs have it. The rules live in EditorLogic; this class
// lays out the controls, forwards their events and applies the results.
//
// Kotodoke's Preference dialog builds on it: it enlarges the client area, adds its controls below
// Frame1 and extends closeSteps().
//
// Below the two boxes, the rule controls say on which days the alarm rings. They show the rule of
// the selected entry and change it; with nothing selected they hold the rule of the next Add. The
// window can be made larger than its first size; the list grows with it.
class Form10 : public QWidget
{
    Q_OBJECT
public:
    static const QString aboutApplicationText;
    static const QString aboutOtherText;
    // The rows of rule controls take this much height above the buttons.
    static constexpr int ruleRowsHeightTwips = 720;

    Form10(EditorVariant variant, SpeechSink& speech, const QString& dataDir, QWidget* parent = nullptr);
    ~Form10() override;

    // The load steps both copies share: CharaSet, then the list is filled from the alarm file. An
    // error (the file could not be created or read) is returned; the window then never writes the
    // file, so a file it could not read is not replaced by an empty list.
    virtual MaybeError load();

    // Sets the caption and the texts of the controls, and empties the two boxes.
    virtual void CharaSet();
    // Fills the list from the alarm file (creating the default file when it is missing).
    MaybeError DataRead();
    // Writes the list to the alarm file, first keeping aside what another program changed in it
    // since the window opened (closeSteps() then says where).
    MaybeError DataSave(EditorLogic::Unstorable unstorable = EditorLogic::Unstorable::Refuse);

    // What the user chose for characters code page 932 cannot store, when a close has to ask.
    enum class UnstorableChoice
    {
        KeepUtf8,
        LeaveOut,
        BackToEditing
    };
    // A close that no one is there to answer (the session ends): the question is not asked, and
    // the list is kept in UTF-8, whole.
    void setUnattended(bool unattended) { m_unattended = unattended; }

    // Places the window in the middle of the primary screen, by its outer size.
    void centreOnPrimaryScreen();

    EditorVariant variant() const { return m_logic.variant(); }
    EditorLogic& logic() { return m_logic; }
    const QString& dataDir() const { return m_dataDir; }
    bool isFilled() const { return m_filled; }

    // The controls, named as the layout names them.
    QGroupBox* Frame1() const { return m_frame1; }
    QTableView* List1() const { return m_list1; }
    QLabel* Label1() const { return m_label1; }
    QLabel* Label2() const { return m_label2; }
    QComboBox* Combo1() const { return m_combo1; }
    QLineEdit* Text1() const { return m_text1; }
    QPushButton* Command1() const { return m_command1; }
    QPushButton* Command2() const { return m_command2; }
    QToolButton* undoButton() const { return m_undo; }
    QToolButton* aboutButton() const { return m_about; }

    // The list's font: one face that holds both the times' digits and Japanese.
    static QFont listFont(const QFont& base);
    RuleControls* rules() const { return m_rules; }
    // The editor's clock: the day a one-date alarm is past after, and the date its box offers first.
    // Unset, it is the day the computer says; the tests set their own.
    void setToday(QDate today);

    // The selected row, -1 when nothing is selected.
    int selectedRow() const;

public Q_SLOTS:
    void Command1_Click(); // Add
    void Command2_Click(); // Delete
    // Brings back the entry deleted last (Ctrl+Z, the Undo button, the list's menu).
    void undoDelete();

protected:
    // Every close request runs these; false keeps the window open (the save failed and was reported).
    virtual bool closeSteps();
    // The About box's "Title#First line": the program's own, for the window is part of it.
    virtual QString aboutText() const;
    // Asks what to do with characters code page 932 cannot store; Esc and the close box go back.
    virtual UnstorableChoice askAboutUnstorable(const QList<char32_t>& characters);
    // Reports a file that could not be written: a message box for the user and a line on stderr.
    void reportFileError(const QString& userText, const char* logText, const FileError& error);
    // A modal message box with an OK button only, titled with the program's name.
    void showMessage(const QString& text, bool warning = false);
    // The height of the client area the twips layout gives (both copies are 4410 twips wide): the
    // window is never smaller at first, nor larger than its controls need unless the screen is.
    void setClientHeightTwips(int twips);
    // Puts a frame below the ones there are; it grows in width with the window.
    void addFrame(QWidget* frame);
    // Sizes the window to its content (at least the twips size), within the screen.
    void fitToScreen();

    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    SpeechSink& m_speech;

private:
    void List1_Click(const QItemSelection& selected);
    void Combo1_Pick(int index);
    void Text1_DblClick();
    void Label2_DblClick();
    void selectRowQuietly(int row);
    void ruleEdited();
    void showRuleOf(int row);
    void commitCompositions();

    EditorLogic m_logic;
    QString m_dataDir;
    bool m_filled = false;
    QString m_keptCopy; // where the last save kept another program's version of the file
    bool m_centred = false;
    bool m_unattended = false;
    bool m_quietSelection = false;
    // What the input method is composing in each box: shown there, but not yet part of its text.
    QString m_combo1Composing;
    QString m_text1Composing;
    QElapsedTimer m_text1Committed; // since the input method last committed text in the message box
    QElapsedTimer m_combo1Committed; // and in the time box

    int m_clientHeightTwips;
    QScrollArea* m_scroll;
    QWidget* m_content;
    QVBoxLayout* m_frames;
    QGroupBox* m_frame1;
    QTableView* m_list1;
    QLabel* m_label1;
    QLabel* m_label2;
    QComboBox* m_combo1;
    QLineEdit* m_text1;
    QPushButton* m_command2;
    QPushButton* m_command1;
    QToolButton* m_undo;
    QToolButton* m_about;
    RuleControls* m_rules;
};

} // namespace kanetoki
