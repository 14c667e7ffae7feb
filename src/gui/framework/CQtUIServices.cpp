#include "CQtUIServices.h"

#include "Cp932.h"
#include "FileBytes.h"
#include "TextUtil.h"

#include <QClipboard>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace {
const char* const kProgramTitle = "Tolvar2";

QMessageBox::Icon QtIcon(MessageBoxIcon icon) {
    switch (icon) {
    case MessageBoxIcon::Information:
        return QMessageBox::Information;
    case MessageBoxIcon::Exclamation:
        return QMessageBox::Warning;
    case MessageBoxIcon::Error:
        return QMessageBox::Critical;
    case MessageBoxIcon::Question:
        return QMessageBox::Question;
    case MessageBoxIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons QtButtons(MessageBoxButtons buttons) {
    switch (buttons) {
    case MessageBoxButtons::Ok:
        return QMessageBox::Ok;
    case MessageBoxButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageBoxButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MessageBoxButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// The answer when the box was closed without a button: what Escape means
// for that set of buttons.
DialogResult ClosedAnswer(MessageBoxButtons buttons) {
    switch (buttons) {
    case MessageBoxButtons::Ok:
        return DialogResult::Ok;
    case MessageBoxButtons::YesNo:
        return DialogResult::No;
    case MessageBoxButtons::OkCancel:
    case MessageBoxButtons::YesNoCancel:
        break;
    }
    return DialogResult::Cancel;
}

// Without a screen, 96 dots per inch is assumed, so that point and pixel sizes can still be
// converted.
double LogicalDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

// Turns a semicolon list into the blank-separated form Qt filters use: "*.txt; *.log;" becomes
// "*.txt *.log". Parts that are only blanks become empty by trimming and are removed afterwards.
QString PatternList(const QString& windowsPatterns) {
    QStringList patterns = windowsPatterns.split(u';', Qt::SkipEmptyParts);
    for (QString& pattern : patterns)
        pattern = pattern.trimmed();
    patterns.removeAll(QString());
    return patterns.join(u' ');
}
} // namespace

namespace {
// Workers beyond the downloads' own limit only wait their turn here.
constexpr int kBackgroundThreads = 8;
} // namespace

// Installs this object as the current services and keeps the one it replaces for the destructor to
// put back. The receiver belongs to the constructing thread, which decides where queued callbacks
// run.
CQtUIServices::CQtUIServices()
    : m_previous(SetUIServices(this)), m_pReceiver(std::make_unique<QObject>()) {
    m_pool.setMaxThreadCount(kBackgroundThreads);
}

CQtUIServices::~CQtUIServices() {
    // Whoever started work has cancelled it by now; what still runs ends
    // soon, and its completion goes with the receiver.
    m_pool.waitForDone();
    // The receiver may go only after the pool is idle, because workers hold a raw pointer to it.
    // Destroying it discards callbacks still queued for it.
    m_pReceiver.reset();
    SetUIServices(m_previous);
}

void CQtUIServices::RunInBackground(std::function<void()> work, std::function<void()> done) {
    QObject* receiver = m_pReceiver.get();
    // The lambda is mutable so that done can be moved out of it into the queued call. Either
    // function may be empty; done is posted even when there was no work.
    m_pool.start([work = std::move(work), done = std::move(done), receiver]() mutable {
        if (work)
            work();
        if (done)
            QMetaObject::invokeMethod(receiver, std::move(done), Qt::QueuedConnection);
    });
}

void CQtUIServices::WaitForBackgroundWork() {
    // This waits for the work functions only. Their done callbacks may still be queued on return
    // and run once the receiver's thread gets back to its event loop.
    m_pool.waitForDone();
}

void CQtUIServices::ReportDownloadsRunning(std::function<void()> cancel) {
    if (m_downloadsSink)
        m_downloadsSink(std::move(cancel));
}

void CQtUIServices::ShowStatusText(const std::string& text) {
    if (m_statusSink)
        m_statusSink(QString::fromUtf8(text));
}

DialogResult CQtUIServices::MessageBox(const std::string& text, MessageBoxButtons buttons,
                                       MessageBoxIcon icon, const std::string& caption) {
    QMessageBox box(QtIcon(icon),
                    caption.empty() ? QString::fromUtf8(kProgramTitle) : QString::fromUtf8(caption),
                    QString::fromUtf8(text), QtButtons(buttons), m_parent);
    // Messages quote item names, addresses and page text: never markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(buttons == MessageBoxButtons::YesNo ||
                                 buttons == MessageBoxButtons::YesNoCancel
                             ? QMessageBox::Yes
                             : QMessageBox::Ok);
    box.exec();
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok:
        return DialogResult::Ok;
    case QMessageBox::Cancel:
        return DialogResult::Cancel;
    case QMessageBox::Yes:
        return DialogResult::Yes;
    case QMessageBox::No:
        return DialogResult::No;
    default:
        break;
    }
    return ClosedAnswer(buttons);
}

std::optional<std::string> CQtUIServices::RunFileDialog(const FileDialogOptions& options,
                                                        bool save) {
    QFileDialog dialog(m_parent, QString::fromUtf8(options.title), QString(),
                       QtFileFilter(options.filter));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.overwritePrompt);
    if (!options.defaultExtension.empty())
        dialog.setDefaultSuffix(QString::fromUtf8(options.defaultExtension));
    if (!options.initialPath.empty()) {
        const QFileInfo initial(QString::fromUtf8(options.initialPath));
        if (initial.isDir()) {
            dialog.setDirectory(initial.absoluteFilePath());
        } else {
            dialog.setDirectory(initial.absolutePath());
            dialog.selectFile(initial.fileName());
        }
    }
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return std::nullopt;
    return InternalChosenPath(chosen.first());
}

std::optional<std::string> CQtUIServices::InternalChosenPath(const QString& chosen) {
    const QByteArray native = QFile::encodeName(chosen);
    const std::string path(native.constData(), static_cast<std::size_t>(native.size()));
    // Qt shows the bytes of a name that is not UTF-8 as U+FFFD, and that text
    // names some other file: handed on, the path would read, or be saved
    // over, the wrong one.
    const bool readable = !chosen.contains(QChar::ReplacementCharacter) && InternalPath(path);
    if (readable)
        return path;
    MessageBox("次のパスの名前は UTF-8 として読めないため、使えません。\n\n" + ValidUtf8(path),
               MessageBoxButtons::Ok, MessageBoxIcon::Exclamation, {});
    return std::nullopt;
}

std::optional<std::string> CQtUIServices::GetOpenFileName(const FileDialogOptions& options) {
    return RunFileDialog(options, false);
}

std::optional<std::string> CQtUIServices::GetSaveFileName(const FileDialogOptions& options) {
    return RunFileDialog(options, true);
}

std::optional<std::string> CQtUIServices::BrowseForFolder(const std::string& title) {
    const QString folder = QFileDialog::getExistingDirectory(m_parent, QString::fromUtf8(title));
    if (folder.isEmpty())
        return std::nullopt;
    return InternalChosenPath(folder);
}

std::optional<std::uint32_t> CQtUIServices::ChooseColor(std::uint32_t initial) {
    const QColor chosen = QColorDialog::getColor(ColorFromColorRef(initial), m_parent);
    if (!chosen.isValid())
        return std::nullopt;
    return ColorRefFromColor(chosen);
}

std::optional<CFontSpec> CQtUIServices::ChooseFont(const CFontSpec& initial) {
    bool accepted = false;
    const QFont chosen = QFontDialog::getFont(&accepted, FontFromSpec(initial), m_parent);
    if (!accepted)
        return std::nullopt;
    // The initial font is passed along as the base, so settings that the dialog does not return
    // keep their values.
    return SpecFromFont(chosen, initial);
}

std::string CQtUIServices::GetClipboardText() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text().toStdString() : std::string();
}

bool CQtUIServices::ShellOpen(const std::string& target) {
    if (target.empty())
        return false;
    const QUrl url = TargetUrl(target);
    if (!url.isValid())
        return false;
    // Qt's opener ends up starting xdg-open as well, but from a command line
    // it joins and splits again (an opener path with a blank falls apart),
    // and platforms without desktop services (offscreen) open nothing at
    // all. Started here, the encoded address is always exactly one argument,
    // and it starts with its scheme, never with a dash. On Wayland Qt's way
    // is kept: it first obtains the token the compositor needs to raise the
    // opened window. Without xdg-open, Qt's other openers ($BROWSER, ...) remain.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty() || QGuiApplication::platformName().startsWith(QStringLiteral("wayland")))
        return QDesktopServices::openUrl(url);
    // True means that the opener was started, not that it managed to open the target. The encoded
    // address is pure ASCII, so the Latin-1 conversion loses nothing.
    return QProcess::startDetached(opener, {QString::fromLatin1(url.toEncoded())});
}

bool CQtUIServices::RunProgram(const std::string& program,
                               const std::vector<std::string>& arguments) {
    if (program.empty())
        return false;
    QStringList qtArguments;
    for (const std::string& argument : arguments)
        qtArguments << QString::fromUtf8(argument);
    return QProcess::startDetached(QString::fromUtf8(program), qtArguments);
}

std::optional<std::string> CQtUIServices::AskAddress(const std::string& initial) {
    if (m_addressPrompt)
        return m_addressPrompt(initial);
    // Plain stand-in for the add-address dialog: it offers the clipboard's
    // text, as that dialog does.
    const std::string start = initial.empty() ? GetClipboardText() : initial;
    bool accepted = false;
    const QString address =
        QInputDialog::getText(m_parent, QString::fromUtf8("ﾀﾞｲｱﾛｸﾞ"), QStringLiteral("&URL"),
                              QLineEdit::Normal, QString::fromUtf8(start), &accepted);
    if (!accepted)
        return std::nullopt;
    return address.toStdString();
}

void CQtUIServices::ReportProgress(int received, int total) {
    // On the receiver's own thread the sink can be called directly; other threads go through the
    // pending slot below.
    if (QThread::currentThread() == m_pReceiver->thread()) {
        if (m_progressSink)
            m_progressSink(received, total);
        return;
    }
    bool post = false;
    {
        const std::lock_guard lock(m_progressMutex);
        // Only the report that finds the slot empty posts a call; later ones just overwrite the
        // value. If 10, 20 and 30 of 100 arrive before the event loop runs, the sink is called
        // once with 30, so fast downloads cannot flood the queue.
        post = !m_pendingProgress;
        m_pendingProgress = std::make_pair(received, total);
    }
    if (!post)
        return;
    QMetaObject::invokeMethod(
        m_pReceiver.get(),
        [this] {
            std::optional<std::pair<int, int>> progress;
            {
                const std::lock_guard lock(m_progressMutex);
                // Emptying the slot lets the next report post again. The lock is released before
                // the sink runs, so workers never wait for the display.
                progress = std::exchange(m_pendingProgress, std::nullopt);
            }
            if (progress && m_progressSink)
                m_progressSink(progress->first, progress->second);
        },
        Qt::QueuedConnection);
}

QString CQtUIServices::QtFileFilter(const std::string& filter) {
    QStringList parts = QString::fromUtf8(filter).split(u'|');
    // The list ends with an empty pair ("||"); a label without patterns is dropped.
    while (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString label = parts[i].trimmed();
        const QString patterns = PatternList(parts[i + 1]);
        if (patterns.isEmpty())
            continue;
        // Labels often name their patterns already ("Text (*.txt)"); Qt reads
        // the patterns from the trailing parentheses, so add them only when
        // the label does not end with exactly these.
        static const QRegularExpression trailing(QStringLiteral("\\(([^()]*)\\)$"));
        const QRegularExpressionMatch match = trailing.match(label);
        if (match.hasMatch() && PatternList(match.captured(1).replace(u' ', u';')) == patterns) {
            filters << label.left(match.capturedStart()) + u'(' + patterns + u')';
            continue;
        }
        filters << (label.isEmpty() ? QString() : label + u' ') + u'(' + patterns + u')';
    }
    return filters.join(QStringLiteral(";;"));
}

QColor CQtUIServices::ColorFromColorRef(std::uint32_t color) {
    // Red is in the lowest byte, then green, then blue: 0x00FF8000 gives red 0, green 128 and blue
    // 255. The top byte is ignored.
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

std::uint32_t CQtUIServices::ColorRefFromColor(const QColor& color) {
    const QColor rgb = color.toRgb();
    return static_cast<std::uint32_t>(rgb.red()) | (static_cast<std::uint32_t>(rgb.green()) << 8) |
           (static_cast<std::uint32_t>(rgb.blue()) << 16);
}

QFont CQtUIServices::FontFromSpec(const CFontSpec& fontSpec) {
    QFont font(QString::fromUtf8(fontSpec.faceName));
    if (fontSpec.height != 0)
        font.setPixelSize(std::abs(fontSpec.height));
    // Weight 0 is "any weight": the normal one.
    const int weight = fontSpec.weight <= 0 ? 400 : std::clamp(fontSpec.weight, 1, 1000);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(fontSpec.italic);
    return font;
}

CFontSpec CQtUIServices::SpecFromFont(const QFont& font, const CFontSpec& base) {
    CFontSpec fontSpec = base;
    fontSpec.faceName = font.family().toStdString();
    int pixels = font.pixelSize();
    if (pixels <= 0 && font.pointSizeF() > 0)
        pixels = PixelsFromPoints(font.pointSizeF());
    // A chosen size is a character height, which the settings keep negative.
    fontSpec.height = -pixels;
    fontSpec.weight = font.weight();
    fontSpec.italic = font.italic();
    return fontSpec;
}

int CQtUIServices::PixelsFromPoints(double points) {
    return static_cast<int>(std::lround(points * LogicalDpi() / 72.0));
}

int CQtUIServices::PointsFromPixels(int pixels) {
    // Inverse of PixelsFromPoints up to rounding; it accepts the negative heights of the settings,
    // so -16 at 96 dots per inch gives 12 points.
    return static_cast<int>(std::lround(std::abs(pixels) * 72.0 / LogicalDpi()));
}

QUrl CQtUIServices::TargetUrl(const std::string& target) {
    const QString text = QString::fromUtf8(target);
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (scheme.match(text).hasMatch())
        return QUrl(text, QUrl::TolerantMode);
    const QFileInfo file(text);
    // A bare "www." address is a web address unless such a file is there.
    if (text.startsWith(QStringLiteral("www."), Qt::CaseInsensitive) && !file.exists())
        return QUrl(QStringLiteral("http://") + text, QUrl::TolerantMode);
    return QUrl::fromLocalFile(file.absoluteFilePath());
}
