/*
 * Turns the program's toolkit-neutral requests into Qt dialogs, desktop calls and process exits.
 * Strings are converted as UTF-8 and paths through UTF-16 on the way in and out. Message boxes and
 * file dialogs hold the caller until the user answers, and each one looks up its parent through
 * dialogParent() at that moment. The three file questions share runFileDialog and differ in mode
 * and in how much of the answer they pass on. A restart that does not take over ends in
 * exitProcess.
 */
#include "app/QtSystemServices.h"

#include "app/ProgressRun.h"
#include "common/Platform.h"
#include "kit/MessageBox.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace corvanta {

namespace {
QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

// Going through UTF-16 keeps names outside ASCII intact even where the platform's narrow path
// encoding is not UTF-8.
QString qtPath(const std::filesystem::path& path) {
    return QString::fromStdU16String(path.u16string());
}

// "ZIP Files (*.zip)"; patterns written "*.png;*.jpg" become Qt's "*.png *.jpg".
QStringList nameFilters(const std::vector<FileType>& types) {
    QStringList filters;
    for (const FileType& type : types) {
        QString pattern = qt(type.pattern).replace(';', ' ');
        filters << qt(type.description) + " (" + pattern + ")";
    }
    return filters;
}

std::optional<ChosenFile> runFileDialog(QWidget* parent, const FileDialogOptions& o,
                                        QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, qt(o.title));
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    // Same order as o.fileTypes, so a position found in this list further down is also the
    // position of the type.
    const QStringList filters = nameFilters(o.fileTypes);
    if (!o.fileTypes.empty())
        dialog.setNameFilters(filters);
    QString suffix = qt(o.defaultExtension);
    // Both ".pdf" and "pdf" end up as "pdf"; an empty extension stays empty, and Qt then appends
    // nothing to a typed name.
    if (suffix.startsWith('.'))
        suffix.remove(0, 1);
    dialog.setDefaultSuffix(suffix);
    if (!o.initialFileName.empty())
        dialog.selectFile(qt(o.initialFileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // The index is -1 when the selected filter is not in the list, as when no types were given.
    // That becomes 0, so a caller that gave no types must not use the result as an index. Two
    // types with identical description and pattern both report the first one's position.
    const qsizetype type = filters.indexOf(dialog.selectedNameFilter());
    return ChosenFile{std::filesystem::path(dialog.selectedFiles().first().toStdU16String()),
                      type < 0 ? 0 : std::size_t(type)};
}
} // namespace

// An open modal dialog comes before the active window, so a question raised from a dialog opens
// over that dialog. The result is null when no window of the program is active; the new dialog
// then has no parent.
QWidget* QtSystemServices::dialogParent() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

void QtSystemServices::showInfo(const std::string& title, const std::string& text) {
    MessageBox(dialogParent(), MessageBox::Kind::Info, qt(title), qt(text)).exec();
}

void QtSystemServices::showWarning(const std::string& title, const std::string& text) {
    MessageBox(dialogParent(), MessageBox::Kind::Warning, qt(title), qt(text)).exec();
}

void QtSystemServices::showError(const std::string& title, const std::string& text) {
    MessageBox(dialogParent(), MessageBox::Kind::Error, qt(title), qt(text)).exec();
}

bool QtSystemServices::askYesNo(const std::string& title, const std::string& text) {
    // Every question this program asks deletes, resets or replaces data: No is the default.
    return MessageBox::askYesNo(dialogParent(), qt(title), qt(text));
}

std::optional<std::filesystem::path> QtSystemServices::askOpenFileName(const FileDialogOptions& o) {
    const std::optional<ChosenFile> chosen =
        runFileDialog(dialogParent(), o, QFileDialog::AcceptOpen);
    return chosen ? std::optional(chosen->path) : std::nullopt;
}

std::optional<std::filesystem::path> QtSystemServices::askSaveFileName(const FileDialogOptions& o) {
    const std::optional<ChosenFile> chosen =
        runFileDialog(dialogParent(), o, QFileDialog::AcceptSave);
    return chosen ? std::optional(chosen->path) : std::nullopt;
}

std::optional<ChosenFile> QtSystemServices::askSaveFileAndType(const FileDialogOptions& o) {
    return runFileDialog(dialogParent(), o, QFileDialog::AcceptSave);
}

bool QtSystemServices::openWithDefaultApplication(const std::filesystem::path& file) {
    // True means that the desktop took the request, not that an application managed to show the
    // file.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(qtPath(file)));
}

void QtSystemServices::runWithProgress(const std::string& title,
                                       const std::function<void(const ProgressReporter&)>& work) {
    // No delay or text is passed, so the progress dialog appears after half a second and counts in
    // megabytes.
    runWithProgressDialog(dialogParent(), qt(title), work);
}

void QtSystemServices::restartProcess() {
    std::vector<std::string> arguments;
    for (const QString& argument : QCoreApplication::arguments())
        arguments.push_back(argument.toStdString());
    // Flushed before the attempt, because the flushes in exitProcess are not reached once the new
    // process has taken over.
    std::cout.flush();
    std::cerr.flush();
    try {
        platform::replaceProcess(platform::executablePath(), arguments);
    } catch (const std::exception& e) {
        // The restored data is in place; the user can still start the program by hand.
        std::cerr << "❌ Could not start Corvanta again: " << e.what() << std::endl;
    }
    // A failed restart ends here too, with status 0, which keeps the promise that this method does
    // not return.
    exitProcess(0);
}

void QtSystemServices::exitProcess(int status) {
    // At once: no window closes, no handler runs. Every write is committed already, so
    // only the output streams need flushing.
    std::cout.flush();
    std::cerr.flush();
    // A null argument flushes every open C output stream, which std::_Exit need not do by itself.
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace corvanta
