// oskel_check --lsp as an editor drives it: the database opened with its text, then one line
// changed at a time, each timed until the diagnostics of that change arrive; and the server's
// peak resident memory beside the text it holds.

#include "scale_benchmark.h"

#include "data/script_database.h"
#include "lsp/diagnostics.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace bench {

namespace {

// Each string is a lookup key: measureLanguageServer() stores a measure under it, and
// addLanguageServerTargets() finds it again by the same text.
const QString kServerChange = u"language server: diagnostics after a one-line change"_s;
const QString kServerPeak = u"language server: peak resident memory"_s;
const QString kServerUtf8 = u"language server: its document as UTF-8"_s;

// Every wait is bounded: a server that does not answer ends the measure, not the benchmark.
constexpr int kWaitMs = 60000;

// Owns one server process and the output not yet consumed. Bytes leave m_buffer only as whole
// messages, so a message cut between two reads is completed by the next.
class Client {
public:
    Client()
    {
        m_process.setProgram(QStringLiteral(OSKEL_CHECK_PROGRAM));
        m_process.setArguments({u"--lsp"_s});
        m_process.start();
    }
    ~Client()
    {
        // Every early return of the measure ends here, so the server is killed without a shutdown
        // exchange, then waited for, as QProcess must not be destroyed while its process runs.
        m_process.kill();
        m_process.waitForFinished(kWaitMs);
    }

    bool started() { return m_process.waitForStarted(kWaitMs); }
    void send(const QByteArray& body)
    {
        // Content-Length counts bytes, which is what QByteArray::size() gives, also for Japanese
        // text in UTF-8.
        m_process.write("Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        m_process.waitForBytesWritten(kWaitMs);
    }
    // Waits for the diagnostics of `version`, dropping all else.
    bool diagnosticsOf(int version)
    {
        // One deadline covers the whole call, so a stream of other messages cannot prolong it.
        const QDeadlineTimer deadline(kWaitMs);
        for (;;) {
            for (;;) {
                const qsizetype end = m_buffer.indexOf("\r\n\r\n");
                if (end < 0)
                    break;
                // "Content-Length: " is 16 characters and must be the only header. With
                // "Content-Length: 52", end is 18, the length 52 and the whole message 18 + 4 + 52
                // = 74 bytes.
                const qsizetype length = m_buffer.mid(16, end - 16).toLongLong();
                if (m_buffer.size() < end + 4 + length)
                    break;
                // The comma after the number keeps version 1 from matching version 12.
                const QByteArrayView body = QByteArrayView(m_buffer).sliced(end + 4, length);
                // Only the head of the body is read: its params' uri and version come first.
                const bool found =
                    body.first(qMin<qsizetype>(body.size(), 400))
                        .contains(",\"version\":" + QByteArray::number(version) + ",");
                // `body` is a view into m_buffer, so the search must be done before this removal.
                m_buffer.remove(0, end + 4 + length);
                if (found)
                    return true;
            }
            // A server that exits also fails the wait, ending the call before the deadline.
            if (deadline.hasExpired() ||
                !m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
                return false;
            m_buffer += m_process.readAllStandardOutput();
        }
    }
    // VmHWM of the server, in KiB.
    double peakKiB() const
    {
        // Works only while the server runs, so it is read before the Client goes out of scope.
        QFile status(u"/proc/%1/status"_s.arg(m_process.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.sliced(6).trimmed().split(' ').value(0).toDouble();
        return -1;
    }

private:
    QProcess m_process;
    QByteArray m_buffer;
};

QByteArray notification(const QByteArray& method, const QByteArray& params)
{
    // `params` is pasted in as it stands and must already be valid JSON. Without an id, the server
    // sends no response.
    return R"({"jsonrpc":"2.0","method":")" + method + R"(","params":)" + params + "}";
}

} // namespace

bool ScaleBenchmark::measureLanguageServer(const DataSet& set, const QString& dir, int changes)
{
    QByteArray text;
    const auto take = [&text](qsizetype sizeHint,
                              const std::function<bool(QByteArray&)>& nextPiece) {
        text.reserve(sizeHint);
        while (nextPiece(text)) {
        }
    };
    // A result that tests true is a failure here.
    if (data::readScriptDatabase(dir, take))
        return false;
    Client client;
    if (!client.started())
        return false;
    // The response is not awaited: it stays in the buffer until the first diagnosticsOf() drops
    // it.
    client.send(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})");
    client.send(notification("initialized", "{}"));
    QByteArray uri;
    lsp::appendJsonString(
        uri, QUrl::fromLocalFile(QDir(dir).filePath(u"special_db.txt"_s)).toString().toUtf8());
    QByteArray opened =
        R"({"textDocument":{"uri":)" + uri + R"(,"languageId":"oskel","version":1,"text":)";
    lsp::appendJsonString(opened, text);
    // The two braces close textDocument and params, both left open in `opened`.
    client.send(notification("textDocument/didOpen", opened + "}}"));
    // Taken before the text is released below, as the memory ratio needs it.
    const qsizetype utf8Size = text.size();
    text = QByteArray();
    opened = QByteArray();
    // Waiting here keeps the check of the whole opened text out of the first change's time.
    if (!client.diagnosticsOf(1))
        return false;
    // The second line's first character typed over, as a user changes one line.
    QList<double> times;
    // Versions continue from the opening's 1: three changes are versions 2, 3 and 4.
    for (int version = 2; version < 2 + changes; ++version) {
        const QByteArray change =
            R"({"textDocument":{"uri":)" + uri + R"(,"version":)" + QByteArray::number(version) +
            R"(},"contentChanges":[{"range":{"start":{"line":1,"character":0},"end":{"line":1,"character":1}},"text":")" +
            (version % 2 ? "i" : "I") + R"("}]})";
        // Started once the message is built, so only sending, checking and the answer are timed.
        QElapsedTimer timer;
        timer.start();
        client.send(notification("textDocument/didChange", change));
        if (!client.diagnosticsOf(version))
            return false;
        times.append(double(timer.nsecsElapsed()) / 1e6);
    }
    add(set, kServerChange, times);
    // KiB to MiB, the unit of the document's size below, so that their ratio has none.
    add(set, kServerPeak, {client.peakKiB() / 1024});
    add(set, kServerUtf8, {double(utf8Size) / (1024 * 1024)});
    // An unreadable peak is -1 and fails the measure.
    return client.peakKiB() > 0;
}

void ScaleBenchmark::addLanguageServerTargets(const DataSet& changed, const DataSet* huge)
{
    m_targets.append({changed.name + u": "_s + kServerChange, value(changed.name, kServerChange), 0,
                      300, u"ms"_s, changed.name == DataSet::large().name});
    // Null in the smoke run, which has no huge set. A peak of 150 MiB for a 60 MiB document gives
    // 2.5, within the limit of 3.
    if (huge)
        m_targets.append({huge->name + u": language server's peak memory / its document's size"_s,
                          value(huge->name, kServerPeak) / value(huge->name, kServerUtf8), 0, 3,
                          u"x"_s, true});
}

} // namespace bench
