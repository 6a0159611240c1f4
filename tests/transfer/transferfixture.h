#pragma once

#include "platform/drivemap.h"
#include "platform/prompter.h"
#include "transfer/receiver.h"
#include "transfer/transferenvironment.h"
#include "transfer/transferhost.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <vector>

namespace transfertest {

// Answers message boxes from a queue and records each with its buttons and icon; a box it has no
// answer for fails the test.
class RecordingPrompter final : public platform::Prompter
{
public:
    struct Box
    {
        QString text;
        Buttons buttons;
        Icon icon;
    };

    void expect(Answer answer) { answers.push_back(answer); }
    Answer message(const QString &text, const QString &title, Buttons buttons, Icon icon) override;
    std::optional<QString> input(
        const QString &prompt, const QString &title, const QString &defaultText) override;

    QStringList texts() const;

    std::deque<Answer> answers;
    std::vector<Box> boxes;
    std::function<void()> onBox; // runs inside each box, as a modal box would run the event loop
};

// Records what the receiver asks of the connection.
class RecordingOutput final : public transfer::ReceiverOutput
{
public:
    void send(const QByteArray &message) override { sent.append(message); }
    void endTransfer() override { ++ends; }
    void initialFilesDone() override { ++initialFilesDoneCount; }

    QList<QByteArray> sent;
    int ends = 0;
    int initialFilesDoneCount = 0;
};

// A store drive C in a temporary folder, with \PRG\, \QDGL\ and \QDQD\, and the program folder.
class Store
{
public:
    Store();

    transfer::TransferEnvironment environment() const;
    // The file of this machine for a program path.
    QString native(const QString &programPath) const { return map.resolve(programPath); }
    QByteArray read(const QString &programPath) const;
    void write(const QString &programPath, const QByteArray &bytes) const;
    bool exists(const QString &programPath) const;
    // Files of a folder (program path), for checking that nothing was left behind.
    QStringList files(const QString &programFolder) const;

    QTemporaryDir dir;
    platform::DriveMap map;
    QString programFolder;
};

// The window's side of a transfer, recorded as one line per call.
class FakeHost final : public transfer::TransferHost
{
public:
    explicit FakeHost(const Store &store)
        : m_store(store)
    {
    }

    transfer::TransferEnvironment environment() const override;
    bool pendingEdit() const override { return lngChange != 0; }
    bool SauveChange() override;
    void lockWindow(bool gbUpdateMode) override;
    void unlockWindow(bool gbUpdateMode) override;
    void enableDownloadChoices() override { calls << QStringLiteral("enableDownloadChoices"); }
    void reloadAfterTransfer() override { calls << QStringLiteral("reloadAfterTransfer"); }
    void restoreIfMinimised() override { calls << QStringLiteral("restoreIfMinimised"); }
    void showReport(const QString &strLog) override;
    void waitForCompanion() override;
    void setBusyCursor(bool busy) override;

    int lngChange = 0;
    bool saveAnswer = true;
    bool gbUpdateMode = false;
    QString gsIP = QStringLiteral("127.0.0.1");
    int giPort = 0;
    int giLang = 2000;
    QStringList calls;
    QStringList reports;
    std::function<void()> duringCompanionWait;

private:
    const Store &m_store;
};

// Loads the program's hidden string table once.
void loadHiddenStrings();

} // namespace transfertest
