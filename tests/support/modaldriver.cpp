/*
 * Lets a test operate modal dialogs whose exec() blocks the code that opened them.
 * WhenModalOpens() is called before the dialog opens and polls through zero timers, which keep
 * firing inside the dialog's own event loop, until its action can run there. The other functions
 * are meant for such an action: they fill in and accept a file dialog, wait for its listing, or
 * copy its state into a record. They find its widgets by the object names used in Qt's own dialog,
 * which a native one does not have.
 */
#include "modaldriver.h"

#include <QApplication>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

struct PendingAct
{
    // A QPointer becomes null when that dialog is destroyed, so a later dialog at the same address
    // is not mistaken for it.
    QPointer<QWidget> openBefore;
    std::function<void(QWidget *)> act;
    std::function<bool(QWidget *)> wanted;
    // One is used up per pass of the event loop, so the limit is a number of passes, not a time.
    // When it runs out, polling stops silently and act is never called.
    int triesLeft = 10000;
};

void tryAct(const std::shared_ptr<PendingAct> &pending)
{
    QWidget *modal = QApplication::activeModalWidget();
    // wanted is asked even when no modal is open, so it must accept null. Without it, any modal
    // other than the one open at the time of the call counts.
    const bool isWanted = pending->wanted ? pending->wanted(modal) : modal != pending->openBefore;
    if (modal && modal->isVisible() && isWanted) {
        // Runs once, with no further timer set; act may therefore close the dialog or open
        // another.
        pending->act(modal);
        return;
    }
    if (--pending->triesLeft > 0)
        QTimer::singleShot(0, [pending] { tryAct(pending); });
}

} // namespace

void WhenModalOpens(std::function<void(QWidget *modal)> act, std::function<bool(QWidget *modal)> wanted)
{
    // Shared with each timer's lambda, which keeps it alive after this function has returned.
    auto pending = std::make_shared<PendingAct>();
    pending->openBefore = QApplication::activeModalWidget();
    pending->act = std::move(act);
    pending->wanted = std::move(wanted);
    QTimer::singleShot(0, [pending] { tryAct(pending); });
}

QLineEdit *FileNameField(QWidget *fileDialog)
{
    // Null when there is no such child; the functions below use the result unchecked, so they need
    // a dialog that has the field.
    return fileDialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
}

void EnterInFileDialog(QWidget *fileDialog, const QString &text)
{
    QLineEdit *field = FileNameField(fileDialog);
    field->setText(text);
    QTest::keyClick(field, Qt::Key_Return);
}

void ChooseInFileDialog(QWidget *fileDialog, const QString &path)
{
    // selectFile() goes through the dialog's own selection instead of putting raw text in the
    // field; Return then accepts it.
    qobject_cast<QFileDialog *>(fileDialog)->selectFile(path);
    QTest::keyClick(FileNameField(fileDialog), Qt::Key_Return);
}

QStringList ListedNames(QWidget *fileDialog, const QStringList &expected)
{
    auto *list = fileDialog->findChild<QListView *>(QStringLiteral("listView"));
    const auto names = [list] {
        QStringList shown;
        // Rows are counted under the root index, the folder on view, because the model holds the
        // whole file system tree.
        const QModelIndex root = list->rootIndex();
        for (int row = 0; row < list->model()->rowCount(root); ++row)
            shown.append(list->model()->index(row, 0, root).data().toString());
        shown.sort();
        return shown;
    };
    QStringList sorted = expected;
    sorted.sort();
    // The file system model reads folders in the background.
    if (!QTest::qWaitFor([&] { return names() == sorted; }))
        qWarning("the dialog never listed %s", qPrintable(sorted.join(QLatin1Char(','))));
    return names();
}

OpenedFileDialog LookAtFileDialog(QWidget *modal)
{
    OpenedFileDialog seen;
    auto *dialog = qobject_cast<QFileDialog *>(modal);
    // Another kind of modal leaves found unset and the remaining fields as constructed.
    if (!dialog)
        return seen;
    seen.found = true;
    seen.title = dialog->windowTitle();
    seen.directory = dialog->directory().absolutePath();
    seen.nameField = FileNameField(dialog)->text();
    seen.selectedFiles = dialog->selectedFiles();
    if (auto *list = dialog->findChild<QListView *>(QStringLiteral("listView"))) {
        // selectedRows() gives one index per row, in column 0, so a name is not repeated for its
        // other columns.
        for (const QModelIndex &index : list->selectionModel()->selectedRows())
            seen.selectedNames.append(index.data().toString());
    }
    seen.fileMode = dialog->fileMode();
    seen.dirsOnly = dialog->testOption(QFileDialog::ShowDirsOnly);
    seen.nameFilters = dialog->nameFilters();
    seen.selectedNameFilter = dialog->selectedNameFilter();
    seen.defaultSuffix = dialog->defaultSuffix();
    seen.saving = dialog->acceptMode() == QFileDialog::AcceptSave;
    // The option is a negative one, hence the inversion.
    seen.confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
    seen.qtOwnDialog = dialog->testOption(QFileDialog::DontUseNativeDialog);
    seen.visible = dialog->isVisible();
    seen.modal = dialog->isModal();
    seen.modality = dialog->windowModality();
    seen.parent = dialog->parentWidget();
    seen.frame = dialog->frameGeometry();
    seen.screen = dialog->screen()->availableGeometry();
    return seen;
}
