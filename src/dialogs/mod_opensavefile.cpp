#include "dialogs/mod_opensavefile.h"

#include "dialogs/dialogplacement.h"
#include "dialogs/savefiledialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>

namespace mod_OpenSaveFile {

namespace {

// Every column of the folder list as wide as its widest name and its
// header, once the folder has been read, so no name is cut.
void fitColumnsToNames(QFileDialog &dialog)
{
    auto *tree = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    auto *model = dialog.findChild<QFileSystemModel *>();
    if (!tree || !model)
        return;
    QObject::connect(model, &QFileSystemModel::directoryLoaded, tree,
                     [tree] { tree->header()->resizeSections(QHeaderView::ResizeToContents); });
}

} // namespace

QString BrowseForFolder(QWidget *owner, const QString &initialPath, const QString &title)
{
    QFileDialog dialog(owner, title);
    dialog.setObjectName(QStringLiteral("BrowseForFolder"));
    // Qt's own dialog on every desktop: it is the one that pre-selects the
    // folder and shows the caption the same way everywhere.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setViewMode(QFileDialog::Detail);
    fitColumnsToNames(dialog);
    if (!initialPath.isEmpty()) {
        const QFileInfo initial(initialPath);
        // Opening in the parent with the folder selected shows it among its
        // neighbours; the root has no parent, so it is opened itself.
        if (initial.isRoot())
            dialog.setDirectory(initialPath);
        else
            dialog.selectFile(initial.absoluteFilePath());
    }
    dialogs::PlaceOverVisibleWindow(dialog, owner);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

QString ShowSaveDialog(QWidget *owner, const FilterList &filters, const QString &initialFolder,
                       const QString &initialName)
{
    dialogs::SaveFileDialog dialog(owner, filters, initialFolder, initialName);
    dialog.setObjectName(QStringLiteral("ShowSaveDialog"));
    dialog.setWindowTitle(QCoreApplication::translate("dialogs", "ファイルを保存する"));
    dialogs::PlaceOverVisibleWindow(dialog, owner);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

} // namespace mod_OpenSaveFile
