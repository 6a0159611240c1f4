#pragma once

#include "transfer/protocol.h"
#include "transfer/transferenvironment.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <memory>

namespace platform {
class Prompter;
}

namespace transfer {

class TransferModel;

// What the receiver asks of the connection and of the rest of the transfer.
class ReceiverOutput
{
public:
    virtual ~ReceiverOutput() = default;
    // One send call with the message as it stands.
    virtual void send(const QByteArray &message) = 0;
    // Deconnecte(False): ends the transfer with its report.
    virtual void endTransfer() = 0;
    // Initial file 3 arrived whole: the version check and the download steps may start.
    virtual void initialFilesDone() = 0;
};

// The receiving side of the conversation: the socket's data-arrival, close and error events. It is
// handed the bytes of each read and answers through ReceiverOutput, the model and the prompter, so
// the whole conversation can be driven without a window or a network.
//
// Message boundaries are TCP's, not the server's:
//  - after an acknowledged header, the next announced-size bytes are the file's, whatever they begin
//    with; bytes beyond them are the next message;
//  - any other bytes are held until the read burst ends (endOfBurst(): nothing more arrived for a
//    short while), so a header or a version reply that arrives in two reads is read whole. A server
//    sends nothing after a header before it has the acknowledgement, so holding the header is safe.
//
// A file is written under a temporary name beside its target and renamed over it only when the
// bytes received equal the announced size: a cut transfer leaves the old file as it was.
class Receiver final
{
public:
    // The run-time error numbers of this handler, the program's own for each condition.
    enum ErrorNumber {
        errInvalidReply = 5, // a version reply without two semicolons
        errSizeOutOfRange = 6, // an announced size below 0 or beyond 2^31 - 1
        errNoFileOpen = 52, // data while no file is in progress
        errFileNotFound = 53, // the finished file is gone
        errDeviceIo = 57, // a write into the file in progress failed
        errFileAccess = 75, // the target file cannot be opened
        errPathNotFound = 76, // the target's folder cannot be found
    };
    static QString errorDescription(int number);

    Receiver(TransferModel &model, ReceiverOutput &output, platform::Prompter &prompter);
    ~Receiver();
    Receiver(const Receiver &) = delete;
    Receiver &operator=(const Receiver &) = delete;

    void setEnvironment(const TransferEnvironment &environment) { m_environment = environment; }
    const TransferEnvironment &environment() const { return m_environment; }

    // A new connection: the next message is the server's opening.
    void startConversation();

    // The connection is closing or closed: nothing more is read, a file in progress is dropped.
    void stopConversation();

    // wsckEnvoi_DataArrival, with the bytes of one read.
    void wsckEnvoi_DataArrival(QByteArrayView bytes);
    // How long held bytes wait for more before endOfBurst() acts on them: not at all (nothing
    // held), a short while (a reply that looks whole), longer (a header token with no size yet), or
    // until more bytes come (the start of a token).
    enum class Hold { None, Short, Long, UntilMore };
    Hold pendingHold() const;
    // The read burst ended: act on the held message.
    void endOfBurst();

    // The server closed the connection.
    void wsckEnvoi_Close();
    // A socket error, by its number and description.
    void wsckEnvoi_Error(int number, const QString &description);

    // How the last file ended.
    enum class FileEnd { None, Whole, Refused, Mismatch, Unwritable };
    FileEnd lastFileEnd() const { return m_lastFileEnd; }
    void clearFileEnd() { m_lastFileEnd = FileEnd::None; }

    // The file in progress is open.
    bool receiving() const { return m_file != nullptr; }
    // The program path of the file in progress, or of the last one.
    QString currentTarget() const { return m_target; }

private:
    enum class Phase { Closed, AwaitingOpening, Conversation };

    void consume(QByteArrayView bytes);
    void actOnMessage(const QByteArray &message);
    void onOpening(const QByteArray &message);
    void onHeader(Reply header, const QByteArray &message);
    void onVersions(const QByteArray &message);
    void onServerError();
    void onData(QByteArrayView bytes);
    void completeFile();
    void fileProblem(int number); // 52 and 53: report to the server, let the waiting step go on
    void runtimeError(int number, const QString &description); // the errDataArrival box, then the end
    void sendRequest(const QString &word);
    void sendText(const QString &text);
    void discardFile();
    void showProgress(bool force);
    QString nativePath(const QString &programPath) const;

    TransferModel &m_model;
    ReceiverOutput &m_output;
    platform::Prompter &m_prompter;
    TransferEnvironment m_environment;

    Phase m_phase = Phase::Closed;
    QByteArray m_pending; // bytes of a message not yet acted on
    std::unique_ptr<QFile> m_file; // the file in progress, under its temporary name
    QString m_target; // its program path
    QString m_targetNative;
    FileEnd m_lastFileEnd = FileEnd::None;
    QElapsedTimer m_started; // when the current file began
    QElapsedTimer m_lastShown; // when the progress was last shown
};

} // namespace transfer
