#pragma once

#include "platform/result.h"
#include "transfer/receiver.h"
#include "transfer/transferenvironment.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace platform {
class Prompter;
}

namespace transfer {

class TransferHost;
class TransferModel;
class TransferSocket;

// One conversation with the transfer server, from the download button to the report.
//
// For the download steps (the driver), once initialFilesComplete() was emitted:
//
//   // Sends the request, sets strRequete, strFichier and strCatalogue as the request says and waits,
//   // in the event loop with the stop button live, until the file is whole and in place, the server
//   // refused it, the connection ended or a stop was asked. Sets ProgressBar1 back to 0 after.
//   Result<ReceivedFile> requestFile(const FileRequest &request);
//   // "VERSI" + own version; waits for the server's three versions (also in astrVersions(0..2, 0)).
//   Result<QStringList> requestVersions(const QString &ownVersion);
//   // Deconnecte(blnSansRapport): the end of every transfer.
//   void Deconnecte(bool blnSansRapport);
//
// A failed request leaves blnEchec set (and blnCancel after a stop or the server's close), as the
// steps expect; its error says why. initialFilesComplete() is emitted from the event loop, outside the
// socket's handlers, so the driver's slot may wait in its turn.
//
// For the window: cmdOK_Click() is the download button's click; everything the window must do for a
// transfer goes through the TransferHost it implements.
class Transfer final : public QObject, private ReceiverOutput
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Transfer)

public:
    Transfer(
        TransferModel &model, TransferHost &host, platform::Prompter &prompter, QObject *parent = nullptr);
    ~Transfer() override;

    // What a download step asks for: the text sent as it stands and the request in progress.
    struct FileRequest
    {
        QString text;
        QString strRequete;
        QString strFichier;
        QString strCatalogue;

        static FileRequest programUpdate(); // "UPDA2", request "UPDATE": UPDATE.EXE
        static FileRequest indexArchive(); // "QDINFQDNET", request "QDINF": QDINFO.ARJ
        static FileRequest catalogueProgram(const QString &parameter); // hidden word 15 + parameter
        static FileRequest accountingUpdate(const QString &parameter); // hidden word 5 + parameter
        static FileRequest priceList(const QString &fichier); // "LISTE" + code, trimmed
        static FileRequest cataloguePart1(const QString &fichier); // "CAT  " + code as stored
        static FileRequest cataloguePart2(const QString &fichier); // "CATA " + code as stored
    };
    // A file received whole and in place.
    struct ReceivedFile
    {
        QString path; // program path ("C:\PRG\QDLISTE.DBF"), or this machine's for UPDATE.EXE
        qint64 size = 0;
    };
    // Why a request failed.
    enum class Failure { None, NotConnected, Refused, Incomplete, Stopped, ConnectionEnded, Interrupted };

    platform::Result<ReceivedFile> requestFile(const FileRequest &request);
    platform::Result<QStringList> requestVersions(const QString &ownVersion);
    Failure lastFailure() const { return m_lastFailure; }

    void cmdOK_Click();
    void Deconnecte(bool blnSansRapport);

    TransferModel &model() const { return m_model; }
    TransferSocket &socket() const { return *m_socket; }
    Receiver &receiver() { return m_receiver; }
    const TransferEnvironment &environment() const { return m_receiver.environment(); }

    // The time of day in the system's time format (report lines, the end label).
    static QString timeOfDay();

signals:
    // Initial file 3 is whole: the version check starts (VerifMAJ).
    void initialFilesComplete();

private:
    void send(const QByteArray &message) override;
    void endTransfer() override;
    void initialFilesDone() override;

    platform::Result<void> sendRequest(const QString &text);
    // Waits until `done` holds, blnEchec is set or the connection ended.
    template <typename Done> bool waitForStep(Done done);
    platform::Error failure(Failure why, const QString &what);

    TransferModel &m_model;
    TransferHost &m_host;
    platform::Prompter &m_prompter;
    Receiver m_receiver;
    TransferSocket *m_socket = nullptr;
    Failure m_lastFailure = Failure::None;
    bool m_stopAsked = false;
};

} // namespace transfer
