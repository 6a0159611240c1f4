/*
 * Carries a transfer from the button click to the final report. A click opens the socket; each
 * request then goes out as text and waits in the event loop until the model's flags show an end,
 * and Deconnecte() closes the socket and gives the window back. The receiver, the button and the
 * waiting step meet only in those shared flags: whoever changes one calls notifyStepChanged(), and
 * the waiter tests them again. One set of flags serves every request, so a step must finish before
 * the next one starts.
 */
#include "transfer/transfer.h"

#include "platform/prompter.h"
#include "platform/wait.h"
#include "resources/hiddenstrings.h"
#include "transfer/logging.h"
#include "transfer/transferhost.h"
#include "transfer/transfermodel.h"
#include "transfer/transfersocket.h"

#include <QLocale>
#include <QTime>

namespace transfer {

using platform::Error;
using platform::Prompter;

Transfer::FileRequest Transfer::FileRequest::programUpdate()
{
    return { QLatin1StringView(reqProgramUpdate), QStringLiteral("UPDATE"), QString(), QString() };
}

Transfer::FileRequest Transfer::FileRequest::indexArchive()
{
    return { QLatin1StringView(reqIndexArchive), QStringLiteral("QDINF"), QString(), QString() };
}

Transfer::FileRequest Transfer::FileRequest::catalogueProgram(const QString &parameter)
{
    const QString word = resources::CustomString(resources::hsReqCatProgram);
    return { word + parameter, word, parameter, QString() };
}

Transfer::FileRequest Transfer::FileRequest::accountingUpdate(const QString &parameter)
{
    const QString word = resources::CustomString(resources::hsReqAccountingUpdate);
    return { word + parameter, word, parameter, QString() };
}

Transfer::FileRequest Transfer::FileRequest::priceList(const QString &fichier)
{
    // Trimmed once for both uses, so the text sent and strFichier agree: " AB " gives "AB" in
    // each. The catalogue requests below send their code with its spaces.
    const QString code = fichier.trimmed();
    return { QLatin1StringView(reqPriceList) + code, QStringLiteral("LISTE"), code, QString() };
}

Transfer::FileRequest Transfer::FileRequest::cataloguePart1(const QString &fichier)
{
    return { QLatin1StringView(reqCatalogue1) + fichier, QStringLiteral("CAT"), QString(), fichier };
}

Transfer::FileRequest Transfer::FileRequest::cataloguePart2(const QString &fichier)
{
    return { QLatin1StringView(reqCatalogue2) + fichier, QStringLiteral("CATA"), QString(), fichier };
}

Transfer::Transfer(TransferModel &model, TransferHost &host, Prompter &prompter, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_host(host)
    , m_prompter(prompter)
    , m_receiver(model, *this, prompter)
    , m_socket(new TransferSocket(m_receiver, this))
{
    // Any end of the connection ends the step that waits on it.
    connect(m_socket, &TransferSocket::closed, &m_model, &TransferModel::notifyStepChanged);
}

Transfer::~Transfer() = default;

QString Transfer::timeOfDay()
{
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    // In a Qt time format "t" stands for the time zone. "HH:mm:ss t" loses it here, and trimmed()
    // then drops the space left at the end.
    format.remove(QLatin1Char('t'));
    return QLocale::system().toString(QTime::currentTime(), format.trimmed());
}

void Transfer::send(const QByteArray &message)
{
    if (!m_socket->send(message))
        qCWarning(lcTransfer) << "nothing sent: the connection is closed";
}

void Transfer::endTransfer()
{
    // False asks for the report: an end that comes from the receiver shows it, a stop by the user
    // does not.
    Deconnecte(false);
}

void Transfer::initialFilesDone()
{
    // The driver runs from the event loop, not inside the socket's handler, so its waits nest once.
    QMetaObject::invokeMethod(
        this, [this]() { emit initialFilesComplete(); }, Qt::QueuedConnection);
}

platform::Result<void> Transfer::sendRequest(const QString &text)
{
    if (!m_socket->isConnected())
        return failure(Failure::NotConnected, QStringLiteral("the connection is closed"));
    // Converted before anything is written, so a character that cannot be encoded sends nothing.
    // It counts as NotConnected like the other failures here, the one kind TransferLink passes on
    // as an error.
    const platform::Result<QByteArray> bytes = wireText(text);
    if (!bytes)
        return failure(
            Failure::NotConnected, QStringLiteral("the request holds a character the code page lacks"));
    if (!m_socket->send(*bytes))
        return failure(Failure::NotConnected, QStringLiteral("the request could not be sent"));
    return {};
}

// True means only that the wait is over, perhaps by a failure or a lost connection, so the caller
// must look at the flags itself. False means that the wait was interrupted.
template <typename Done> bool Transfer::waitForStep(Done done)
{
    while (!done() && !m_model.blnEchec && m_socket->isConnected()) {
        platform::SignalWait wait;
        wait.on(&m_model, &TransferModel::stepChanged);
        // Tested again once the wait is listening: a change that came before wait.on() would
        // otherwise leave exec() waiting for a signal already gone.
        if (done() || m_model.blnEchec || !m_socket->isConnected())
            break;
        if (wait.exec() == platform::SignalWait::Outcome::Interrupted)
            return false;
    }
    return true;
}

// The error's code tells only Io from Failed, so the precise reason is kept in m_lastFailure for
// lastFailure().
Error Transfer::failure(Failure why, const QString &what)
{
    m_lastFailure = why;
    return platform::makeError(why == Failure::NotConnected ? Error::Code::Io : Error::Code::Failed, what);
}

// blnEchec must be false on entry. It is not cleared here, and if still set it ends the wait as
// soon as the request is sent.
platform::Result<Transfer::ReceivedFile> Transfer::requestFile(const FileRequest &request)
{
    m_lastFailure = Failure::None;
    m_stopAsked = false;
    m_receiver.clearFileEnd();
    m_model.strRequete = request.strRequete;
    m_model.strFichier = request.strFichier;
    m_model.strCatalogue = request.strCatalogue;
    // Cleared before sending; a value left from the previous file would end the new wait at once.
    m_model.fileEnded = false;
    if (platform::Result<void> sent = sendRequest(request.text); !sent)
        return sent.error();
    const bool ran = waitForStep([this]() { return m_model.fileEnded; });
    m_model.setProgress(0);
    if (!ran) {
        m_model.blnEchec = true;
        return failure(Failure::Interrupted, QStringLiteral("the program is closing"));
    }
    // fileEnded alone does not prove success, since a refused or unwritable file sets it too.
    if (m_model.fileEnded && !m_model.blnEchec)
        return ReceivedFile { m_receiver.currentTarget(), m_model.lngTaille };
    // A connection that ended without the server's close event (a socket error, the end of the
    // transfer) must not leave the step thinking its file arrived.
    m_model.blnEchec = true;
    // What the receiver noted about the file comes before a stop: if the server refused and the
    // user also stopped, the result is Refused. Only None and Whole go on to the tests below.
    switch (m_receiver.lastFileEnd()) {
    case Receiver::FileEnd::Refused:
        return failure(Failure::Refused, QStringLiteral("the server refused the request"));
    case Receiver::FileEnd::Mismatch:
    case Receiver::FileEnd::Unwritable:
        return failure(Failure::Incomplete, QStringLiteral("the file did not arrive whole"));
    case Receiver::FileEnd::None:
    case Receiver::FileEnd::Whole:
        break;
    }
    if (m_stopAsked)
        return failure(Failure::Stopped, QStringLiteral("the transfer was stopped"));
    return failure(Failure::ConnectionEnded, QStringLiteral("the connection ended before the file"));
}

platform::Result<QStringList> Transfer::requestVersions(const QString &ownVersion)
{
    m_lastFailure = Failure::None;
    m_stopAsked = false;
    m_model.astrVersions[2][0].clear();
    m_model.versionsArrived = false;
    m_model.strRequete = QLatin1StringView(reqVersions);
    if (platform::Result<void> sent = sendRequest(QLatin1StringView(reqVersions) + ownVersion); !sent)
        return sent.error();
    const bool ran = waitForStep([this]() { return m_model.versionsArrived; });
    m_model.setProgress(0);
    if (!ran)
        return failure(Failure::Interrupted, QStringLiteral("the program is closing"));
    // Only the reply's arrival counts here: once it is in, the versions are returned even if
    // blnEchec was set meanwhile.
    if (!m_model.versionsArrived) {
        m_model.blnEchec = true;
        return failure(
            m_stopAsked ? Failure::Stopped : Failure::ConnectionEnded, QStringLiteral("no version reply"));
    }
    return QStringList { m_model.astrVersions[0][0], m_model.astrVersions[1][0], m_model.astrVersions[2][0] };
}

void Transfer::cmdOK_Click()
{
    const TransferEnvironment environment = m_host.environment();
    // SauveChange() is called only for a pending edit outside update mode. When it returns false
    // the click does nothing, even one meant to stop a running transfer.
    if (m_host.pendingEdit() && !environment.gbUpdateMode && !m_host.SauveChange())
        return;

    if (m_model.transferRunning()) {
        const Prompter::Answer answer
            = m_prompter.message(environment.str(114), QString(), Prompter::Buttons::YesNo);
        if (answer == Prompter::Answer::Yes) {
            // The flags are set before the wake-up so that the waiting step finds its reason. Its
            // wait is further down the call stack, so it resumes only after this handler, and with
            // it Deconnecte(), has returned.
            m_stopAsked = true;
            m_model.blnCancel = true;
            m_model.blnEchec = true;
            m_model.notifyStepChanged();
            Deconnecte(true);
        }
        return;
    }

    // A new transfer starts with no request in progress and no failure left from the last one.
    m_model.strRequete.clear();
    m_model.strFichier.clear();
    m_model.strCatalogue.clear();
    m_model.blnEchec = false;
    m_model.blnCancel = false;
    m_model.fileEnded = false;
    m_model.versionsArrived = false;
    m_receiver.setEnvironment(environment);

    // Set before the connection is started, so that from here on a further click is taken as a
    // stop.
    m_model.setTransferRunning(true);
    m_host.lockWindow(environment.gbUpdateMode);
    m_socket->connectTo(environment.gsIP, quint16(environment.giPort));
}

void Transfer::Deconnecte(bool blnSansRapport)
{
    const TransferEnvironment environment = m_host.environment();
    m_host.setBusyCursor(true);
    m_model.setLblIDTransfert(environment.str(67));
    // Closing from this side raises no close event in the receiver, hence the explicit
    // notifyStepChanged() below for a step still waiting.
    m_socket->close();
    m_model.strLog += QStringLiteral("\r\n") + environment.str(68);
    m_model.notifyStepChanged();
    m_socket->waitClosed();
    // waitForCompanion() runs the event loop, so the button is disabled meanwhile to keep a click
    // from coming in halfway through the end.
    m_model.setCmdOKEnabled(false);
    m_host.waitForCompanion();
    m_model.setLblIDTransfert(environment.str(69) + timeOfDay());
    m_model.setLblTransfert(QString());
    m_model.setProgress(0);
    m_host.unlockWindow(environment.gbUpdateMode);
    m_model.setCmdOKEnabled(true);
    if (!environment.gbUpdateMode) {
        m_host.enableDownloadChoices();
        m_host.reloadAfterTransfer();
    }
    m_host.restoreIfMinimised();
    if (!blnSansRapport)
        m_host.showReport(m_model.strLog);
    // Emptied with or without a report, because cmdOK_Click() does not reset it and the next
    // transfer would add to the old lines.
    m_model.strLog.clear();
    m_model.setTransferRunning(false);
    m_host.setBusyCursor(false);
}

} // namespace transfer
