#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QTimer>

class QTcpSocket;

namespace transfer {

class Receiver;

// The socket wsckEnvoi over QTcpSocket: hands every read to the receiver as its data-arrival event,
// the server's close as its close event and socket errors by the numbers the receiver answers. Bytes
// that the receiver holds (a reply, which may come in two reads) are given to it when the burst ends:
// nothing more arrived for the settle interval.
class TransferSocket final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TransferSocket)

public:
    explicit TransferSocket(Receiver &receiver, QObject *parent = nullptr);
    ~TransferSocket() override;

    // Closes any earlier connection, then connects from any free local port.
    void connectTo(const QString &host, quint16 port);
    // One send call with the message as it stands; false when no connection is open.
    bool send(const QByteArray &message);
    // Closes the connection from this side (no close event follows); returns at once.
    void close();
    // Waits in the event loop until the socket is closed; a connection that does not close within
    // `graceMs` is cut. Returns at once when it is closed.
    void waitClosed(int graceMs = 5000);

    bool isClosed() const;
    bool isConnected() const;
    QAbstractSocket::SocketState state() const;

    // How long a held reply waits for more bytes before it is read: one that looks whole, and a
    // header whose size has not come yet.
    void setSettleIntervals(int shortMs, int longMs)
    {
        m_shortSettleMs = shortMs;
        m_longSettleMs = longMs;
    }

    // The platform's number for a socket error (10061 refused, 10060 timed out, 11001 host not
    // found, 10054 reset by the peer, ...).
    static int errorNumber(QAbstractSocket::SocketError error);

    QTcpSocket *socket() const { return m_socket; }

signals:
    // The socket is closed (either side).
    void closed();

private:
    void readAvailable();
    void onDisconnected();
    void onError(QAbstractSocket::SocketError error);

    Receiver &m_receiver;
    QTcpSocket *m_socket = nullptr;
    QTimer m_settle;
    QByteArray m_buffer; // the bytes of the last read
    int m_shortSettleMs;
    int m_longSettleMs;
    bool m_closing = false; // closed from this side: the server's close event is not raised
};

} // namespace transfer
