#include "transfer/transfersocket.h"

#include "platform/wait.h"
#include "transfer/logging.h"
#include "transfer/receiver.h"

#include <QTcpSocket>

namespace transfer {

namespace {

// Reads are handed over in pieces of at most this size; a file's bytes go from here to the disk.
constexpr qsizetype readChunk = 1 << 20;
// A reply is read when nothing more arrived for this long. A server writes a reply in one piece, and
// a token that came without its size waits longer (below), so this only covers a size cut by the
// network between its digits.
constexpr int shortSettleMs = 5;
// A header token whose size has not come yet, or a version reply short of its second ";", waits
// longer before it is read as it stands.
constexpr int longSettleMs = 1000;

} // namespace

TransferSocket::TransferSocket(Receiver &receiver, QObject *parent)
    : QObject(parent)
    , m_receiver(receiver)
    , m_socket(new QTcpSocket(this))
    , m_shortSettleMs(shortSettleMs)
    , m_longSettleMs(longSettleMs)
{
    m_socket->setObjectName(QStringLiteral("wsckEnvoi"));
    m_settle.setSingleShot(true);
    connect(&m_settle, &QTimer::timeout, this, [this]() { m_receiver.endOfBurst(); });
    // Requests and acknowledgements are small and each waits for its answer: they go out at once
    // rather than wait for the peer's acknowledgement of what went before.
    connect(m_socket, &QTcpSocket::connected, this,
        [this]() { m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1); });
    connect(m_socket, &QTcpSocket::readyRead, this, &TransferSocket::readAvailable);
    connect(m_socket, &QTcpSocket::disconnected, this, &TransferSocket::onDisconnected);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &TransferSocket::onError);
    connect(m_socket, &QTcpSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
        if (state == QAbstractSocket::UnconnectedState)
            emit closed();
    });
}

TransferSocket::~TransferSocket()
{
    m_closing = true;
    m_receiver.stopConversation();
    m_socket->abort();
}

void TransferSocket::connectTo(const QString &host, quint16 port)
{
    m_closing = true;
    m_socket->abort();
    m_closing = false;
    m_settle.stop();
    m_receiver.startConversation();
    m_socket->connectToHost(host, port);
}

bool TransferSocket::send(const QByteArray &message)
{
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return false;
    qCDebug(lcTransfer) << "sent" << message.size() << "bytes"; // request words may be hidden
    return m_socket->write(message) == message.size();
}

void TransferSocket::close()
{
    m_settle.stop();
    m_receiver.stopConversation();
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        return;
    m_closing = true;
    // A connection still being made would only close once made: it is dropped instead.
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        m_socket->abort();
    else
        m_socket->disconnectFromHost();
}

void TransferSocket::waitClosed(int graceMs)
{
    if (isClosed())
        return;
    platform::SignalWait wait;
    wait.on(this, &TransferSocket::closed);
    if (isClosed())
        return;
    if (wait.exec(graceMs) == platform::SignalWait::Outcome::TimedOut) {
        qCWarning(lcTransfer) << "the connection did not close in time; cut";
        m_socket->abort();
    }
}

bool TransferSocket::isClosed() const
{
    return m_socket->state() == QAbstractSocket::UnconnectedState;
}

bool TransferSocket::isConnected() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

QAbstractSocket::SocketState TransferSocket::state() const
{
    return m_socket->state();
}

int TransferSocket::errorNumber(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return 10061;
    case QAbstractSocket::RemoteHostClosedError:
        return 10054;
    case QAbstractSocket::HostNotFoundError:
        return 11001;
    case QAbstractSocket::SocketTimeoutError:
        return 10060;
    case QAbstractSocket::SocketAccessError:
        return 10013;
    case QAbstractSocket::SocketResourceError:
        return 10055;
    case QAbstractSocket::DatagramTooLargeError:
        return 10040;
    case QAbstractSocket::NetworkError:
        return 10050;
    case QAbstractSocket::AddressInUseError:
        return 10048;
    case QAbstractSocket::SocketAddressNotAvailableError:
        return 10049;
    case QAbstractSocket::UnsupportedSocketOperationError:
        return 10045;
    default:
        return 10000 + int(error) + 1;
    }
}

void TransferSocket::readAvailable()
{
    // Only bytes of an open connection are read; the state check also keeps a closed
    // conversation from reading what was left in the buffer.
    while (m_socket->bytesAvailable() > 0 && m_socket->state() == QAbstractSocket::ConnectedState) {
        // One buffer for every read: a fresh one per read costs more than the copy into it.
        if (m_buffer.size() < readChunk)
            m_buffer.resize(readChunk);
        const qint64 read = m_socket->read(m_buffer.data(), readChunk);
        if (read <= 0)
            break;
        m_receiver.wsckEnvoi_DataArrival(QByteArrayView(m_buffer.constData(), qsizetype(read)));
    }
    switch (m_receiver.pendingHold()) {
    case Receiver::Hold::None:
    case Receiver::Hold::UntilMore:
        m_settle.stop();
        break;
    case Receiver::Hold::Short:
        m_settle.start(m_shortSettleMs);
        break;
    case Receiver::Hold::Long:
        m_settle.start(m_longSettleMs);
        break;
    }
}

void TransferSocket::onDisconnected()
{
    m_settle.stop();
    if (m_closing) {
        m_closing = false;
        return;
    }
    // What arrived before the close is read first.
    while (m_socket->bytesAvailable() > 0) {
        const QByteArray rest = m_socket->readAll();
        m_receiver.wsckEnvoi_DataArrival(rest);
    }
    m_receiver.wsckEnvoi_Close();
}

void TransferSocket::onError(QAbstractSocket::SocketError error)
{
    if (m_closing)
        return;
    int number = errorNumber(error);
    // The socket layer reports a connection attempt that timed out as a network error; only its
    // text tells it from the others.
    if (error == QAbstractSocket::NetworkError
        && m_socket->errorString().contains(QStringLiteral("timed out"), Qt::CaseInsensitive))
        number = 10060;
    m_receiver.wsckEnvoi_Error(number, m_socket->errorString());
}

} // namespace transfer
