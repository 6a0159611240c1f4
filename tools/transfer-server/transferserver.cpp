/*
 * Serves files over TCP, with one Session for each connection that runs as a state machine driven
 * by socket signals and timers. A request is matched to a token, an acknowledgement and a file;
 * the session writes a header of token and size, waits for the acknowledgement, then sends the
 * bytes and waits for the next request. Faults are taken from the server once per request and
 * change the announced size, the amount sent or the pace. TransferServer owns what sessions share:
 * the options, the file source, the transcript and the count of faults left.
 */
#include "transferserver.h"

#include "resources/hiddenstrings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

namespace transferserver {

namespace {

// sendMore tests the queue before each write, so the socket can hold up to one chunk more than
// sendAhead, just under 5 MiB.
constexpr qint64 sendChunk = 1 << 20;
constexpr qint64 sendAhead = 4 << 20; // bytes queued in the socket before waiting for the network
constexpr int requestSettleMs = 1; // a request is read when nothing more arrived for this long
constexpr int splitHeaderPauseMs = 5;

// The request's header token, its acknowledgement and its file in the served folder.
struct RequestInfo
{
    QByteArray token;
    QByteArray ack;
    QString relativePath;
};

// Refuses a code that could lead out of the folder it is joined to: "12" and "a.b" pass, while
// "a/b", "a..b" and an empty code do not.
bool safeName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QStringLiteral(".."));
}

// Maps a request to its answer by exact text or by leading word; nullopt makes the caller reply
// "ERROR". It depends only on the request and the hidden strings, so handleRequest and
// fileInFolder can each call it and agree.
std::optional<RequestInfo> parseRequest(const QString &request)
{
    using resources::CustomString;
    const QString initial[] = { CustomString(resources::hsReqInitial1),
        CustomString(resources::hsReqInitial2), CustomString(resources::hsReqInitial3) };
    for (int i = 0; i < 3; ++i) {
        if (request == initial[i])
            return RequestInfo { "BATI" + QByteArray::number(i + 1), "ENVOI" + request.toLatin1(),
                QStringLiteral("initial/%1").arg(i + 1) };
    }
    // Treats what follows the word as the code. Blanks around it are trimmed for the path but kept
    // in the acknowledgement: "LISTE12 " gives the file lists/12 and expects "ENVOILISTE12 ", with
    // the blank.
    const auto withCode = [&](const QString &word, const char *token, const QString &folder,
                              const QString &suffix = QString()) -> std::optional<RequestInfo> {
        const QString code = request.mid(word.size());
        if (!safeName(code.trimmed()))
            return std::nullopt;
        return RequestInfo { token, "ENVOI" + request.toLatin1(), folder + code.trimmed() + suffix };
    };
    if (request.startsWith(QStringLiteral("LISTE")))
        return withCode(QStringLiteral("LISTE"), "LISTE", QStringLiteral("lists/"));
    // Both catalogue requests share a token and a folder and differ in suffix: "CATA 07" gives
    // catalogues/07.2 and "CAT  07", with two blanks, gives catalogues/07.1.
    if (request.startsWith(QStringLiteral("CATA ")))
        return withCode(
            QStringLiteral("CATA "), "CATAX", QStringLiteral("catalogues/"), QStringLiteral(".2"));
    if (request.startsWith(QStringLiteral("CAT  ")))
        return withCode(
            QStringLiteral("CAT  "), "CATAX", QStringLiteral("catalogues/"), QStringLiteral(".1"));
    if (request == QStringLiteral("QDINFQDNET"))
        return RequestInfo { "QDINF", "ENVOIQDINF", QStringLiteral("index/QDINFO.ARJ") };
    if (request == QStringLiteral("UPDA2"))
        return RequestInfo { "UPDAT", "ENVOIUPDAT", QStringLiteral("update/UPDATE.EXE") };
    const QString catProgram = CustomString(resources::hsReqCatProgram);
    // The empty test is needed because every request starts with an empty string, so a missing
    // word would match them all.
    if (!catProgram.isEmpty() && request.startsWith(catProgram))
        return withCode(catProgram, "DEXAL", QStringLiteral("dexal/"));
    const QString accounting = CustomString(resources::hsReqAccountingUpdate);
    if (!accounting.isEmpty() && request.startsWith(accounting))
        return withCode(accounting, "VELMO", QStringLiteral("velmo/"));
    return std::nullopt;
}

QString shown(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes);
}

// One conversation, or one raw sending.
class Session final : public QObject
{
public:
    Session(TransferServer &server, QTcpSocket *socket, bool raw, const QString &rawPath);

private:
    // A served request goes from AwaitRequest to AwaitAck once its header is written, to Sending
    // on the right acknowledgement, and back to AwaitRequest after the last byte. A fault that
    // cuts the file short ends in Stalled or Closed; a Stalled session still records what arrives
    // but does not answer.
    enum class State { AwaitRequest, AwaitAck, Sending, Stalled, Closed };

    void readRequests();
    void actOnInput();
    void handleRequest(const QByteArray &bytes);
    void startSending();
    void sendMore();
    void trickle();
    void endOfFile();
    void write(const QByteArray &bytes);
    qint64 readNext(char *into, qint64 most);

    TransferServer &m_server;
    QTcpSocket *m_socket;
    bool m_raw;
    State m_state = State::AwaitRequest;
    // Bytes received and not yet acted on. What follows an acknowledgement in the same read stays
    // here until the file has gone out.
    QByteArray m_in;
    QTimer m_settle;
    QTimer m_trickleTimer;

    // The file being sent: a prefix, then the file's bytes.
    Fault m_fault;
    QByteArray m_expectedAck;
    QByteArray m_prefix;
    QFile m_source;
    QByteArray m_bytes;
    qint64 m_total = 0; // bytes of prefix and file
    qint64 m_limit = 0; // bytes to send before the fault strikes
    qint64 m_sent = 0;
    QByteArray m_buffer;
};

// The socket is the session's parent, so deleting the socket deletes the session; nothing else
// keeps a pointer to it.
Session::Session(TransferServer &server, QTcpSocket *socket, bool raw, const QString &rawPath)
    : QObject(socket)
    , m_server(server)
    , m_socket(socket)
    , m_raw(raw)
{
    // Replies go out as they are written, not after the client's acknowledgement of the last file.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_settle.setSingleShot(true);
    m_settle.setInterval(requestSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &Session::actOnInput);
    connect(&m_trickleTimer, &QTimer::timeout, this, &Session::trickle);
    connect(m_socket, &QTcpSocket::readyRead, this, &Session::readRequests);
    // Drives the sending: each time the network takes bytes, sendMore tops up the queue. It also
    // fires for headers and "ERROR" replies, which sendMore ignores by its state test.
    connect(m_socket, &QTcpSocket::bytesWritten, this, &Session::sendMore);
    connect(m_socket, &QTcpSocket::disconnected, this, [this]() {
        if (!m_raw && m_state != State::Closed) {
            // A last message may still be waiting for the settle timer; it is handled first so
            // that it stands before the close in the transcript.
            if (!m_in.isEmpty())
                actOnInput();
            m_server.record(QStringLiteral("C: close"));
        }
        m_state = State::Closed;
        m_trickleTimer.stop();
        // Deleted later, not here, because this handler runs inside a signal of that same socket.
        m_socket->deleteLater();
        emit m_server.conversationEnded();
    });
    if (m_raw) {
        m_source.setFileName(rawPath);
        if (!m_source.open(QIODevice::ReadOnly)) {
            m_socket->disconnectFromHost();
            return;
        }
        m_total = m_limit = m_source.size();
        startSending();
        return;
    }
    m_server.record(QStringLiteral("C: connect"));
    const QByteArray opening = m_server.options().startAtFile3 ? "HELLO3" : "HELLO";
    write(opening);
    m_server.record(QStringLiteral("S: ") + shown(opening));
}

void Session::write(const QByteArray &bytes)
{
    m_socket->write(bytes);
}

void Session::readRequests()
{
    // TCP keeps no message boundaries. An acknowledgement has a known length, so it is acted on as
    // soon as enough bytes are in; any other message counts as complete when the timer, restarted
    // at each arrival, runs out.
    m_in += m_socket->readAll();
    if (m_state == State::AwaitAck && m_in.size() >= m_expectedAck.size()) {
        actOnInput();
        return;
    }
    m_settle.start();
}

void Session::actOnInput()
{
    m_settle.stop();
    if (m_in.isEmpty())
        return;
    if (m_state == State::AwaitAck) {
        // When the timer brought us here, fewer bytes than expected may be present; the short text
        // then fails the comparison and is answered with "ERROR".
        const QByteArray ack = m_in.left(m_expectedAck.size());
        m_in.remove(0, ack.size());
        m_server.record(QStringLiteral("C: ") + shown(ack));
        if (ack != m_expectedAck) {
            m_state = State::AwaitRequest;
            write("ERROR");
            m_server.record(QStringLiteral("S: ERROR"));
            return;
        }
        startSending();
        return;
    }
    const QByteArray message = std::exchange(m_in, QByteArray());
    if (m_state == State::AwaitRequest)
        handleRequest(message);
    else
        m_server.record(QStringLiteral("C: ") + shown(message)); // a report while a file goes out
}

void Session::handleRequest(const QByteArray &bytes)
{
    const QString request = QString::fromLatin1(bytes);
    m_server.record(QStringLiteral("C: ") + request);
    if (request.startsWith(QStringLiteral("ERROR:")))
        return; // the client's report of a file it could not write
    // A version request is answered in one message, with no header or acknowledgement. Only the
    // Stall and Error faults alter the reply, but a fault of another kind that matches the request
    // is still counted as used.
    if (request.startsWith(QStringLiteral("VERSI"))) {
        const Fault fault = m_server.takeFault(request);
        if (fault.kind == Fault::Kind::Stall) {
            m_server.record(QStringLiteral("S: stall"));
            return;
        }
        if (fault.kind == Fault::Kind::Error) {
            write("ERROR");
            m_server.record(QStringLiteral("S: ERROR"));
            return;
        }
        QFile file(QDir(m_server.options().root).filePath(QStringLiteral("VERSIONS")));
        QByteArray versions = m_server.options().versions.toLatin1();
        if (file.open(QIODevice::ReadOnly))
            versions = file.readAll().trimmed();
        write("VERSI" + versions);
        m_server.record(QStringLiteral("S: VERSI") + shown(versions));
        return;
    }
    const std::optional<RequestInfo> info = parseRequest(request);
    // The fault is taken only for a request that parses, so an unknown one uses up none; a known
    // request whose file is missing does.
    m_fault = info ? m_server.takeFault(request) : Fault {};
    const std::optional<ServedFile> file = info ? m_server.serveFile(request) : std::nullopt;
    if (!info || !file || m_fault.kind == Fault::Kind::Error) {
        write("ERROR");
        m_server.record(QStringLiteral("S: ERROR"));
        return;
    }

    // Drops what the previous file left, since readNext chooses between m_source and m_bytes by
    // whether m_source is open.
    m_prefix.clear();
    m_bytes.clear();
    m_source.close();
    if (!file->path.isEmpty()) {
        m_source.setFileName(file->path);
        if (!m_source.open(QIODevice::ReadOnly)) {
            write("ERROR");
            m_server.record(QStringLiteral("S: ERROR"));
            return;
        }
    } else {
        m_bytes = file->bytes;
    }
    if (m_fault.kind == Fault::Kind::TokenData)
        m_prefix = file->token;
    const qint64 fileSize = file->path.isEmpty() ? m_bytes.size() : m_source.size();
    m_total = m_prefix.size() + fileSize;
    m_limit = m_total;
    // Kept apart from m_total so that the header can differ from what is sent: with 1000 bytes and
    // a delta of -10, it announces 990 and all 1000 still go out.
    qint64 announced = m_total;
    switch (m_fault.kind) {
    case Fault::Kind::WrongSize:
        announced += m_fault.delta;
        break;
    case Fault::Kind::ZeroSize:
        announced = 0;
        m_total = m_limit = 0;
        break;
    case Fault::Kind::CloseMid:
    case Fault::Kind::ResetMid:
    case Fault::Kind::Stall:
        // Only the limit is halved. endOfFile later finds m_sent below m_total and so knows that
        // the fault has to strike; 1001 bytes stop after 500.
        m_limit = m_total / 2;
        break;
    default:
        break;
    }
    const QByteArray header = file->token + QByteArray::number(announced);
    m_expectedAck = info->ack;
    m_state = State::AwaitAck;
    // "UPDAT1000" goes out as "UPD" and, after the pause, "AT1000". The flush hands the first part
    // to the system before the second is written. With the socket as context, the timer is dropped
    // if the connection is deleted first.
    if (m_fault.kind == Fault::Kind::SplitHeader) {
        write(header.left(3));
        m_socket->flush();
        QTimer::singleShot(splitHeaderPauseMs, m_socket, [this, rest = header.mid(3)]() { write(rest); });
    } else {
        write(header);
    }
    m_server.record(QStringLiteral("S: ") + shown(header));
}

void Session::startSending()
{
    m_state = State::Sending;
    m_sent = 0;
    // The timer starts before the first piece goes out, because trickle() stops it when that piece
    // is already the last. While it is active, sendMore does nothing, which keeps bytesWritten
    // from speeding up the pace.
    if (m_fault.kind == Fault::Kind::Trickle && !m_raw) {
        m_trickleTimer.start(m_fault.trickleMs);
        trickle();
        return;
    }
    sendMore();
}

// Reads from position m_sent, which the caller advances afterwards. It may return less than asked:
// a 5-byte prefix comes back alone, and the next call starts at file offset 0. m_source is read in
// sequence, so no seek is needed, and a read error counts as 0 bytes.
qint64 Session::readNext(char *into, qint64 most)
{
    qint64 done = 0;
    if (m_sent < m_prefix.size()) {
        done = qMin<qint64>(most, m_prefix.size() - m_sent);
        memcpy(into, m_prefix.constData() + m_sent, size_t(done));
        return done;
    }
    const qint64 offset = m_sent - m_prefix.size();
    if (m_source.isOpen())
        return qMax<qint64>(0, m_source.read(into, most));
    done = qMin<qint64>(most, m_bytes.size() - offset);
    memcpy(into, m_bytes.constData() + offset, size_t(done));
    return done;
}

void Session::sendMore()
{
    if (m_state != State::Sending || m_trickleTimer.isActive())
        return;
    while (m_sent < m_limit && m_socket->bytesToWrite() < sendAhead) {
        if (m_buffer.size() < sendChunk)
            m_buffer.resize(sendChunk);
        const qint64 n = readNext(m_buffer.data(), qMin(sendChunk, m_limit - m_sent));
        if (n <= 0)
            break;
        m_socket->write(m_buffer.constData(), n);
        m_sent += n;
    }
    // Reached when the last byte is queued, not when it has left. endOfFile changes the state, so
    // the bytesWritten signals still to come do not end the file twice.
    if (m_sent >= m_limit)
        endOfFile();
}

void Session::trickle()
{
    if (m_state != State::Sending)
        return;
    if (m_sent < m_limit) {
        // The last piece is cut to what remains: 1200 bytes in pieces of 512 go out as 512, 512
        // and 176.
        QByteArray piece(int(qMin<qint64>(m_fault.trickleBytes, m_limit - m_sent)), Qt::Uninitialized);
        const qint64 n = readNext(piece.data(), piece.size());
        if (n > 0) {
            m_socket->write(piece.constData(), n);
            m_sent += n;
        }
    }
    if (m_sent >= m_limit) {
        m_trickleTimer.stop();
        endOfFile();
    }
}

// Runs once m_limit bytes are queued and decides what follows: the end of a raw sending, the next
// request, or the fault that cut the file short.
void Session::endOfFile()
{
    m_source.close();
    if (m_raw) {
        m_state = State::Closed;
        m_socket->disconnectFromHost();
        return;
    }
    m_server.record(QStringLiteral("S: <%1 bytes>").arg(m_sent));
    if (m_sent >= m_total) {
        m_state = State::AwaitRequest;
        // Input left over from the acknowledgement's read raises no new readyRead, so the timer is
        // started here to have it handled as a request.
        if (!m_in.isEmpty())
            m_settle.start();
        return;
    }
    // Only the kinds that halve the limit get here. A one-byte file still does, with 0 of 1 bytes
    // sent; an empty file counts as complete above.
    switch (m_fault.kind) {
    case Fault::Kind::CloseMid:
        m_state = State::Closed;
        m_server.record(QStringLiteral("S: close"));
        // Closes in good order: Qt sends what is still queued before it disconnects.
        m_socket->disconnectFromHost();
        break;
    case Fault::Kind::ResetMid: {
        m_state = State::Closed;
        m_server.record(QStringLiteral("S: reset"));
        m_socket->flush();
        // Lingering switched on with a time of 0 makes the close a reset instead of an orderly
        // end. It has to be set before abort(), which gives up the descriptor. The state is
        // already Closed, so the disconnected handler does not record this as the client's close.
        const linger hard { 1, 0 };
        ::setsockopt(int(m_socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        m_socket->abort();
        break;
    }
    default:
        m_state = State::Stalled;
        m_server.record(QStringLiteral("S: stall"));
        break;
    }
}

} // namespace

// Splits at colons and leaves the defaults for parts not given: "wrong-size" alone means a delta
// of 1, and "trickle:512" keeps 10 ms. An unknown kind or a part that is no number gives nullopt.
// The fields on and times are left to the caller.
std::optional<Fault> Fault::parse(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    const QString kind = parts.value(0);
    Fault fault;
    bool ok = true;
    if (kind == QStringLiteral("error")) {
        fault.kind = Kind::Error;
    } else if (kind == QStringLiteral("wrong-size")) {
        fault.kind = Kind::WrongSize;
        fault.delta = parts.size() > 1 ? parts[1].toLongLong(&ok) : 1;
    } else if (kind == QStringLiteral("close-mid")) {
        fault.kind = Kind::CloseMid;
    } else if (kind == QStringLiteral("reset-mid")) {
        fault.kind = Kind::ResetMid;
    } else if (kind == QStringLiteral("stall")) {
        fault.kind = Kind::Stall;
    } else if (kind == QStringLiteral("trickle")) {
        fault.kind = Kind::Trickle;
        bool okMs = true;
        if (parts.size() > 1)
            fault.trickleBytes = parts[1].toInt(&ok);
        if (parts.size() > 2)
            fault.trickleMs = parts[2].toInt(&okMs);
        // A piece of 0 bytes would never reach the end of the file, so it is refused; an interval
        // of 0 ms is allowed.
        ok = ok && okMs && fault.trickleBytes > 0 && fault.trickleMs >= 0;
    } else if (kind == QStringLiteral("split-header")) {
        fault.kind = Kind::SplitHeader;
    } else if (kind == QStringLiteral("token-data")) {
        fault.kind = Kind::TokenData;
    } else if (kind == QStringLiteral("zero-size")) {
        fault.kind = Kind::ZeroSize;
    } else {
        ok = false;
    }
    if (!ok)
        return std::nullopt;
    return fault;
}

// m_faultsLeft is read from m_options, not from the parameter, which has been moved from by then.
TransferServer::TransferServer(ServerOptions options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_server(new QTcpServer(this))
    , m_faultsLeft(m_options.fault.times)
{
    m_fileSource = [this](const QString &request) { return fileInFolder(request); };
    connect(m_server, &QTcpServer::newConnection, this, [this]() {
        while (QTcpSocket *socket = m_server->nextPendingConnection())
            new Session(*this, socket, false, QString());
    });
}

TransferServer::~TransferServer()
{
    // Conversations still open end here, without telling a server that is going away.
    for (QTcpSocket *socket : findChildren<QTcpSocket *>()) {
        // The sockets belong to the QTcpServer objects, and findChildren reaches them because it
        // searches all levels. Their signals are cut first because deleting an open socket emits
        // disconnected, whose handler would record and emit on this half-destroyed server.
        QObject::disconnect(socket, nullptr, nullptr, nullptr);
        delete socket;
    }
}

bool TransferServer::listen()
{
    return m_server->listen(QHostAddress::LocalHost, m_options.port);
}

quint16 TransferServer::port() const
{
    return m_server->serverPort();
}

// The path is only stored here; each raw session opens the file when its client connects, so a
// missing file shows up as an immediate close and not as a failure of this call.
bool TransferServer::listenRaw(const QString &relativePath, quint16 port)
{
    m_rawPath = QDir(m_options.root).filePath(relativePath);
    if (!m_rawServer) {
        m_rawServer = new QTcpServer(this);
        connect(m_rawServer, &QTcpServer::newConnection, this, [this]() {
            while (QTcpSocket *socket = m_rawServer->nextPendingConnection())
                new Session(*this, socket, true, m_rawPath);
        });
    }
    return m_rawServer->listen(QHostAddress::LocalHost, port);
}

quint16 TransferServer::rawPort() const
{
    return m_rawServer ? m_rawServer->serverPort() : 0;
}

std::optional<ServedFile> TransferServer::fileInFolder(const QString &request) const
{
    const std::optional<RequestInfo> info = parseRequest(request);
    if (!info)
        return std::nullopt;
    const QString path = QDir(m_options.root).filePath(info->relativePath);
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    // Gives only the path, so the session reads a large file in chunks instead of holding it in
    // memory.
    return ServedFile { info->token, path, QByteArray() };
}

void TransferServer::record(const QString &line)
{
    m_transcript << line;
    emit recorded(line);
}

// Counts as well as answers, so it must be called just once per request. With times at 2 the count
// goes 2, 1, 0 and later requests get no fault; a negative count is never lowered and so has no
// end.
Fault TransferServer::takeFault(const QString &request)
{
    const Fault &fault = m_options.fault;
    if (fault.kind == Fault::Kind::None || !request.startsWith(fault.on) || m_faultsLeft == 0)
        return Fault {};
    if (m_faultsLeft > 0)
        --m_faultsLeft;
    return fault;
}

} // namespace transferserver
