#include "ui/QtDialogs.h"

#include "ui/ModelOptionsDialog.h"

#include <QSettings>

#include "ui/GermanFileDetails.h"

#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QTreeView>

#include <stdexcept>

namespace {

// The extensions a filter entry lists, "PNG-Bild (*.png)" giving "png".
QStringList filterExtensions(const QString& entry)
{
    QStringList extensions;
    const qsizetype open = entry.lastIndexOf(QLatin1Char('('));
    const qsizetype close = entry.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open)
        return extensions;
    for (const QString& pattern : entry.mid(open + 1, close - open - 1).split(QLatin1Char(' ')))
        if (pattern.startsWith(QLatin1String("*.")))
            extensions << pattern.mid(2);
    return extensions;
}

// Where a save dialog offers several kinds of file, the kind is chosen by its filter: a name
// typed without one of the offered extensions gets the chosen filter's.
QString withFilterExtension(const QString& chosen, const QFileDialog& dialog)
{
    if (dialog.acceptMode() != QFileDialog::AcceptSave || dialog.nameFilters().size() < 2)
        return chosen;
    const QString suffix = QFileInfo(chosen).suffix();
    for (const QString& entry : dialog.nameFilters())
        if (filterExtensions(entry).contains(suffix, Qt::CaseInsensitive))
            return chosen;
    const QStringList wanted = filterExtensions(dialog.selectedNameFilter());
    return wanted.isEmpty() ? chosen : chosen + QLatin1Char('.') + wanted.constFirst();
}

// Room for the side bar and the four columns at the window's font, within the screen.
constexpr QSize kFileDialogSize { 820, 500 };

// Qt sizes the columns for English sample texts; the German heading "Änderungsdatum" and the
// type names need their own width, and the name takes what is left.
void fitColumns(QFileDialog& dialog)
{
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (view == nullptr)
        return;
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

QSize fileDialogSize(const QWidget* parent)
{
    const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return kFileDialogSize;
    return kFileDialogSize.boundedTo(screen->availableGeometry().size());
}

std::optional<QString> runFileDialog(QWidget* parent, const TDialogs::FileRequest& request,
                                     QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, QString(), request.folder);
    // Qt's own dialog: it speaks the program's language and matches "*.pmo" in any letter case.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(request.filter);
    dialog.setAcceptMode(mode);
    // A typed name of a file that does not exist is accepted; saving replaces a file silently.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, mode == QFileDialog::AcceptSave);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setProxyModel(new GermanFileDetails(&dialog));
    fitColumns(dialog);
    dialog.resize(fileDialogSize(parent));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return withFilterExtension(dialog.selectedFiles().constFirst(), dialog);
}

} // namespace

void QtDialogs::showMessage(QWidget* parent, const QString& caption, const QString& text,
                            QMessageBox::Icon icon)
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

bool QtDialogs::ask(QWidget* parent, const Question& question)
{
    QMessageBox box(QMessageBox::Question, question.caption, question.text, QMessageBox::NoButton,
                    parent);
    QPushButton* const accept = box.addButton(question.accept, QMessageBox::AcceptRole);
    QPushButton* const reject = box.addButton(question.reject, QMessageBox::RejectRole);
    // Enter or Escape alone replaces nothing.
    box.setDefaultButton(reject);
    box.setEscapeButton(reject);
    box.exec();
    return box.clickedButton() == accept;
}

std::optional<QString> QtDialogs::openFileName(QWidget* parent, const FileRequest& request)
{
    return runFileDialog(parent, request, QFileDialog::AcceptOpen);
}

std::optional<QString> QtDialogs::saveFileName(QWidget* parent, const FileRequest& request)
{
    return runFileDialog(parent, request, QFileDialog::AcceptSave);
}

void QtDialogs::setClipboardImage(const QImage& image)
{
    QClipboard* const clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr)
        throw std::runtime_error("Zwischenablage kann nicht geöffnet werden");
    clipboard->setImage(image);
}

bool QtDialogs::choosePrinter(QWidget* parent, QPrinter& printer)
{
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

std::optional<TubeSettings> QtDialogs::chooseModelOptions(QWidget* parent)
{
    QSettings store(QStringLiteral("Zozazurozi"), QStringLiteral("Vezodoziri3"));
    ModelOptionsDialog dialog(ModelOptionsDialog::remembered(store), parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const TubeSettings chosen = dialog.settings();
    ModelOptionsDialog::remember(store, chosen);
    return chosen;
}
