// A window with Japanese text in a label and in a QScintilla editor, and a QLocalServer that
// takes one message from its own client. Each step that worked is written as a line to the file
// named by the first argument, so the script that runs it under Wine waits for those lines
// instead of guessing a time.
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QVBoxLayout>
#include <QWidget>
#include <Qsci/qsciscintilla.h>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

void report(const QString& statusPath, const QByteArray& line)
{
    QFile file(statusPath);
    if (file.open(QIODevice::Append))
        file.write(line + '\n');
}

// Reports the first paint of the editor: then the window holds its text and a screenshot shows it.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QString statusPath) : statusPath_(std::move(statusPath)) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !done_) {
            done_ = true;
            // After this paint has gone out, not before it.
            QMetaObject::invokeMethod(
                this, [this] { report(statusPath_, "painted"); }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString statusPath_;
    bool done_ = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QString statusPath = app.arguments().value(1, u"smoke-status.txt"_s);

    QWidget window;
    window.setWindowTitle(u"oskel-smoke 日本語の確認"_s);
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel(u"アイテム特殊効果の編集（表示の確認）"_s, &window);
    auto* channel = new QLabel(u"QLocalServer：待機中"_s, &window);
    auto* editor = new QsciScintilla(&window);
    editor->setUtf8(true);
    editor->setText(u"item 1101\nevent OnAttack:\n"
                    "\tAddExtParam User VAR_STRAMOUNT 5 // 攻撃時に力＋5\nreturn\n"_s);
    FirstPaint firstPaint(statusPath);
    editor->viewport()->installEventFilter(&firstPaint);
    layout->addWidget(label);
    layout->addWidget(channel);
    layout->addWidget(editor);
    window.resize(640, 360);
    window.show();

    QLocalServer server;
    QObject::connect(&server, &QLocalServer::newConnection, &server, [&] {
        QLocalSocket* peer = server.nextPendingConnection();
        QObject::connect(peer, &QLocalSocket::readyRead, peer, [&, peer] {
            if (!peer->readAll().contains("こんにちは"))
                return;
            channel->setText(u"QLocalServer：受信しました"_s);
            report(statusPath, "local-server");
        });
    });
    const QString name = u"oskel-smoke-%1"_s.arg(QCoreApplication::applicationPid());
    if (!server.listen(name)) {
        report(statusPath, "listen-failed " + server.errorString().toUtf8());
        return 1;
    }
    auto* client = new QLocalSocket(&server);
    QObject::connect(client, &QLocalSocket::connected, client,
                     [client] { client->write(u"こんにちは"_s.toUtf8()); });
    client->connectToServer(name);

    return app.exec();
}
