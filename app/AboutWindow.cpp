// The about window and its picture view.
#include "app/AboutWindow.h"

#include <QtGui/QImageReader>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include "codes/CommandCodes.h"

// The picture lives in a static library, whose resource data is only linked in when something
// refers to it. Q_INIT_RESOURCE names a function of the global namespace, hence no namespace here.
static void initShellResources() {
    Q_INIT_RESOURCE(resources);
}

namespace {

void initResources() {
    static const bool done = [] {
        initShellResources();
        return true;
    }();
    (void)done;
}

QString& resourcePath() {
    static QString path = QStringLiteral(":/aboutbox.jpg");
    return path;
}

} // namespace

namespace amortiva {

QRectF aboutWindowFrame(const QRectF& screen) {
    const double w = AboutWindow::kWidth;
    const double h = AboutWindow::kHeight;
    return {screen.left() + (screen.width() - w) / 2, screen.top() + 0.36 * screen.height() - h / 2,
            w, h};
}

AboutWindowView::AboutWindowView(const QRect& frame, const QString& name, QWidget* parent)
    : QWidget(parent) {
    setObjectName(name);
    setGeometry(frame);
    initResources();
    // Despite its name the resource is a GIF: the reader goes by the bytes, not the suffix.
    QImageReader reader(resourcePath());
    reader.setDecideFormatFromContent(true);
    if (!reader.read(&picture_))
        picture_ = QImage();
}

QString AboutWindowView::pictureResource() {
    return resourcePath();
}

void AboutWindowView::setPictureResource(const QString& path) {
    resourcePath() = path;
}

void AboutWindowView::paintEvent(QPaintEvent*) {
    if (picture_.isNull())
        return;
    QPainter p(this);
    p.drawImage(QPoint(0, 0), picture_);
}

void AboutWindowView::mousePressEvent(QMouseEvent* event) {
    event->accept();
    PostMessage(window(), Message(code::QuitRequested));
}

AboutWindow::AboutWindow(const QRectF& frame)
    : QWidget(nullptr, Qt::Dialog | Qt::FramelessWindowHint), Handler(this) {
    setObjectName(QStringLiteral("AboutWindow"));
    setWindowTitle(QStringLiteral("About Amortiva"));
    // Escape closes it as a click does.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(kWidth, kHeight);
    move(qRound(frame.left()), qRound(frame.top()));
    view_ = new AboutWindowView(QRect(0, 0, kWidth, kHeight), QStringLiteral("AboutView"), this);
}

void AboutWindow::MessageReceived(Message& message) {
    if (message.what == code::QuitRequested)
        close();
    else
        Handler::MessageReceived(message);
}

void AboutWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        PostMessage(this, Message(code::QuitRequested));
        return;
    }
    QWidget::keyPressEvent(event);
}

bool AboutWindow::event(QEvent* e) {
    return handleEvent(e) || QWidget::event(e);
}

} // namespace amortiva
