/*
 * Turns the bytes of each socket read into replies, file data and the requests that follow.
 * consume() gives bytes to the open file while there is one and otherwise gathers them in
 * m_pending, which endOfBurst() hands to actOnMessage(). A header opens a temporary file and is
 * acknowledged, onData() fills the file, and completeFile() puts it in place, then asks for the
 * next initial file or wakes the waiting step. m_file and m_pending are not in use together: a
 * file opens only after the held message has been taken out. Bytes are ignored until
 * startConversation() has run.
 */
#include "transfer/receiver.h"

#include "platform/drivemap.h"
#include "platform/prompter.h"
#include "resources/hiddenstrings.h"
#include "transfer/logging.h"
#include "transfer/transfermodel.h"

#include <QFileInfo>

#include <algorithm>

#include <filesystem>
#include <system_error>

namespace transfer {

namespace {

// The progress and its label are shown at most this often while bytes arrive.
constexpr qint64 progressIntervalMs = 50;

// The suffix goes after the whole name, so the temporary file lies in the target's own folder and
// the final rename stays on one volume.
QString temporaryPath(const QString &nativeTarget)
{
    return nativeTarget + QStringLiteral(".part");
}

// Tests whether the bytes are the beginning of a token, not the reverse: "LIS" passes because
// "LISTE" starts with it, "LIX" does not. Callers rule out empty input, which would match the
// first token.
bool startsLikeAReply(QByteArrayView bytes)
{
    static constexpr Reply replies[] = { Reply::Bati1, Reply::Bati2, Reply::Bati3, Reply::Versi, Reply::Qdinf,
        Reply::Liste, Reply::Catax, Reply::Dexal, Reply::Velmo, Reply::Updat, Reply::Error };
    for (const Reply reply : replies) {
        if (tokenText(reply).startsWith(bytes))
            return true;
    }
    return QByteArrayView(openingWord).startsWith(bytes);
}

} // namespace

QString Receiver::errorDescription(int number)
{
    switch (number) {
    case errInvalidReply:
        return QStringLiteral("Invalid reply from the server");
    case errSizeOutOfRange:
        return QStringLiteral("Announced size out of range");
    case errNoFileOpen:
        return QStringLiteral("No file in progress");
    case errFileNotFound:
        return QStringLiteral("File not found");
    case errDeviceIo:
        return QStringLiteral("Device I/O error");
    case errFileAccess:
        return QStringLiteral("Path/File access error");
    case errPathNotFound:
        return QStringLiteral("Path not found");
    default:
        return QStringLiteral("Application-defined or object-defined error");
    }
}

// The three references are kept but not owned, so their objects must outlive the receiver.
Receiver::Receiver(TransferModel &model, ReceiverOutput &output, platform::Prompter &prompter)
    : m_model(model)
    , m_output(output)
    , m_prompter(prompter)
{
}

Receiver::~Receiver()
{
    discardFile();
}

// Leftovers of the previous connection go first, or its held bytes would be read as part of the
// new opening.
void Receiver::startConversation()
{
    discardFile();
    m_pending.clear();
    m_phase = Phase::AwaitingOpening;
}

void Receiver::stopConversation()
{
    discardFile();
    m_pending.clear();
    m_phase = Phase::Closed;
}

void Receiver::wsckEnvoi_DataArrival(QByteArrayView bytes)
{
    if (m_phase == Phase::Closed || bytes.isEmpty())
        return;
    consume(bytes);
}

void Receiver::consume(QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        if (m_file) {
            const qint64 remaining = m_model.lngTaille - m_model.lngRecu;
            // completeFile() resets m_file, so the next pass treats the same bytes as a new
            // message.
            if (remaining <= 0) {
                completeFile();
                continue;
            }
            // Cuts the read at the announced size. With lngTaille 10, lngRecu 8 and 5 bytes
            // arriving, 2 go to the file and the other 3 go round the loop again as the start of
            // the next message.
            const qsizetype take = qsizetype(qMin<qint64>(remaining, bytes.size()));
            const QByteArrayView data = bytes.first(take);
            bytes = bytes.sliced(take);
            onData(data);
            // onData() may have ended the conversation, for instance after a failed write; the
            // rest of the read is then dropped.
            if (m_phase == Phase::Closed)
                return;
            continue;
        }
        m_pending.append(bytes.constData(), bytes.size());
        bytes = QByteArrayView();
        // A refusal needs nothing after its token, and bytes that begin with no reply token are
        // nothing a later read could complete; a header or a version reply waits for the burst's end.
        if (m_phase == Phase::Conversation && m_pending.size() >= tokenLength) {
            const std::optional<Reply> reply = replyToken(m_pending);
            if (!reply || *reply == Reply::Error) {
                // m_pending is emptied before the handler runs, so the message cannot be acted on
                // twice and bytes held later start afresh.
                const QByteArray message = std::exchange(m_pending, QByteArray());
                actOnMessage(message);
            }
        }
    }
}

// Only classifies the held bytes; the caller does the waiting and then calls endOfBurst(). The
// length test comes first because the token and the rest can only be cut from five bytes or more.
Receiver::Hold Receiver::pendingHold() const
{
    if (m_pending.isEmpty() || m_phase == Phase::Closed)
        return Hold::None;
    if (m_pending.size() < tokenLength)
        return startsLikeAReply(m_pending) ? Hold::UntilMore : Hold::Short;
    const std::optional<Reply> reply = replyToken(m_pending);
    if (m_phase != Phase::Conversation || !reply)
        return Hold::Short;
    // "LISTE" alone gives Long, while "LISTE 1" gives Short because one digit counts as a size.
    // "VERSI1.0;2.0" has a single ";" and gives Long.
    const QByteArrayView rest = QByteArrayView(m_pending).sliced(tokenLength);
    // A header whose size has not come, or a version reply short of its second ";", is still coming.
    if (isHeader(*reply)
        && std::none_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return Hold::Long;
    if (*reply == Reply::Versi && std::count(rest.begin(), rest.end(), ';') < 2)
        return Hold::Long;
    return Hold::Short;
}

void Receiver::endOfBurst()
{
    if (m_pending.isEmpty() || m_phase == Phase::Closed)
        return;
    // The start of a token (or of the opening's word) cannot be anything else: wait for its rest
    // however long it takes.
    if (m_pending.size() < tokenLength && startsLikeAReply(m_pending))
        return;
    const QByteArray message = std::exchange(m_pending, QByteArray());
    // The phase decides before the content does: the first message goes to onOpening() even if it
    // begins with a reply token.
    if (m_phase == Phase::AwaitingOpening)
        onOpening(message);
    else
        actOnMessage(message);
}

void Receiver::actOnMessage(const QByteArray &message)
{
    const std::optional<Reply> reply = replyToken(message);
    // Held messages exist only while no file is open, so onData() answers these bytes with error
    // 52 instead of writing them.
    if (!reply) {
        onData(message);
        return;
    }
    switch (*reply) {
    case Reply::Versi:
        onVersions(message);
        return;
    case Reply::Error:
        onServerError();
        return;
    default:
        onHeader(*reply, message);
        return;
    }
}

void Receiver::onOpening(const QByteArray &message)
{
    // The phase changes before the request goes out, so the answer is already read as part of the
    // conversation.
    m_phase = Phase::Conversation;
    qCDebug(lcTransfer) << "opening message of" << message.size() << "bytes";
    sendRequest(resources::CustomString(
        openingStartsAtFile3(message) ? resources::hsReqInitial3 : resources::hsReqInitial1));
}

// The size is checked before the model or the disk is touched. Later failures go through
// runtimeError(), which closes the conversation, except a header without a target, which is only
// logged.
void Receiver::onHeader(Reply header, const QByteArray &message)
{
    const platform::Result<qint64> size = headerSize(message);
    if (!size) {
        qCWarning(lcTransfer) << size.error().message;
        runtimeError(errSizeOutOfRange, errorDescription(errSizeOutOfRange));
        return;
    }
    const QString target = targetFile(header, m_model.strRequete, m_environment.folders);
    m_model.lngTaille = *size;
    m_model.lngRecu = 0;
    m_started.start();
    // No file is opened and no acknowledgement sent, but the size, the count and the clock have
    // already been set for this header.
    if (target.isEmpty()) {
        qCWarning(lcTransfer) << "catalogue header while no catalogue part is asked for";
        return;
    }
    discardFile();
    const QString native = nativePath(target);
    if (native.isEmpty()) {
        runtimeError(errPathNotFound, errorDescription(errPathNotFound));
        return;
    }
    auto file = std::make_unique<QFile>(temporaryPath(native));
    // Truncate clears what an earlier run may have left under the temporary name. Unbuffered makes
    // a failed write show in write() itself rather than at a later flush.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        qCWarning(lcTransfer) << "cannot open the file of" << tokenText(header) << file->errorString();
        runtimeError(errFileAccess, errorDescription(errFileAccess));
        return;
    }
    // The file must be in place before the acknowledgement is sent, since consume() takes the
    // bytes that answer it as file data only when m_file is set.
    m_file = std::move(file);
    m_target = target;
    m_targetNative = native;
    m_model.fileEnded = false;
    // Lets the first block of the new file show its progress at once, whatever the previous file
    // left on the timer.
    m_lastShown.invalidate();
    if (const std::optional<QString> ack
        = acknowledgement(header, m_model.strRequete, m_model.strFichier, m_model.strCatalogue))
        sendText(*ack);
    // An empty file is whole at its header.
    if (m_model.lngTaille == 0)
        completeFile();
}

void Receiver::onVersions(const QByteArray &message)
{
    const platform::Result<std::array<QString, 3>> versions = splitVersions(message);
    if (!versions) {
        runtimeError(errInvalidReply, errorDescription(errInvalidReply));
        return;
    }
    // Column 0 takes the server's versions; the installed ones are kept in another column of the
    // same table.
    for (int row = 0; row < 3; ++row)
        m_model.astrVersions[row][0] = (*versions)[row];
    m_model.versionsArrived = true;
    m_model.notifyStepChanged();
}

// The flags are set before notifyStepChanged(), so whoever reacts to it finds the file ended and
// failed. endTransfer() comes last.
void Receiver::onServerError()
{
    qCDebug(lcTransfer) << "the server refused the request in progress";
    discardFile();
    m_lastFileEnd = FileEnd::Refused;
    m_model.blnEchec = true;
    m_model.fileEnded = true;
    m_model.setProgress(100);
    m_model.notifyStepChanged();
    m_output.endTransfer();
}

void Receiver::onData(QByteArrayView bytes)
{
    if (!m_file) {
        fileProblem(errNoFileOpen);
        return;
    }
    // A short count is treated like -1: a file lacking bytes in the middle could not be completed
    // by later ones. The error text is logged before discardFile() destroys the file object.
    if (m_file->write(bytes.constData(), bytes.size()) != bytes.size()) {
        qCWarning(lcTransfer) << "cannot write the file in progress:" << m_file->errorString();
        discardFile();
        runtimeError(errDeviceIo, errorDescription(errDeviceIo));
        return;
    }
    m_model.lngRecu += bytes.size();
    if (m_model.lngRecu >= m_model.lngTaille) {
        completeFile();
        return;
    }
    showProgress(false);
}

// Closes the temporary file, compares its size on disk with the announced one, replaces the target
// if they agree, and then moves the conversation on according to the request in progress.
void Receiver::completeFile()
{
    showProgress(true);
    m_file->close();
    // The name must be read before reset(), as the later steps work from the path alone.
    const QString temporary = m_file->fileName();
    m_file.reset();

    if (!QFileInfo::exists(temporary)) {
        fileProblem(errFileNotFound);
        return;
    }
    // On a mismatch the old target is not touched; only the temporary file is deleted.
    bool whole = QFileInfo(temporary).size() == m_model.lngTaille;
    if (whole) {
        // The old file goes first: renaming over it would make the file system write the whole new
        // file out before the rename returns.
        QFile::remove(m_targetNative);
        // The error_code form reports a failed rename as a value instead of throwing, so it ends
        // like a size mismatch.
        std::error_code error;
        std::filesystem::rename(std::filesystem::path(temporary.toStdString()),
            std::filesystem::path(m_targetNative.toStdString()), error);
        if (error) {
            qCWarning(lcTransfer) << "cannot put the received file in place:" << error.message().c_str();
            whole = false;
        }
    }
    if (!whole)
        QFile::remove(temporary);

    m_model.fileEnded = true;
    m_lastFileEnd = whole ? FileEnd::Whole : FileEnd::Mismatch;
    // This is a reference, so sendRequest() and clear() below change it too; each branch that does
    // so returns before it is compared again.
    const QString &request = m_model.strRequete;
    struct ChainRow
    {
        const char *request;
        int next; // the next initial file's request word, or -1 for the version check
    };
    // Rows are matched on the request, not on the header received. After a whole "BATI1" the
    // request for file 2 goes out and no step is notified; after "BATI3", initialFilesDone() takes
    // over.
    static constexpr ChainRow chain[] = {
        { "BATI1", resources::hsReqInitial2 },
        { "BATI2", resources::hsReqInitial3 },
        { "BATI3", -1 },
    };
    for (const ChainRow &row : chain) {
        if (request != QLatin1StringView(row.request))
            continue;
        // A broken initial file stops the chain. The cleared request also lets wsckEnvoi_Close()
        // end the transfer if the server then hangs up.
        if (!whole) {
            m_model.blnEchec = true;
            m_model.strRequete.clear();
            m_model.notifyStepChanged();
            return;
        }
        m_model.setProgress(0);
        if (row.next >= 0)
            sendRequest(resources::CustomString(row.next));
        else
            m_output.initialFilesDone();
        return;
    }
    if (!whole)
        m_model.blnEchec = true;
    m_model.notifyStepChanged();
}

// Unlike runtimeError(), this leaves the conversation open and shows no box: the server gets the
// report and the waiting step is woken with the failure flag set.
void Receiver::fileProblem(int number)
{
    qCWarning(lcTransfer) << "error" << number << "with the file in progress";
    discardFile();
    m_lastFileEnd = FileEnd::Unwritable;
    m_model.setProgress(100);
    m_model.fileEnded = true;
    // The waiting step must not take a file that never arrived for one that did.
    m_model.blnEchec = true;
    sendText(errorReport(number, errorDescription(number)));
    m_model.notifyStepChanged();
}

void Receiver::runtimeError(int number, const QString &description)
{
    // Closing comes before the box, so bytes or a close event arriving while it is shown are
    // ignored.
    stopConversation();
    m_prompter.message(QStringLiteral("errDataArrival: ") + QString::number(number) + QLatin1Char(' ')
            + description + QStringLiteral("\r\n") + m_environment.gvContact,
        QString(), platform::Prompter::Buttons::Ok);
    m_output.endTransfer();
}

void Receiver::wsckEnvoi_Close()
{
    if (m_phase == Phase::Closed)
        return;
    // The last message may still be held, such as a reply sent just before closing. The mere start
    // of a token is not acted on and is dropped by stopConversation().
    endOfBurst();
    stopConversation();
    m_model.blnCancel = true;
    m_model.blnEchec = true;
    m_model.notifyStepChanged();
    // With a request in progress, only the flags and the notification above announce the loss.
    if (m_model.strRequete.isEmpty())
        m_output.endTransfer();
}

void Receiver::wsckEnvoi_Error(int number, const QString &description)
{
    using platform::Prompter;
    switch (number) {
    case errConnectionRefused:
        m_prompter.message(m_environment.str(59), QString(), Prompter::Buttons::Ok, Prompter::Icon::Critical);
        break;
    case errTimedOut:
        m_prompter.message(m_environment.str(60), QString(), Prompter::Buttons::Ok, Prompter::Icon::Critical);
        break;
    // These two end the transfer without a box.
    case errHostNotFound:
    case errNoAddress:
        break;
    // A reset is the one error that returns early: it shows nothing and does not end the transfer
    // here.
    case errConnectionReset:
        return;
    default:
        m_prompter.message(
            QStringLiteral("wsckError: ") + QString::number(number) + QLatin1Char(' ') + description,
            QString(), Prompter::Buttons::Ok, Prompter::Icon::None);
        break;
    }
    m_output.endTransfer();
}

void Receiver::sendRequest(const QString &word)
{
    // Set before sending, because targetFile(), acknowledgement() and completeFile() all interpret
    // the answer by this request.
    m_model.strRequete = word;
    sendText(word);
}

void Receiver::sendText(const QString &text)
{
    const platform::Result<QByteArray> bytes = wireText(text);
    if (!bytes) {
        qCWarning(lcTransfer) << "a request holds a character the code page lacks";
        return;
    }
    m_output.send(*bytes);
}

void Receiver::discardFile()
{
    if (!m_file)
        return;
    // Closed before removal, since Windows does not delete a file that is still open. The name
    // stays readable after close().
    m_file->close();
    QFile::remove(m_file->fileName());
    m_file.reset();
}

void Receiver::showProgress(bool force)
{
    // The last update of a file is forced, or a file finishing within the interval would stay
    // below 100.
    if (!force && m_lastShown.isValid() && m_lastShown.elapsed() < progressIntervalMs)
        return;
    m_lastShown.start();
    const float percent = progressPercent(m_model.lngRecu, m_model.lngTaille);
    const double seconds = m_started.isValid() ? double(m_started.nsecsElapsed()) / 1e9 : 0.0;
    // The added millisecond avoids a division by zero at the start. 50,000 bytes after 0.499 s
    // give 50,000 / 0.5 / 1000 = 100 k/s.
    const double rate = double(m_model.lngRecu) / (seconds + 0.001) / 1000.0;
    m_model.setProgress(percent);
    m_model.setLblTransfert(transferLabel(m_model.lngRecu, m_environment.str(88), percent, rate));
}

QString Receiver::nativePath(const QString &programPath) const
{
    // Without a drive map the program path is used unchanged. An empty result makes onHeader()
    // report error 76.
    if (!m_environment.driveMap)
        return programPath;
    return m_environment.driveMap->resolve(programPath);
}

} // namespace transfer
