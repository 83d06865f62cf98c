/*
 * Runs the server's message loop. One thread cuts standard input into frames and the check worker
 * delivers results, and both push events into a shared inbox; the loop takes them out one at a
 * time, so the server's own state and its output belong to that one thread. A frame is parsed,
 * sorted into request or notification and handed to its handler. Handlers that alter a document
 * make the worker release it, change the text or folder data, then schedule a check under a new
 * generation, by which outdated results are recognised and dropped.
 */
#include "lsp/language_server.h"

#include "app/file_version.h"
#include "check/script_reader.h"
#include "lsp/check_worker.h"
#include "lsp/document_answers.h"
#include "lsp/message.h"
#include "lsp/message_reader.h"
#include "lsp/server_inbox.h"
#include "lsp/standard_streams.h"

#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <memory>
#include <new>
#include <system_error>
#include <thread>

using namespace Qt::StringLiterals;

namespace lsp {

namespace {

// JSON-RPC's and the protocol's error codes.
constexpr int kParseError = -32700;
// Also the answer to a frame that cannot be read, to a second initialize and to requests after
// shutdown.
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kServerNotInitialized = -32002;

// A document grown past this by its changes is given up: its line starts are 32-bit numbers.
constexpr qsizetype kMaxDocumentBytes = qsizetype(1) << 30;

// The window/showMessage types.
constexpr int kShowError = 1;

// Reads standard input on a thread of its own, so that the server takes the next message while
// it answers or checks, and a client that writes a large change is never kept waiting.
void readInput(std::shared_ptr<ServerInbox> inbox)
{
    MessageReader reader;
    QByteArray buffer(qsizetype(1) << 16, Qt::Uninitialized);
    QList<Frame> frames;
    for (;;) {
        // Qualified, because the function defined here has the same name and would hide the one
        // meant. Zero and negative results both end the loop.
        const qsizetype got = lsp::readInput(buffer.data(), buffer.size());
        if (got <= 0)
            break;
        try {
            reader.read(QByteArrayView(buffer).first(got), frames);
        } catch (const std::bad_alloc&) {
            // A body the memory does not hold is lost like one that never ends.
            reader = MessageReader();
            frames.append({Frame::Kind::BodyTooLarge, {}, 0});
        }
        // Frames completed before memory ran out are still in the list and go out ahead of the
        // error.
        for (Frame& frame : frames)
            inbox->push(ServerEvent::of(std::move(frame)));
        frames.clear();
    }
    // Pushed after every frame, so that the loop hears of the end once the input's messages are in
    // the inbox.
    inbox->push(ServerEvent::inputEnded());
}

// The server's state, used from the thread that calls run and from no other, which is why its
// members need no lock. The other two threads reach it through the inbox alone.
class Server {
public:
    // The worker's callback holds the inbox and not the server, so a result can be delivered from
    // the worker's thread without touching any member. The inbox is declared before the worker,
    // and must stay so, because the callback copies the pointer while the members are being
    // constructed.
    explicit Server(const ServerSetup& setup)
        : m_setup(setup), m_inbox(std::make_shared<ServerInbox>()),
          m_reader(setup.vocabulary, setup.keywords),
          m_worker(setup.vocabulary, [inbox = m_inbox](CheckResult result) {
              inbox->push(ServerEvent::of(std::move(result)));
          })
    {
    }

    int run();

private:
    void handleFrame(Frame frame);
    void handle(Message& message);
    void handleRequest(const QJsonValue& id, const QString& method, Message& message);
    void handleNotification(const QString& method, Message& message);

    void open(Message& message, const QJsonObject& params);
    void change(Message& message, const QJsonObject& params);
    void close(const QJsonObject& params);
    void save(const QJsonObject& params);
    QJsonValue hover(const QJsonObject& params);
    QJsonValue completion(const QJsonObject& params);
    void schedule(const QString& uri, OpenDocument& document);
    void published(const CheckResult& result);

    void send(const QJsonObject& message);
    void sendBody(std::initializer_list<QByteArrayView> pieces);
    void respond(const QJsonValue& id, const QJsonValue& result);
    void respondError(const QJsonValue& id, int code, const QString& message);
    void showError(const QString& text);
    void publishEmpty(const QString& uri);
    // The pointer leads into m_documents: it is null for a document that is not held, and is not
    // to be used after an entry is added or removed.
    OpenDocument* documentOf(const QJsonObject& params);

    // Held by reference: the caller's setup has to outlive the server.
    const ServerSetup& m_setup;
    std::shared_ptr<ServerInbox> m_inbox;
    check::ScriptReader m_reader;
    QHash<QString, OpenDocument> m_documents;
    check::Language m_language = check::Language::English;
    // UTF-16 is the protocol's default and stays unless the client offers UTF-8 in initialize.
    PositionEncoding m_encoding = PositionEncoding::Utf16;
    bool m_initialized = false;
    bool m_shutDown = false;
    // Negative while the server is to go on; run returns the first value that is not.
    int m_exitStatus = -1;
    // Set by the first write that fails; after it sendBody writes nothing more.
    bool m_clientGone = false;
    // Declared last: it stops, and lets go of the inbox, before the rest goes.
    CheckWorker m_worker;
};

int Server::run()
{
    try {
        // Detached, since the thread may be waiting in a read when the client says exit, and
        // joining it would then wait for more input. It shares ownership of the inbox, which
        // therefore outlives the server if the thread does.
        std::thread(readInput, m_inbox).detach();
    } catch (const std::system_error&) {
        // Without a thread of its own for the input there is no serving a client that writes
        // while it waits for the check: the client is told, and the server ends.
        showError(u"oskel_check: no thread could be started"_s);
        return 1;
    }
    while (m_exitStatus < 0) {
        ServerEvent event = m_inbox->pop();
        // Running out of memory costs the event in hand, not the session: the client is told and
        // the loop takes the next event.
        try {
            switch (event.kind) {
            case ServerEvent::Kind::Frame:
                handleFrame(std::move(event.frame));
                break;
            case ServerEvent::Kind::Checked:
                published(event.result);
                break;
            case ServerEvent::Kind::InputEnded:
                // Input that ends without an exit message counts like exit: 0 after a shutdown,
                // else 1.
                m_exitStatus = m_shutDown ? 0 : 1;
                break;
            }
        } catch (const std::bad_alloc&) {
            showError(m_language == check::Language::Japanese ? u"oskel_check: メモリが足りません"_s
                                                              : u"oskel_check: out of memory"_s);
        }
        // Looked at after the event, as writes fail while one is handled. It overrides a status of
        // 0 that the same event may have set.
        if (m_clientGone)
            m_exitStatus = 1;
    }
    return m_exitStatus;
}

// Turns a frame into a message or an error response. Such errors carry a null id, because no
// request's id could be read from the frame.
void Server::handleFrame(Frame frame)
{
    switch (frame.kind) {
    case Frame::Kind::Body:
        break;
    case Frame::Kind::BadHeader:
        respondError(QJsonValue::Null, kInvalidRequest, u"header without a Content-Length"_s);
        return;
    case Frame::Kind::HeaderTooLong:
        respondError(QJsonValue::Null, kInvalidRequest, u"header block too long"_s);
        return;
    case Frame::Kind::BodyTooLarge:
        respondError(QJsonValue::Null, kInvalidRequest,
                     u"message of %1 bytes is larger than %2 bytes"_s.arg(frame.announced)
                         .arg(MessageReader::kMaxBodyBytes));
        return;
    }
    // The body is moved in so that parseMessage can let go of it once the long strings are lifted
    // out, before Qt parses the rest.
    std::optional<Message> message = parseMessage(std::move(frame.body));
    if (!message) {
        respondError(QJsonValue::Null, kParseError, u"the message is no JSON"_s);
        return;
    }
    if (!message->isObject) {
        // A batch among them: the protocol sends none.
        respondError(QJsonValue::Null, kInvalidRequest, u"the message is no JSON object"_s);
        return;
    }
    handle(*message);
}

// Sorts a message by its members: an id of 1 with a method is a request, a method without an id is
// a notification, and a null id with a method is refused.
void Server::handle(Message& message)
{
    const QJsonObject& object = message.object;
    const QJsonValue id = object.value(u"id"_s);
    const QJsonValue method = object.value(u"method"_s);
    // An absent member reads as undefined, which is neither a number nor a string, so hasId is
    // false for a missing id as well as for one of a wrong type.
    const bool hasId = id.isDouble() || id.isString();
    if (!method.isString()) {
        // A response to a request of ours (the server sends none that wants one) is dropped.
        if (hasId && (object.contains(u"result"_s) || object.contains(u"error"_s)))
            return;
        respondError(hasId ? id : QJsonValue(QJsonValue::Null), kInvalidRequest, u"no method"_s);
        return;
    }
    // Tells the two apart: a missing id makes a notification, which gets no response, while one of
    // a wrong type is an error.
    if (object.contains(u"id"_s) && !hasId) {
        respondError(QJsonValue::Null, kInvalidRequest, u"id is neither a number nor a string"_s);
        return;
    }
    if (hasId)
        handleRequest(id, method.toString(), message);
    else
        handleNotification(method.toString(), message);
}

// Each path through here sends one response and returns. The order of the tests matters:
// initialize comes before the test that it was sent, as it is what sets the flag, and the shutdown
// test comes before any method that reads a document.
void Server::handleRequest(const QJsonValue& id, const QString& method, Message& message)
{
    const QJsonValue paramsValue = message.object.value(u"params"_s);
    const QJsonObject params = paramsValue.toObject();
    if (method == u"initialize"_s) {
        if (m_initialized) {
            respondError(id, kInvalidRequest, u"initialize was sent already"_s);
            return;
        }
        m_initialized = true;
        // Any locale that starts with "ja" counts, such as "ja-JP"; without a locale the string is
        // empty and the language is English.
        m_language = params.value(u"locale"_s).toString().startsWith(u"ja"_s)
                         ? check::Language::Japanese
                         : check::Language::English;
        // A level that is missing reads as an empty object or array, so a client that names no
        // encodings ends with an empty list and keeps UTF-16.
        const QJsonArray encodings = params.value(u"capabilities"_s)
                                         .toObject()
                                         .value(u"general"_s)
                                         .toObject()
                                         .value(u"positionEncodings"_s)
                                         .toArray();
        if (encodings.contains(u"utf-8"_s))
            m_encoding = PositionEncoding::Utf8;
        // Change kind 2 asks for incremental changes, which change applies range by range. Saves
        // come without the text, as save needs only the notice. The encoding named here is the one
        // every later position is read and written in.
        const QJsonObject capabilities{
            {u"positionEncoding"_s,
             m_encoding == PositionEncoding::Utf8 ? u"utf-8"_s : u"utf-16"_s},
            {u"textDocumentSync"_s,
             QJsonObject{{u"openClose"_s, true},
                         {u"change"_s, 2},
                         {u"save"_s, QJsonObject{{u"includeText"_s, false}}}}},
            {u"hoverProvider"_s, true},
            {u"completionProvider"_s, QJsonObject{{u"resolveProvider"_s, false}}},
        };
        const QString version = u"%1.%2.%3.%4"_s.arg(app::kFileVersion.major)
                                    .arg(app::kFileVersion.minor)
                                    .arg(app::kFileVersion.build)
                                    .arg(app::kFileVersion.revision);
        respond(id, QJsonObject{
                        {u"capabilities"_s, capabilities},
                        {u"serverInfo"_s,
                         QJsonObject{{u"name"_s, u"oskel_check"_s}, {u"version"_s, version}}},
                    });
        return;
    }
    if (!m_initialized) {
        respondError(id, kServerNotInitialized, u"initialize first"_s);
        return;
    }
    if (m_shutDown) {
        respondError(id, kInvalidRequest, u"the server is shut down"_s);
        return;
    }
    if (method == u"shutdown"_s) {
        m_shutDown = true;
        respond(id, QJsonValue::Null);
        return;
    }
    const bool positioned =
        method == u"textDocument/hover"_s || method == u"textDocument/completion"_s;
    // Checked here because a missing line or character would read as 0 further on and be answered
    // for the wrong place.
    if (positioned) {
        const QJsonObject position = params.value(u"position"_s).toObject();
        if (!params.value(u"textDocument"_s).toObject().value(u"uri"_s).isString() ||
            !position.value(u"line"_s).isDouble() || !position.value(u"character"_s).isDouble()) {
            respondError(id, kInvalidParams, u"textDocument and position are needed"_s);
            return;
        }
        // A document the server does not hold gives a null result, not an error.
        respond(id, method == u"textDocument/hover"_s ? hover(params) : completion(params));
        return;
    }
    respondError(id, kMethodNotFound, u"unknown method %1"_s.arg(method));
}

// Nothing here sends a response, not even for an unknown method, since a notification has no id to
// answer to.
void Server::handleNotification(const QString& method, Message& message)
{
    // Taken before the state is looked at, so that exit ends the server even when initialize never
    // came.
    if (method == u"exit"_s) {
        m_exitStatus = m_shutDown ? 0 : 1;
        return;
    }
    // Before initialize, and after shutdown, notifications are dropped, as the protocol says.
    if (!m_initialized || m_shutDown)
        return;
    const QJsonObject params = message.object.value(u"params"_s).toObject();
    if (method == u"textDocument/didOpen"_s)
        open(message, params);
    else if (method == u"textDocument/didChange"_s)
        change(message, params);
    else if (method == u"textDocument/didClose"_s)
        close(params);
    else if (method == u"textDocument/didSave"_s)
        save(params);
    // initialized, $/cancelRequest, $/setTrace and what the server does not know: nothing to do.
}

// Only a database is checked: other files an editor opens with the server attached are left
// alone.
std::optional<QString> folderOfDatabase(const QString& uri)
{
    // A buffer that was never saved has no local path, and so no folder to read item files from.
    const QUrl url(uri);
    if (!url.isLocalFile())
        return std::nullopt;
    const QFileInfo file(url.toLocalFile());
    // Case does not matter: Special_DB.TXT is taken too.
    if (file.fileName().compare(u"special_db.txt"_s, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // The folder without the file name: /a/b/special_db.txt gives /a/b.
    return file.absolutePath();
}

// A file that is no database gets no entry in m_documents, and that is what makes later changes,
// saves and requests for it come to nothing.
void Server::open(Message& message, const QJsonObject& params)
{
    const QJsonObject item = params.value(u"textDocument"_s).toObject();
    const QString uri = item.value(u"uri"_s).toString();
    const std::optional<QString> folder = folderOfDatabase(uri);
    if (!folder || !item.value(u"text"_s).isString())
        return;
    m_worker.release(uri);
    // A second open without a close reuses the entry. Its generation goes on counting, so a result
    // for the earlier text does not match.
    OpenDocument& document = m_documents[uri];
    document.text.setText(message.takeUtf8(item.value(u"text"_s)));
    document.version = qint64(item.value(u"version"_s).toDouble());
    document.folder = *folder;
    document.folderData = readFolderData(*folder);
    // A failure is shown but does not stop the check, which runs with whatever was read before it.
    if (document.folderData->failure)
        showError(m_setup.failureText(*document.folderData->failure, document.folder));
    schedule(uri, document);
}

void Server::change(Message& message, const QJsonObject& params)
{
    const QString uri = params.value(u"textDocument"_s).toObject().value(u"uri"_s).toString();
    OpenDocument* document = documentOf(params);
    if (!document)
        return;
    // The check running on the old text lets go of it first, so the bytes change in place.
    m_worker.release(uri);
    document->version =
        qint64(params.value(u"textDocument"_s).toObject().value(u"version"_s).toDouble());
    const auto position = [](const QJsonValue& value) {
        const QJsonObject object = value.toObject();
        return Position{qint64(object.value(u"line"_s).toDouble()),
                        qint64(object.value(u"character"_s).toDouble())};
    };
    // Applied in the order sent: each range refers to the text as the change before it left it.
    for (const QJsonValue& value : params.value(u"contentChanges"_s).toArray()) {
        const QJsonObject change = value.toObject();
        if (!change.value(u"text"_s).isString())
            continue;
        // A long text is moved out of the message rather than copied, so it can be taken only
        // once.
        QByteArray text = message.takeUtf8(change.value(u"text"_s));
        const QJsonObject range = change.value(u"range"_s).toObject();
        // Bytes about to be replaced are not subtracted, so the sum is an upper bound. With
        // 1,000,000,000 bytes held and 100,000,000 coming in, 1,100,000,000 is over the limit of
        // 1,073,741,824 and the document is given up.
        if (document->text.text().size() + text.size() > kMaxDocumentBytes) {
            showError((m_language == check::Language::Japanese
                           ? u"oskel_check: %1 は大き過ぎて検査出来ません"_s
                           : u"oskel_check: %1 has grown too large to be checked"_s)
                          .arg(uri));
            // This removes the entry that document points to, so nothing may use the pointer
            // afterwards, and no check is scheduled.
            close(params);
            return;
        }
        // Asks whether the change has a range at all: without one the text is the whole document.
        // An insertion has a range whose start and end are equal, and goes to replace.
        if (range.isEmpty())
            document->text.setText(std::move(text));
        else
            document->text.replace(position(range.value(u"start"_s)),
                                   position(range.value(u"end"_s)), text, m_encoding);
    }
    // Once after all the changes, so that one notification leads to one check of the final text.
    schedule(uri, *document);
}

// Also called by change for a document grown too large. A document that is not held is left alone,
// so no empty list goes out for a file the server never took.
void Server::close(const QJsonObject& params)
{
    const QString uri = params.value(u"textDocument"_s).toObject().value(u"uri"_s).toString();
    if (!m_documents.contains(uri))
        return;
    m_worker.release(uri);
    m_documents.remove(uri);
    // The editor's list of problems loses the closed database's.
    publishEmpty(uri);
}

// The text stays as it is, but schedule still raises the generation, so that a result reached with
// the old item files is not published.
void Server::save(const QJsonObject& params)
{
    OpenDocument* document = documentOf(params);
    if (!document)
        return;
    // The item files beside it may have changed as well: they are read again, as a new start
    // of the editor would.
    const QString uri = params.value(u"textDocument"_s).toObject().value(u"uri"_s).toString();
    m_worker.release(uri);
    // Replaces the pointer and not the data behind it: whoever still shares the old data goes on
    // reading it unchanged.
    document->folderData = readFolderData(document->folder);
    if (document->folderData->failure)
        showError(m_setup.failureText(*document->folderData->failure, document->folder));
    schedule(uri, *document);
}

// The position of a request, as the protocol names it.
Position positionOf(const QJsonObject& params)
{
    const QJsonObject position = params.value(u"position"_s).toObject();
    return {qint64(position.value(u"line"_s).toDouble()),
            qint64(position.value(u"character"_s).toDouble())};
}

QJsonValue Server::hover(const QJsonObject& params)
{
    const OpenDocument* document = documentOf(params);
    return document ? hoverAnswer(*document, m_reader, positionOf(params), m_encoding)
                    : QJsonValue(QJsonValue::Null);
}

QJsonValue Server::completion(const QJsonObject& params)
{
    // Not const as in hover, because completionAnswer stores the words it read in the document.
    OpenDocument* document = documentOf(params);
    return document ? completionAnswer(*document, m_reader, positionOf(params), m_encoding)
                    : QJsonValue(QJsonValue::Null);
}

// A missing uri reads as an empty string, which open never stores, so it gives null like any
// unknown document.
OpenDocument* Server::documentOf(const QJsonObject& params)
{
    const QString uri = params.value(u"textDocument"_s).toObject().value(u"uri"_s).toString();
    const auto found = m_documents.find(uri);
    return found == m_documents.end() ? nullptr : &*found;
}

// Every change of a document's text or folder data has to end here. The generation is raised
// before the job is made, so that job and document carry the same number: opening gives 1, a
// change gives 2, and a result that still says 1 is dropped by published.
void Server::schedule(const QString& uri, OpenDocument& document)
{
    ++document.generation;
    // The version goes along so that the diagnostics name the text they were made for, even if the
    // client has moved on by then.
    m_worker.schedule({uri, document.generation, document.version, document.text.text(),
                       document.folderData, m_language, m_encoding});
}

void Server::published(const CheckResult& result)
{
    const auto found = m_documents.constFind(result.uri);
    // Older than the document's text, or of a document closed since: never shown after a newer
    // one.
    if (found == m_documents.constEnd() || found->generation != result.generation)
        return;
    // Written in its pieces: the params of a large database are megabytes, never copied again.
    const QByteArrayView head =
        R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":)";
    // The params are finished JSON already; the last piece closes the object that head opens.
    sendBody({head, result.params, "}"});
}

// A published list replaces the one before it for the same uri, so an empty one clears the
// editor's entries.
void Server::publishEmpty(const QString& uri)
{
    send(
        QJsonObject{{u"jsonrpc"_s, u"2.0"_s},
                    {u"method"_s, u"textDocument/publishDiagnostics"_s},
                    {u"params"_s, QJsonObject{{u"uri"_s, uri}, {u"diagnostics"_s, QJsonArray()}}}});
}

// A notification without an id, so no reply comes back. It can go out before initialize, as it
// does when the input thread cannot be started.
void Server::showError(const QString& text)
{
    send(QJsonObject{{u"jsonrpc"_s, u"2.0"_s},
                     {u"method"_s, u"window/showMessage"_s},
                     {u"params"_s, QJsonObject{{u"type"_s, kShowError}, {u"message"_s, text}}}});
}

void Server::respond(const QJsonValue& id, const QJsonValue& result)
{
    // The id goes back as it came, number or string, for the client matches responses by it.
    send(QJsonObject{{u"jsonrpc"_s, u"2.0"_s}, {u"id"_s, id}, {u"result"_s, result}});
}

void Server::respondError(const QJsonValue& id, int code, const QString& message)
{
    send(QJsonObject{{u"jsonrpc"_s, u"2.0"_s},
                     {u"id"_s, id},
                     {u"error"_s, QJsonObject{{u"code"_s, code}, {u"message"_s, message}}}});
}

void Server::send(const QJsonObject& message)
{
    const QByteArray body = QJsonDocument(message).toJson(QJsonDocument::Compact);
    sendBody({body});
}

// Writes one message as a header and its pieces. All output goes through here from the loop's
// thread, so the pieces of two messages cannot mix.
void Server::sendBody(std::initializer_list<QByteArrayView> pieces)
{
    if (m_clientGone)
        return;
    // Content-Length counts the bytes of all pieces together, without the header. Diagnostics with
    // params of 1000 bytes make 69 + 1000 + 1 = 1070.
    qsizetype size = 0;
    for (const QByteArrayView piece : pieces)
        size += piece.size();
    m_clientGone = !writeOutput("Content-Length: " + QByteArray::number(size) + "\r\n\r\n");
    // The flag is tested first, so nothing is written after a piece that failed.
    for (const QByteArrayView piece : pieces)
        m_clientGone = m_clientGone || !writeOutput(piece);
}

} // namespace

// Blocks until the session ends. The setup is only referred to, and the caller's object lasts for
// the whole call.
int serve(const ServerSetup& setup)
{
    // Comes before the server is made, and so before its threads start and the streams are first
    // used.
    prepareProcess();
    Server server(setup);
    return server.run();
}

} // namespace lsp
