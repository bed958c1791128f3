/*
 * Runs a modal folder dialog and turns its outcome into one path, or into nothing when the user
 * cancels.
 */
#include "VeltripDesktop/QtFolderChooser.h"

#include <QFileDialog>

namespace veltrip {

std::optional<std::string> QtFolderChooser::chooseFolder(const FolderChoice& choice) {
    QFileDialog dialog;
    dialog.setFileMode(QFileDialog::Directory);
    // Takes effect only in Directory mode, set just above.
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setWindowTitle(QString::fromStdString(choice.message));
    dialog.setLabelText(QFileDialog::Accept, QString::fromStdString(choice.prompt));
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    // Guards front() against an empty list and keeps an empty path from counting as a choice.
    if (chosen.isEmpty() || chosen.front().isEmpty())
        return std::nullopt;
    return chosen.front().toStdString();
}

} // namespace veltrip
