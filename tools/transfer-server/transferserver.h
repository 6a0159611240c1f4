#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QTcpServer;

namespace transferserver {

// A fault to inject into the files the server sends (docs/protocol.md lists them).
struct Fault
{
    enum class Kind {
        None,
        Error, // answer "ERROR" in place of the header (or of the version reply)
        WrongSize, // announce the size plus `delta` bytes
        CloseMid, // send half the file, then close the connection
        ResetMid, // send half the file, then reset the connection
        Stall, // send half the file, then nothing more (a version request: no reply)
        Trickle, // send `trickleBytes` bytes every `trickleMs` milliseconds
        SplitHeader, // write the header in two writes: its first three bytes, then the rest
        TokenData, // put the header's own token before the file's bytes (and count it in the size)
        ZeroSize, // announce size 0 and send nothing
    };
    Kind kind = Kind::None;
    qint64 delta = 0;
    int trickleBytes = 1024;
    int trickleMs = 10;
    QString on; // only for requests that begin with this text; empty: every file request
    int times = -1; // how many times it strikes; -1 always

    // Reads "error", "wrong-size:-10", "close-mid", "reset-mid", "stall", "trickle:512:20",
    // "split-header", "token-data", "zero-size".
    static std::optional<Fault> parse(const QString &text);
};

// What a file request is answered with: the header token, then the file's bytes, read from `path`
// or given in `bytes`.
struct ServedFile
{
    QByteArray token; // "LISTE"
    QString path; // a file of this machine; empty when `bytes` holds the content
    QByteArray bytes;
};

struct ServerOptions
{
    QString root; // the served folder
    quint16 port = 2001; // 0: any free port
    bool startAtFile3 = false; // the opening asks for initial file 3 first
    Fault fault;
    QString versions = QStringLiteral("5.1;3.0;2004.3.2"); // when the folder holds no VERSIONS file
};

// The stand-in for the vendor's transfer server: serves a folder over the transfer protocol on
// 127.0.0.1 only, one conversation per connection. Every message is written to the transcript, "C: "
// for the client's and "S: " for the server's ("S: <n bytes>" for file data).
class TransferServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TransferServer)

public:
    // The answer to one file request: the file to send, or nothing for "ERROR".
    using FileSource = std::function<std::optional<ServedFile>(const QString &request)>;

    explicit TransferServer(ServerOptions options, QObject *parent = nullptr);
    ~TransferServer() override;

    bool listen();
    quint16 port() const;
    // A second port that sends one file raw to whoever connects, then closes: the same bytes through
    // the same sending code, for tools that do not speak the protocol.
    bool listenRaw(const QString &relativePath, quint16 port = 0);
    quint16 rawPort() const;

    // Serving files goes through this one function; a wrapper may change what is sent (a signature
    // appended to the update program, for one).
    void setFileSource(FileSource source) { m_fileSource = std::move(source); }
    std::optional<ServedFile> serveFile(const QString &request) const { return m_fileSource(request); }
    // The folder's file for a request: the default FileSource.
    std::optional<ServedFile> fileInFolder(const QString &request) const;

    QStringList transcript() const { return m_transcript; }
    void clearTranscript() { m_transcript.clear(); }
    void record(const QString &line);

    const ServerOptions &options() const { return m_options; }
    // The fault for this request, once counted; Kind::None when it does not strike.
    Fault takeFault(const QString &request);

signals:
    void recorded(const QString &line);
    void conversationEnded();

private:
    ServerOptions m_options;
    QTcpServer *m_server = nullptr;
    QTcpServer *m_rawServer = nullptr;
    QString m_rawPath;
    FileSource m_fileSource;
    QStringList m_transcript;
    int m_faultsLeft = -1;
};

} // namespace transferserver
